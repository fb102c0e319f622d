/*
 * Tests the colour scheme, held in global ARGB values that calculateColourScheme computes from the
 * "guiColour" and "guiContrast" settings. The fixture saves the eight globals and the contrast and
 * installs its own ApplicationProperties as appProperties. Each test then writes settings,
 * recomputes and reads the globals, and TearDown undoes all of it. Further tests cover the look
 * and feel built from the scheme and the colour helpers: the HSL round trip and channel scaling
 * and merging.
 */
#include "look/ColourScheme.h"
#include "TestSupport.h"
#include "look/GlimraLookAndFeel.h"
#include "platform/AppGlobals.h"
#include "platform/SettingsFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
std::array<juce::uint32*, 8> schemeColours()
{
    // Addresses in a fixed order, so saving, restoring and comparing go by index.
    return {&mainColour,     &darkerColour,     &darkestColour, &lighterColour,
            &lightestColour, &complementColour, &textColour,    &textInvColour};
}

// The scheme is global: each test starts from the built-in colours and its own
// settings, and leaves both as they were.
class ColourSchemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (size_t i = 0; i < saved.size(); ++i)
            saved[i] = *schemeColours()[i];
        savedContrast = screenContrast;
        properties.setStorageParameters(makeSettingsOptions());
        appProperties = &properties;
    }
    void TearDown() override
    {
        // The look and feel is unloaded first. appProperties is cleared before properties is
        // destroyed with the fixture, so it never points at a gone object; the colours and
        // contrast are restored last.
        unloadLookAndFeel();
        settings().removeValue("guiColour");
        settings().removeValue("guiContrast");
        properties.closeFiles();
        appProperties = nullptr;
        for (size_t i = 0; i < saved.size(); ++i)
            *schemeColours()[i] = saved[i];
        screenContrast = savedContrast;
    }

    juce::PropertiesFile& settings() { return *properties.getUserSettings(); }

    // toHexString adds no leading zeros, so the expected strings have eight digits only because
    // their alpha is 0xff.
    juce::String hex(juce::uint32 c) { return juce::String::toHexString((juce::int64)c); }

    juce::ApplicationProperties properties;
    std::array<juce::uint32, 8> saved{};
    float savedContrast = 0;
};
} // namespace

TEST_F(ColourSchemeTest, OpaqueWhiteGivesBlackTextAndClampedLightSteps)
{
    // "-1" is 0xffffffff read as a signed 32-bit number, opaque white. The steps divide or
    // multiply each channel by the contrast and clamp: 255 / 1.5 = 170 = 0xaa, 255 / 2.25 ≈ 113 =
    // 0x71, and 255 × 1.5 is clamped back to 255.
    settings().setValue("guiColour", "-1");
    settings().setValue("guiContrast", "1.5");
    calculateColourScheme();

    EXPECT_EQ(hex(mainColour), "ffffffff");
    EXPECT_EQ(hex(textColour), "ff000000");
    EXPECT_EQ(hex(textInvColour), "ffffffff");
    EXPECT_EQ(hex(lighterColour), "ffffffff");
    EXPECT_EQ(hex(lightestColour), "ffffffff");
    EXPECT_EQ(hex(darkerColour), "ffaaaaaa");
    EXPECT_EQ(hex(darkestColour), "ff717171");
}

TEST_F(ColourSchemeTest, DarkSchemeColourGivesWhiteTextAndScaledSteps)
{
    // The expected steps match a contrast of 1.5: the red channel 0x44 = 68 gives 68 / 1.5 ≈ 45 =
    // 0x2d, 68 / 2.25 ≈ 30 = 0x1e, 68 × 1.5 = 102 = 0x66 and 68 × 2.25 = 153 = 0x99.
    settings().setValue("guiColour", juce::String((juce::int64)(juce::int32)0xff444d5a));
    calculateColourScheme();

    EXPECT_EQ(hex(darkerColour), "ff2d333c");
    EXPECT_EQ(hex(darkestColour), "ff1e2228");
    EXPECT_EQ(hex(lighterColour), "ff667387");
    EXPECT_EQ(hex(lightestColour), "ff99adca");
    EXPECT_EQ(hex(textColour), "ffffffff");
    EXPECT_EQ(hex(textInvColour), "ff000000");

    // The complement of the darker step: hue turned half way round, lightness kept.
    float r, g, b, h, s, l, ch, cs, cl;
    splitCol(darkerColour, r, g, b);
    RGB2HSL(r, g, b, h, s, l);
    splitCol(complementColour, r, g, b);
    RGB2HSL(r, g, b, ch, cs, cl);
    // Adding 1 before fmod keeps the hue difference between 0 and 1 when the complement's hue lies
    // below the original's.
    EXPECT_NEAR(std::fmod(ch - h + 1.0f, 1.0f), 0.5f, 0.02f);
    EXPECT_NEAR(cl, l, 0.01f);
    EXPECT_GT(cs, s);
}

