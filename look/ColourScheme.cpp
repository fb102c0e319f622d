/*
 * Builds the colour scheme from the user settings "guiContrast" and "guiColour" and keeps it in
 * the global colours below. calculateColourScheme scales the main colour by powers of the contrast
 * to get the darker and lighter shades, picks black or white text by brightness, and turns the
 * darker shade's hue through the HSL helpers to get the complement. Until a readable colour
 * setting arrives, the globals keep their initial values; the fixed glimra colours are never
 * changed here.
 */
#include "look/ColourScheme.h"

#include "platform/AppGlobals.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

juce::uint32 mainColour = 0xff444d5a;
juce::uint32 darkerColour = 0xff3b414a;
juce::uint32 darkestColour = 0xff212e43;
juce::uint32 lighterColour = 0xff7f8b9d;
juce::uint32 lightestColour = 0xff858e9d;
juce::uint32 complementColour = 0xff444d5a;
juce::uint32 textColour = 0xffffffff;
juce::uint32 textInvColour = 0xff000000;
juce::uint32 glimraBtnColour = 0xff181818;
juce::uint32 glimraOraColour = 0xffd38538;
juce::uint32 glimraLtGreyColour = 0xff4e4d4d;
juce::uint32 glimraDkGreyColour = 0xff363636;
juce::uint32 glimraBlueColour = 0xff28436d;

// Ratio between neighbouring shades; a refused setting leaves the last accepted value.
float screenContrast = 1.5f;

void splitCol(juce::uint32 argb, float& r, float& g, float& b)
{
    r = (float)((argb >> 16) & 0xff);
    g = (float)((argb >> 8) & 0xff);
    b = (float)(argb & 0xff);
}

