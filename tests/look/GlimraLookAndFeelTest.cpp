/*
 * Tests GlimraLookAndFeel by drawing real components, then either reading back what was passed to
 * the lozenge painter or comparing snapshot pixels. RecordingLookAndFeel sits between a button and
 * the base look and feel: it notes the last colour, outline thickness and area, then draws as
 * usual, so one call feeds both kinds of check. Each test that sets a look and feel on a component
 * clears it again before the look and feel goes out of scope.
 */
#include "look/GlimraLookAndFeel.h"
#include "TestSupport.h"
#include "look/ColourScheme.h"
#include "look/GlimraButton.h"
#include "platform/AppGlobals.h"

#include <gtest/gtest.h>

namespace
{
// Keeps what the buttons asked the lozenge to draw.
class RecordingLookAndFeel : public GlimraLookAndFeel
{
public:
    // Overrides the lozenge drawing only to record its arguments. Forwarding to the base class
    // keeps the snapshot pixels real.
    void myDrawGlassLozenge(juce::Graphics& g, float x, float y, float w, float h,
                            const juce::Colour& colour, float outlineThickness, float cornerSize,
                            bool flatOnLeft, bool flatOnRight, bool flatOnTop,
                            bool flatOnBottom) override
    {
        lastColour = colour;
        lastThickness = outlineThickness;
        lastArea = {x, y, w, h};
        GlimraLookAndFeel::myDrawGlassLozenge(g, x, y, w, h, colour, outlineThickness, cornerSize,
                                              flatOnLeft, flatOnRight, flatOnTop, flatOnBottom);
    }

    juce::Colour lastColour;
    float lastThickness = 0;
    juce::Rectangle<float> lastArea;
};

// Renders the whole component, children included, at scale 1, so image pixels line up with
// component coordinates.
juce::Image snapshot(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}
} // namespace

TEST(GlimraLookAndFeelTest, DisabledButtonDrawsAtHalfAlphaWithAThinOutline)
{
    RecordingLookAndFeel lf;
    GlimraButton button({}, {}, {}); // no text, nothing over the body
    button.setLookAndFeel(&lf);
    button.setBounds(0, 0, 80, 28);

    const auto enabledImage = snapshot(button);
    const auto enabledColour = lf.lastColour;
    // Enabled, the outline is 0.7 and the body is inset by half of it, 0.35 on each side, so the
    // width is 80 - 0.7 = 79.3.
    EXPECT_FLOAT_EQ(lf.lastThickness, 0.7f);
    EXPECT_FLOAT_EQ(lf.lastArea.getX(), 0.35f);
    EXPECT_FLOAT_EQ(lf.lastArea.getWidth(), 80.0f - 0.7f);

    button.setEnabled(false);
    const auto disabledImage = snapshot(button);
    // Disabled, the stroke drops to 0.4 with an inset of 0.2, and the colour's alpha is halved.
    EXPECT_FLOAT_EQ(lf.lastThickness, 0.4f);
    EXPECT_FLOAT_EQ(lf.lastArea.getX(), 0.2f);
    EXPECT_NEAR(lf.lastColour.getFloatAlpha(), enabledColour.getFloatAlpha() * 0.5f, 0.01f);

    // Where the body is solid, the disabled button lets half the background through.
    for (int x : {20, 40, 60})
    {
        // Row 12 of a 28-pixel-high button runs through the body. Enabled is near opaque, so
        // disabled should be about half that, within 3 for rounding.
        const int enabledAlpha = enabledImage.getPixelAt(x, 12).getAlpha();
        const int disabledAlpha = disabledImage.getPixelAt(x, 12).getAlpha();
        EXPECT_GT(enabledAlpha, 240) << x;
        EXPECT_NEAR(disabledAlpha, enabledAlpha / 2, 3) << x;
    }

    // Mouse over and pressed thicken the outline; connected sides lose their indent.
    button.setEnabled(true);
    button.setConnectedEdges(juce::Button::ConnectedOnLeft);
    juce::Image image(juce::Image::ARGB, 80, 28, true);
    juce::Graphics g(image);
    // Called directly with mouse-over on and not pressed, the outline grows to 2.0. The connected
    // left edge sits at 0.1 instead of an inset of 1. The right edge keeps its inset and ends at
    // 80 - 1 = 79.
    lf.drawButtonBackground(g, button, juce::Colours::grey, true, false);
    EXPECT_FLOAT_EQ(lf.lastThickness, 2.0f);
    EXPECT_FLOAT_EQ(lf.lastArea.getX(), 0.1f);
    EXPECT_FLOAT_EQ(lf.lastArea.getRight(), 79.0f);

    button.setLookAndFeel(nullptr);
}