TEST_F(ColourSchemeTest, ContrastAloneChangesNoColour)
{
    settings().setValue("guiContrast", "3.0");
    calculateColourScheme();

    // Only guiContrast is set here: the colours keep their saved values while screenContrast takes
    // 3.0.
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ(hex(*schemeColours()[i]), hex(saved[i])) << "colour " << i;
    EXPECT_FLOAT_EQ(screenContrast, 3.0f);
}

TEST_F(ColourSchemeTest, UnsignedReadingOfTheColourEqualsTheSignedOne)
{
    const juce::uint32 cases[] = {0xffffffff, 0xff444d5a, 0xffd38538, 0x80112233};
    for (auto argb : cases)
    {
        // The same colour is stored once as a signed and once as an unsigned decimal, such as "-1"
        // and "4294967295", and both must give the same steps. mainColour is made opaque, so
        // 0x80112233 becomes 0xff112233.
        settings().setValue("guiColour", juce::String((juce::int64)(juce::int32)argb));
        calculateColourScheme();
        const auto fromSigned =
            std::array<juce::uint32, 6>{mainColour,    darkerColour,   darkestColour,
                                        lighterColour, lightestColour, complementColour};

        settings().setValue("guiColour", juce::String((juce::int64)argb));
        calculateColourScheme();
        const auto fromUnsigned =
            std::array<juce::uint32, 6>{mainColour,    darkerColour,   darkestColour,
                                        lighterColour, lightestColour, complementColour};

        EXPECT_EQ(fromSigned, fromUnsigned) << hex(argb);
        EXPECT_EQ(hex(mainColour), hex(argb | 0xff000000));
    }
}

TEST_F(ColourSchemeTest, SettingsThatMakeNoSenseAreIgnored)
{
    // A colour without alpha still gives opaque panels.
    settings().setValue("guiColour", juce::String(0x00ffffff));
    calculateColourScheme();
    EXPECT_EQ(hex(mainColour), "ffffffff");

    // A contrast of zero, below zero or not a number would divide by zero or make
    // no steps; the previous contrast stays.
    for (auto contrast : {"0", "-2", "abc", "inf"})
    {
        settings().setValue("guiContrast", contrast);
        calculateColourScheme();
        EXPECT_FLOAT_EQ(screenContrast, savedContrast) << contrast;
        // 0xffaaaaaa is the darker step of the white set above at a contrast of 1.5, so an
        // unchanged step shows that the contrast stayed.
        EXPECT_EQ(hex(darkerColour), "ffaaaaaa") << contrast;
    }

    // A colour that is no number, or wider than 32 bits, leaves the scheme as it is.
    for (auto colour : {"grey", "4294967296", "-2147483649", "99999999999999999999999"})
    {
        // "4294967296" is 2^32 and "-2147483649" is one below the smallest signed 32-bit value,
        // both just outside what a colour can be.
        settings().setValue("guiColour", colour);
        calculateColourScheme();
        EXPECT_EQ(hex(mainColour), "ffffffff") << colour;
    }
}

TEST_F(ColourSchemeTest, NewLookAndFeelTakesTheSchemeAndReplacesTheOldOne)
{
    // Each load makes a new instance the framework's default. The label text follows the scheme:
    // white with the built-in colours, then black once the colour is white, whose darker step
    // 0xffaaaaaa also becomes the alert background.
    loadLookAndFeel();
    auto* first = getGlimraLookAndFeel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), first);
    EXPECT_EQ(first->findColour(juce::Label::textColourId), juce::Colours::white);

    settings().setValue("guiColour", "-1");
    loadLookAndFeel();
    auto* second = getGlimraLookAndFeel();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), second);
    EXPECT_EQ(second->findColour(juce::Label::textColourId), juce::Colour(0xff000000));
    EXPECT_EQ(second->findColour(juce::AlertWindow::backgroundColourId), juce::Colour(0xffaaaaaa));

    unloadLookAndFeel();
    EXPECT_EQ(getGlimraLookAndFeel(), nullptr);
    EXPECT_EQ(dynamic_cast<GlimraLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()),
              nullptr);
}

