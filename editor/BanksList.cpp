/*
 * Builds a NamesList on a yellow background; nothing else is added.
 */
#include "editor/BanksList.h"

BanksList::BanksList() : NamesList(juce::Colours::yellow) {}
