#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

// Every piece of SQL text the data store builds from values goes through these:
// one quoting rule for text literals, one rule for numbers.

// printf-style SQL text. Numbers are always written the C way ("1.500000"),
// whatever locale the process runs in; %s takes UTF-8 char pointers. Callers
// check that their doubles are finite first (allFinite).
juce::String sqlFormat(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// A text made safe for a single-quoted SQL literal without changing what it says.
juce::String sqlQuote(const juce::String& text);

// Makes a record's text safe inside a single-quoted SQL literal: "'" doubles, and
// backslashes become "/".
void cleanStringForDb(juce::String& text);
// Every backslash becomes "/".
void cleanupPathString(juce::String& text);

// True when every value can be written into SQL text ("inf" and "nan" cannot).
bool allFinite(std::initializer_list<double> values);

// A number as SQL text: with nine significant digits, or with the given number of
// decimals ("%.6f" for 6). A value that is not finite has no such text and comes
// out as NULL; callers refuse it before that (VmDatabase::checkFinite).
juce::String sqlNumber(double value, int decimals = -1);