TEST(ColourFunctionsTest, RgbSurvivesTheTripThroughHsl)
{
    const juce::uint32 colours[] = {0xff000000, 0xffffffff, 0xff808080, 0xffff0000, 0xff00ff00,
                                    0xff0000ff, 0xffffff00, 0xff00ffff, 0xffff00ff, 0xff444d5a,
                                    0xffd38538, 0xff28436d, 0xff181818, 0xff7f8b9d, 0xff010203,
                                    0xfffefdfc, 0xff3b414a, 0xffa05f9e};
    for (auto argb : colours)
    {
        float r, g, b, h, s, l, r2, g2, b2;
        // A tolerance of 1.0 on each channel allows one step of rounding either way, and the hue
        // must stay between 0 and 1.
        splitCol(argb, r, g, b);
        RGB2HSL(r, g, b, h, s, l);
        EXPECT_GE(h, 0.0f);
        EXPECT_LE(h, 1.0f);
        HSL2RGB(h, s, l, r2, g2, b2);
        EXPECT_NEAR(r2, r, 1.0f) << juce::String::toHexString((juce::int64)argb);
        EXPECT_NEAR(g2, g, 1.0f) << juce::String::toHexString((juce::int64)argb);
        EXPECT_NEAR(b2, b, 1.0f) << juce::String::toHexString((juce::int64)argb);
    }
}

TEST(ColourFunctionsTest, ChannelsAreLimitedAndOpaque)
{
    juce::uint32 out = 0;
    // Each channel is multiplied and clamped, and alpha is always set: 0x40 × 3 = 0xc0, while 0x60
    // × 3 and 0x80 × 3 pass 0xff and are clamped, and alpha 0x20 becomes 0xff. With 0.5 the
    // channels halve to 0x20, 0x30 and 0x40. mergeCol clamps -5 to 0 and 300 to 255, and drops the
    // fraction of 12.9 to give 0x0c.
    calcCol(0x20406080, 3.0f, out);
    EXPECT_EQ(out, 0xffc0ffffu);
    calcCol(0xff406080, 0.5f, out);
    EXPECT_EQ(out, 0xff203040u);
    mergeCol(-5.0f, 300.0f, 12.9f, out);
    EXPECT_EQ(out, 0xff00ff0cu);
}

TEST_F(ColourSchemeTest, ButtonLabelsAndMenusStayReadableInALightAndADarkScheme)
{
    // Perceived brightness runs from 0 to 1, so 0.4 asks for a gap of two fifths of that range
    // between text and its background.
    auto contrast = [](juce::Colour a, juce::Colour b)
    { return std::abs(a.getPerceivedBrightness() - b.getPerceivedBrightness()); };
    // Four schemes from white to near black. The look and feel is built after
    // calculateColourScheme so that it takes the new colours.
    for (juce::uint32 scheme : {0xffffffffu, 0xffd8dce4u, 0xff444d5au, 0xff101010u})
    {
        SCOPED_TRACE(hex(scheme));
        settings().setValue("guiColour", juce::String((juce::int64)(juce::int32)scheme));
        calculateColourScheme();
        GlimraLookAndFeel lf;
        using juce::PopupMenu;
        using juce::TextButton;
        EXPECT_GE(contrast(lf.findColour(TextButton::textColourOffId),
                           lf.findColour(TextButton::buttonColourId)),
                  0.4f);
        EXPECT_GE(contrast(lf.findColour(TextButton::textColourOnId),
                           lf.findColour(TextButton::buttonOnColourId)),
                  0.4f);
        // The menus in the scheme, not the framework's light default.
        EXPECT_EQ(lf.findColour(PopupMenu::backgroundColourId), juce::Colour(darkerColour));
        EXPECT_EQ(lf.findColour(PopupMenu::textColourId), juce::Colour(textColour));
        EXPECT_GE(contrast(lf.findColour(PopupMenu::highlightedTextColourId),
                           lf.findColour(PopupMenu::highlightedBackgroundColourId)),
                  0.4f);
        // Typed text, a slider's value and a combo box's choice on their fields.
        EXPECT_GE(contrast(lf.findColour(juce::TextEditor::textColourId),
                           lf.findColour(juce::TextEditor::backgroundColourId)),
                  0.4f);
        EXPECT_GE(contrast(lf.findColour(juce::Slider::textBoxTextColourId),
                           lf.findColour(juce::Slider::textBoxBackgroundColourId)),
                  0.4f);
        EXPECT_GE(contrast(lf.findColour(juce::ComboBox::textColourId),
                           lf.findColour(juce::ComboBox::backgroundColourId)),
                  0.4f);
    }
}
