#pragma once

#include <juce_graphics/juce_graphics.h>

// What the X display shows in this area of the screen, other processes' windows
// included (a component snapshot cannot see an embedded web view). Invalid when
// there is no X display.
juce::Image grabScreenArea(juce::Rectangle<int> area);
