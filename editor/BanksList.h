#pragma once

#include "editor/NamesList.h"

// The banks of the lighting controller's current show, on yellow.
class BanksList : public NamesList
{
public:
    BanksList();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BanksList)
};
