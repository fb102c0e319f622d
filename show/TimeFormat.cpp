/*
 * Turns a count of seconds into hour and minute text, and reads the wall clock as whole seconds
 * since midnight; the two functions share no state.
 */
#include "show/TimeFormat.h"

#include <cmath>

juce::String secs2time(double seconds, bool withSeconds)
{
    // Past about 68 years the hours no longer fit an int; nobody plays that long.
    constexpr double longest = 2.0e9;
    if (!std::isfinite(seconds) || seconds < 0.0)
        seconds = 0.0;
    seconds = std::min(seconds, longest);

    // Each part is cut off, not rounded: 3725.9 seconds gives hours 1, minutes 62 % 60 = 2 and
    // seconds 3725 % 60 = 5, so "1:02:05", or "1:02" without seconds.
    const int hours = (int)std::floor(seconds / 3600.0);
    const int minutes = (int)((long long)std::floor(seconds / 60.0) % 60);
    if (!withSeconds)
        return juce::String::formatted("%d:%02d", hours, minutes);
    const int secs = (int)((long long)std::floor(seconds) % 60);
    return juce::String::formatted("%d:%02d:%02d", hours, minutes, secs);
}

int localTimeOfDay()
{
    const auto now = juce::Time::getCurrentTime();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds();
}
