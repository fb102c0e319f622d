/*
 * Checks and formats the numbers that user settings hold. Parsers turn trimmed text into a number
 * or nothing, clamps pull a value into its setting's range, and format writes it back without
 * trailing zeros. Parsing, clamping and formatting share no state, so they can be called in any
 * order.
 */
#include "platform/SettingLimits.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace SettingLimits
{
std::optional<double> parseNumber(const juce::String& text)
{
    auto trimmed = text.trim();
    // Over-long text is refused before strtod sees it. The character filter lets through only
    // digits, sign, point and exponent letters, so words such as "inf" and "nan" never reach
    // strtod.
    if (trimmed.isEmpty() || trimmed.length() > 64)
        return std::nullopt;
    // Plain decimal numbers only: no hex, no "inf" or "nan".
    for (auto c : trimmed)
        if (!(juce::CharacterFunctions::isDigit(c) || c == '.' || c == '-' || c == '+' ||
              c == 'e' || c == 'E'))
            return std::nullopt;

    auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(utf8.c_str(), &end);
    // A text that passes the filter can still be malformed, as "--1" is; strtod then stops at its
    // first character and end stays at the start. "1e999" overflows and sets ERANGE, so it is
    // refused rather than read as infinity.
    if (end == utf8.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> parseInteger(const juce::String& text)
{
    auto trimmed = text.trim();
    // Sixteen characters hold any int, but strtoll can still read a value outside int's range,
    // such as "3000000000".
    if (trimmed.isEmpty() || trimmed.length() > 16)
        return std::nullopt;
    auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(utf8.c_str(), &end, 10);
    // "2.5" stops strtoll at the point, so *end is '.' and the text is refused rather than read as
    // 2.
    if (end == utf8.c_str() || *end != '\0' || errno == ERANGE ||
        value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return (int)value;
}

static double clampFinite(double value, double low, double high)
{
    // NaN slips through jlimit's comparisons, so values that are not finite are mapped to the
    // lower bound first.
    if (!std::isfinite(value))
        return low;
    return juce::jlimit(low, high, value);
}

double clampFadeTime(double seconds)
{
    return clampFinite(seconds, 0.0, maxFadeTime);
}

double clampFontSize(double points)
{
    return clampFinite(points, minFontSize, maxFontSize);
}

double clampExportGap(double milliseconds)
{
    return clampFinite(milliseconds, 0.0, maxExportGap);
}

juce::String format(double value)
{
    if (value == 0.0)
        return "0"; // never "-0"
    // Three fixed decimals always give the text a point, so trimming zeros stops there: 10.0 gives
    // "10.000", then "10.", then "10"; 1.5 gives "1.5".
    return juce::String(value, 3, false).trimCharactersAtEnd("0").trimCharactersAtEnd(".");
}
} // namespace SettingLimits