TEST(GlimraLookAndFeelTest, RoundedPathCurvesOnlyTheChosenCorners)
{
    struct Case
    {
        bool tl, tr, bl, br;
    };
    const Case cases[] = {{true, true, true, true},
                          {false, false, false, false},
                          {true, false, false, true},
                          {false, true, true, false}};
    for (auto c : cases)
    {
        juce::Path p;
        // The rectangle is at (10,20), sized 100x40, with radius 8; the four flags choose which
        // corners curve.
        createRoundedPath(p, 10, 20, 100, 40, 8, c.tl, c.tr, c.bl, c.br);
        EXPECT_EQ(p.getBounds(), juce::Rectangle<float>(10, 20, 100, 40));
        // A point just inside each corner is inside only when that corner is square.
        EXPECT_NE(p.contains(10.5f, 20.5f), c.tl);
        EXPECT_NE(p.contains(109.5f, 20.5f), c.tr);
        EXPECT_NE(p.contains(10.5f, 59.5f), c.bl);
        EXPECT_NE(p.contains(109.5f, 59.5f), c.br);
        EXPECT_TRUE(p.contains(60.0f, 40.0f));
    }
}

TEST(GlimraLookAndFeelTest, FontsFollowTheSizeSettings)
{
    // The font sizes are globals, so they are saved here and restored at the end for the other
    // tests.
    const double savedSmall = smallFontSz, savedDefault = defFontSz;
    smallFontSz = 21;
    defFontSz = 13;

    GlimraLookAndFeel lf;
    juce::TextButton button("b");
    juce::Slider slider;
    std::unique_ptr<juce::Label> box(lf.createSliderTextBox(slider));

    // Buttons and popup menus use the small size (21); alert windows and slider text boxes use the
    // default (13). The two values differ, so a swap between them fails.
    EXPECT_FLOAT_EQ(lf.getTextButtonFont(button, 28).getHeight(), 21.0f);
    EXPECT_FLOAT_EQ(lf.getPopupMenuFont().getHeight(), 21.0f);
    EXPECT_FLOAT_EQ(lf.getAlertWindowFont().getHeight(), 13.0f);
    EXPECT_FLOAT_EQ(box->getFont().getHeight(), 13.0f);
    EXPECT_EQ(box->getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    smallFontSz = savedSmall;
    defFontSz = savedDefault;
}

TEST(GlimraLookAndFeelTest, TheAlertIconIsDrawnSmallInsideTheBoxLeftOfTheText)
{
    GlimraLookAndFeel lf;
    // Builds the same alert with only the icon type changed and returns its snapshot.
    auto render = [&lf](juce::MessageBoxIconType icon)
    {
        juce::AlertWindow box("Replace your library?",
                              "The library in use is kept beside the restored one.", icon);
        box.setLookAndFeel(&lf);
        box.addButton("OK", 1);
        auto image = snapshot(box);
        box.setLookAndFeel(nullptr);
        return image;
    };
    // Only the icon differs between the two boxes: every differing pixel is the icon's.
    auto warning = render(juce::MessageBoxIconType::WarningIcon);
    auto info = render(juce::MessageBoxIconType::InfoIcon);
    ASSERT_EQ(warning.getBounds(), info.getBounds());
    juce::Rectangle<int> differing;
    for (int y = 0; y < warning.getHeight(); ++y)
        for (int x = 0; x < warning.getWidth(); ++x)
            if (warning.getPixelAt(x, y) != info.getPixelAt(x, y))
                differing = differing.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                                : differing.getUnion({x, y, 1, 1});
    ASSERT_FALSE(differing.isEmpty());
    // The icon must start past the window's first pixel, end before the text column begins, and be
    // at most 64 high.
    const int textLeft = 10 + GlimraLookAndFeel::alertIconStrip; // the window's edge gap + strip
    EXPECT_GE(differing.getX(), 1);
    EXPECT_GE(differing.getY(), 1);
    EXPECT_LE(differing.getRight(), textLeft);
    EXPECT_LE(differing.getHeight(), 64);
}