void mergeCol(float r, float g, float b, juce::uint32& argb)
{
    // Limited first: a float outside the byte range (or NaN) has no defined
    // conversion to an integer.
    auto byte = [](float v) -> juce::uint32
    { return v > 0.0f ? (v < 255.0f ? (juce::uint32)v : 255u) : 0u; };
    // Each channel is cut off, not wrapped: 300 gives 255, -4 gives 0, and 127.9 gives 127 because
    // the cast truncates.
    argb = 0xff000000 | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// A bright channel saturates: 200 with factor 2.25 gives 255, not 450.
void calcCol(juce::uint32 argb, float factor, juce::uint32& result)
{
    float r, g, b;
    splitCol(argb, r, g, b);
    mergeCol(r * factor, g * factor, b * factor, result);
}

// All three results are in 0..1, with hue as a fraction of a full turn. For pure red (255,0,0):
// max 1, min 0, l 0.5, s 1, h 0. Pure green gives h one third.
void RGB2HSL(float r, float g, float b, float& h, float& s, float& l)
{
    const float R = r / 255.0f, G = g / 255.0f, B = b / 255.0f;
    const float maxC = juce::jmax(R, G, B);
    const float minC = juce::jmin(R, G, B);
    const float delta = maxC - minC;

    l = (maxC + minC) / 2.0f;
    // Greys have no hue, and returning here avoids dividing by a zero delta below.
    if (delta == 0.0f)
    {
        h = s = 0.0f;
        return;
    }

    s = l < 0.5f ? delta / (maxC + minC) : delta / (2.0f - maxC - minC);

    auto d = [&](float c) { return ((maxC - c) / 6.0f + delta / 2.0f) / delta; };
    if (R == maxC)
        h = d(B) - d(G);
    else if (G == maxC)
        h = 1.0f / 3.0f + d(R) - d(B);
    else
        h = 2.0f / 3.0f + d(G) - d(R);

    if (h < 0.0f)
        h += 1.0f;
    if (h > 1.0f)
        h -= 1.0f;
}

// Wraps t into 0..1, then rises from p to q over the first sixth, holds q up to one half, falls
// back to p by two thirds and stays at p after that.
float Hue_2_RGB(float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (6.0f * t < 1.0f)
        return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f)
        return q;
    if (3.0f * t < 2.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

void HSL2RGB(float h, float s, float l, float& r, float& g, float& b)
{
    if (s == 0.0f)
    {
        r = g = b = l * 255.0f;
        return;
    }
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - s * l;
    const float p = 2.0f * l - q;
    r = 255.0f * Hue_2_RGB(p, q, h + 1.0f / 3.0f);
    g = 255.0f * Hue_2_RGB(p, q, h);
    b = 255.0f * Hue_2_RGB(p, q, h - 1.0f / 3.0f);
}

namespace
{
// A contrast of zero, a negative one or text that is no number would give
// infinite or meaningless colour steps: such a setting is ignored.
bool parseContrast(const juce::String& text, float& contrast)
{
    float value = 0.0f;
    // sscanf reads only a leading number, so "2.5 extra" gives 2.5; on refusal the caller's value
    // is left untouched.
    if (std::sscanf(text.toRawUTF8(), "%f", &value) != 1 || !std::isfinite(value) || value <= 0.0f)
        return false;
    contrast = value;
    return true;
}

// The settings hold the colour as a signed decimal, but an unsigned reading of the
// same 32 bits is accepted too; anything outside 32 bits is ignored.
bool parseColour(const juce::String& text, juce::uint32& colour)
{
    const char* start = text.toRawUTF8();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    if (end == start || errno == ERANGE)
        return false;
    if (value < (long long)std::numeric_limits<juce::int32>::min() ||
        value > (long long)std::numeric_limits<juce::uint32>::max())
        return false;
    // Both readings give the same bits: -1 and 4294967295 both become 0xffffffff, while 4294967296
    // is refused.
    colour = (juce::uint32)(value & 0xffffffffLL);
    return true;
}
} // namespace

void calculateColourScheme()
{
    if (appProperties == nullptr)
        return;
    auto* settings = appProperties->getUserSettings();
    if (settings == nullptr)
        return;

    auto contrastText = settings->getValue("guiContrast");
    // The contrast is read first so the new shades use it. A contrast setting with no usable
    // colour changes screenContrast but recomputes nothing.
    if (contrastText.isNotEmpty())
        parseContrast(contrastText, screenContrast);

    auto colourText = settings->getValue("guiColour");
    juce::uint32 colour = 0;
    if (colourText.isEmpty() || !parseColour(colourText, colour))
        return;

    // Every scheme colour is opaque; a setting without alpha would otherwise make
    // the panels see-through.
    mainColour = colour | 0xff000000;

    // With k = 1.5, a channel of 100 becomes 66 darker, 44 darkest, 150 lighter and 225 lightest.
    const float k = screenContrast;
    calcCol(mainColour, 1.0f / k, darkerColour);
    calcCol(mainColour, 1.0f / (k * k), darkestColour);
    calcCol(mainColour, k, lighterColour);
    calcCol(mainColour, k * k, lightestColour);

    float r, g, b;
    splitCol(mainColour, r, g, b);
    // The plain channel average decides: (200,200,200) averages 200, above 128, so the text turns
    // black.
    if ((r + g + b) / 3.0f > 128.0f)
    {
        textColour = 0xff000000;
        textInvColour = 0xffffffff;
    }
    else
    {
        textColour = 0xffffffff;
        textInvColour = 0xff000000;
    }

    float h, s, l;
    splitCol(darkerColour, r, g, b);
    RGB2HSL(r, g, b, h, s, l);
    // Half a turn gives the opposite hue: 0.7 becomes 1.2 and wraps to 0.2. Lightness stays that
    // of the darker shade.
    h += 0.5f;
    if (h > 1.0f)
        h -= 1.0f;
    // A grey darker shade (h 0, s 0) still gets a half-saturated complement at hue one half.
    s = juce::jmin(1.0f, s + 0.5f);
    HSL2RGB(h, s, l, r, g, b);
    mergeCol(r, g, b, complementColour);
}
