#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The ranges of the user settings and the strict reading of typed or stored
// numbers, shared by start-up and the preferences window so that a hand-edited
// settings file meets the same limits as the preferences.
namespace SettingLimits
{
constexpr double maxFadeTime = 10.0;
constexpr double minFontSize = 6.0;
constexpr double maxFontSize = 72.0;
constexpr double maxExportGap = 100.0;

// The number the whole (trimmed) text spells, finite; nothing for anything else
// ("", "abc", "1.5s", "nan").
std::optional<double> parseNumber(const juce::String& text);

// The whole number the text spells, within int; nothing for anything else ("2.5").
std::optional<int> parseInteger(const juce::String& text);

// Clamp into range; a value that is not finite takes the lower bound.
double clampFadeTime(double seconds);
double clampFontSize(double points);
double clampExportGap(double milliseconds);

// How a number is shown in a field and written to the settings file: no
// trailing zeros ("10", "1.5").
juce::String format(double value);
} // namespace SettingLimits
