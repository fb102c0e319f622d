/*
 * Paints the whole component in its colour field and nothing else.
 */
#include "look/ColouredBox.h"

ColouredBox::ColouredBox(const juce::String& componentName, juce::Colour c)
    : juce::Component(componentName), colour(c)
{
}

void ColouredBox::paint(juce::Graphics& g)
{
    g.fillAll(colour);
}
