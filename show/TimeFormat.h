#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Seconds as "h:mm:ss" (with seconds) or "h:mm" (hours and minutes). Hours run
// on past 24, so a show that ends a quarter past midnight reads 24:15. Times
// that are negative or not a number read as 0.
juce::String secs2time(double seconds, bool withSeconds);

// The local time of day in whole seconds since midnight. The show player reads
// the wall clock only through such a source, so that tests can set the time.
using TimeOfDaySource = std::function<int()>;
int localTimeOfDay();
