/*
 * Builds SQL text from values. sqlFormat runs vsnprintf while the calling thread uses the C
 * locale, so numbers always get a dot as the decimal point. sqlQuote doubles single quotes for
 * text literals, sqlNumber picks a printf pattern for each number and writes NULL for a value that
 * is not finite, and the path helpers turn backslashes into slashes.
 */
#include "data/SqlFormat.h"

#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
#include <locale.h>
#elif JUCE_MAC
#include <xlocale.h>
#endif

namespace
{
// Switches the calling thread to the C locale for one formatting call.
struct CLocaleScope
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    CLocaleScope()
    {
        // The C locale is created once per process and reused by every later call; if it cannot be
        // created, the thread keeps its own locale.
        static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        if (cLocale != locale_t(0))
            previous = uselocale(cLocale);
    }
    ~CLocaleScope()
    {
        if (previous != locale_t(0))
            uselocale(previous);
    }
    locale_t previous = locale_t(0);
#endif
};
} // namespace

juce::String sqlFormat(const char* format, ...)
{
    CLocaleScope cLocale;

    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures, using a copy of the arguments because a va_list cannot be read
    // twice; a negative size (a format error) gives an empty string.
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);

    std::vector<char> buffer(size_t(juce::jmax(0, size)) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return juce::String::fromUTF8(buffer.data(), juce::jmax(0, size));
}

juce::String sqlQuote(const juce::String& text)
{
    // For example, O'Brien becomes O''Brien.
    return text.replace("'", "''");
}

void cleanStringForDb(juce::String& text)
{
    text = sqlQuote(text).replace("\\", "/");
}

void cleanupPathString(juce::String& text)
{
    text = text.replace("\\", "/");
}

bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

juce::String sqlNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return "NULL";
    // With the default of -1, 1.5 is written as "1.5"; with decimals 2 it becomes "1.50".
    return decimals < 0 ? sqlFormat("%.9g", value) : sqlFormat("%.*f", decimals, value);
}
