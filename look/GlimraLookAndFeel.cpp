/*
 * Supplies the program's look and feel and its single installed instance. The constructor copies
 * the scheme globals into the colour table once, so loadLookAndFeel recomputes the scheme before
 * it builds a fresh instance. The drawing overrides mostly read the globals again at paint time,
 * and a few go through findColour. Buttons are drawn as glass lozenges built from
 * createRoundedPath; menus, property panels, tabs and alert boxes get flat scheme colours and the
 * sans-serif sizes from sansSerif.
 */
#include "look/GlimraLookAndFeel.h"

#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <utility>

namespace
{
// The one owner of the installed look and feel.
std::unique_ptr<GlimraLookAndFeel> installedLookAndFeel;

juce::Colour col(juce::uint32 argb)
{
    return juce::Colour(argb);
}

// The scheme's text colour, or its inverse where the text colour would nearly
// vanish on the surface (a light scheme's black text on the fixed dark buttons).
juce::Colour readableOn(juce::Colour surface)
{
    // The text is kept only when the perceived brightness differs by at least 0.4. White text
    // (1.0) on a surface of 0.7 differs by 0.3, so the inverse colour is used.
    auto text = col(textColour);
    return std::abs(text.getPerceivedBrightness() - surface.getPerceivedBrightness()) >= 0.4f
               ? text
               : col(textInvColour);
}
} // namespace

juce::Font GlimraLookAndFeel::sansSerif(double size)
{
    // The size is narrowed to float, and the style is always plain.
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)size, juce::Font::plain);
}

GlimraLookAndFeel::GlimraLookAndFeel()
{
    using namespace juce;
    // These entries are copies taken at construction; a later scheme change reaches them only
    // through a new instance.
    setColour(TextButton::buttonColourId, col(glimraBtnColour));
    setColour(TextButton::buttonOnColourId, col(glimraOraColour));
    setColour(TextButton::textColourOffId, readableOn(col(glimraBtnColour)));
    setColour(TextButton::textColourOnId, readableOn(col(glimraOraColour)));
    setColour(AlertWindow::backgroundColourId, col(darkerColour));
    setColour(AlertWindow::textColourId, col(textColour));
    setColour(AlertWindow::outlineColourId, col(lightestColour));
    setColour(Slider::textBoxBackgroundColourId, col(darkestColour));
    setColour(Slider::backgroundColourId, col(darkerColour));
    setColour(Slider::thumbColourId, col(lighterColour));
    setColour(Slider::textBoxTextColourId, readableOn(col(darkestColour)));
    setColour(Label::textColourId, col(textColour));
    setColour(CaretComponent::caretColourId, col(textColour));
    setColour(TextEditor::backgroundColourId, col(darkestColour));
    setColour(TextEditor::textColourId, readableOn(col(darkestColour)));
    setColour(TextEditor::highlightColourId, Colours::grey.withAlpha(0.5f));
    setColour(TextEditor::highlightedTextColourId, readableOn(col(darkestColour)));
    setColour(TextEditor::focusedOutlineColourId, col(lightestColour));
    setColour(ToggleButton::textColourId, col(textColour));
    setColour(ComboBox::backgroundColourId, col(glimraLtGreyColour));
    setColour(ComboBox::textColourId, readableOn(col(glimraLtGreyColour)));
    setColour(ComboBox::outlineColourId, col(darkestColour));
    setColour(ComboBox::buttonColourId, col(darkestColour));
    setColour(ComboBox::arrowColourId, col(lightestColour));
    setColour(ScrollBar::thumbColourId, col(lightestColour));
    setColour(ColourSelector::backgroundColourId, col(glimraLtGreyColour));
    setColour(TabbedComponent::backgroundColourId, col(glimraLtGreyColour));
    setColour(TabbedComponent::outlineColourId, col(glimraDkGreyColour));
    setColour(Toolbar::backgroundColourId, col(glimraDkGreyColour));
    setColour(Toolbar::labelTextColourId, col(textColour));
    setColour(TreeView::backgroundColourId, col(glimraDkGreyColour));
    setColour(TreeView::linesColourId, col(textColour));
    setColour(ListBox::outlineColourId, col(lightestColour));
    setColour(ListBox::backgroundColourId, col(glimraLtGreyColour));
    // The menu bar and its pop-up menus in the scheme, like the panels beside them.
    setColour(PopupMenu::backgroundColourId, col(darkerColour));
    setColour(PopupMenu::textColourId, col(textColour));
    setColour(PopupMenu::headerTextColourId, col(textColour));
    setColour(PopupMenu::highlightedBackgroundColourId, col(glimraOraColour));
    setColour(PopupMenu::highlightedTextColourId, readableOn(col(glimraOraColour)));
}

//==============================================================================
void GlimraLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                             const juce::Colour& backgroundColour,
                                             bool isMouseOverButton, bool isButtonDown)
{
    const bool enabled = button.isEnabled();
    // Disabled 0.4, hovered or pressed 2.0, otherwise 0.7.
    const float thickness = !enabled ? 0.4f : (isButtonDown || isMouseOverButton ? 2.0f : 0.7f);
    const float half = thickness * 0.5f;

    // The outline stroke is centred on the path, so free sides are inset by half its width to keep
    // it inside the button. Sides joined to a neighbour are inset only 0.1 so that connected
    // buttons meet. At thickness 2, a free side loses 1 pixel.
    const float indentL = button.isConnectedOnLeft() ? 0.1f : half;
    const float indentR = button.isConnectedOnRight() ? 0.1f : half;
    const float indentT = button.isConnectedOnTop() ? 0.1f : half;
    const float indentB = button.isConnectedOnBottom() ? 0.1f : half;

    // Keyboard focus strengthens the saturation (1.3) and its absence mutes it (0.9). Pressing
    // then shifts the colour twice as far from its own brightness as hovering does.
    auto base =
        backgroundColour.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f);
    if (isButtonDown)
        base = base.contrasting(0.2f);
    else if (isMouseOverButton)
        base = base.contrasting(0.1f);
    base = base.withMultipliedAlpha(enabled ? 1.0f : 0.5f);

    myDrawGlassLozenge(g, indentL, indentT, (float)button.getWidth() - indentL - indentR,
                       (float)button.getHeight() - indentT - indentB, base, thickness, 6.0f,
                       button.isConnectedOnLeft(), button.isConnectedOnRight(),
                       button.isConnectedOnTop(), button.isConnectedOnBottom());
}

void GlimraLookAndFeel::myDrawGlassLozenge(juce::Graphics& g, float x, float y, float width,
                                           float height, const juce::Colour& colour,
                                           float outlineThickness, float cornerSize,
                                           bool flatOnLeft, bool flatOnRight, bool flatOnTop,
                                           bool flatOnBottom)
{
    using namespace juce;
    // Draws nothing when the box is no wider or taller than its outline.
    if (width <= outlineThickness || height <= outlineThickness)
        return;

    // A negative corner size means half the shorter side.
    const float cs = cornerSize < 0.0f ? jmin(width, height) * 0.5f : cornerSize;
    // The shaded strip at each rounded end grows with the height and shrinks as the corners grow.
    // At height 20 with corner 6 it is 15 + 8 = 23. At height 6 with corner 6 it is 4.5 + 6 - 12 =
    // -1.5, so no end shading is drawn.
    const float edgeBlur = height * 0.75f + (height - cs * 2.0f);

    // A corner is rounded only when neither of its two sides is flat.
    const bool curveTL = !(flatOnLeft || flatOnTop);
    const bool curveTR = !(flatOnRight || flatOnTop);
    const bool curveBL = !(flatOnLeft || flatOnBottom);
    const bool curveBR = !(flatOnRight || flatOnBottom);

    Path outline;
    createRoundedPath(outline, x, y, width, height, cs, curveTL, curveTR, curveBL, curveBR);

    const auto shade = colour.darker(0.2f);

    // Body: darker at the very top and bottom, full colour through the middle.
    {
        // The stops are fractions of the height from y to y + height. The colour is full at 0.4
        // and fades to 0.3 alpha at 0.03 and 0.97.
        ColourGradient body(shade, 0.0f, y, shade, 0.0f, y + height, false);
        body.addColour(0.03, colour.withMultipliedAlpha(0.3f));
        body.addColour(0.4, colour);
        body.addColour(0.97, colour.withMultipliedAlpha(0.3f));
        g.setGradientFill(body);
        g.fillPath(outline);
    }

    // Rounded ends get a soft shadow towards their edge.
    if (edgeBlur > 0.0f)
    {
        auto shadeEnd = [&](float centreX, float edgeX, float stripX)
        {
            ColourGradient end(Colours::transparentBlack, centreX, y + height * 0.5f, shade, edgeX,
                               y + height * 0.5f, true);
            // Radial gradient, clear out to the first stop and reaching 0.3-alpha shade near the
            // edge. With corner 6 and strip 23 the stops fall at about 0.87 and 0.935; jlimit
            // keeps them inside 0..1.
            end.addColour(jlimit(0.0, 1.0, 1.0 - cs / (2.0 * edgeBlur)), Colours::transparentBlack);
            end.addColour(jlimit(0.0, 1.0, 1.0 - cs / (4.0 * edgeBlur)), shade.withAlpha(0.3f));

            // The saved state drops this strip's clip afterwards, so the other end and the
            // highlight are not clipped by it.
            Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(
                Rectangle<float>(stripX, y, edgeBlur, height).getSmallestIntegerContainer());
            g.setGradientFill(end);
            g.fillPath(outline);
        };

        // An end is shaded only when its side and both the top and bottom are free.
        if (!(flatOnLeft || flatOnTop || flatOnBottom))
            shadeEnd(x + edgeBlur, x, x);
        if (!(flatOnRight || flatOnTop || flatOnBottom))
            shadeEnd(x + width - edgeBlur, x + width, x + width - edgeBlur);
    }

    // Highlight over the upper part, fading from the body colour to nothing.
    {
        // The highlight is inset by 0.4 of the corner only on rounded top corners, so it stays
        // inside the curve.
        const float leftIndent = curveTL ? cs * 0.4f : 0.0f;
        const float rightIndent = curveTR ? cs * 0.4f : 0.0f;

        Path highlight;
        createRoundedPath(highlight, x + leftIndent, y + cs * 0.1f,
                          width - leftIndent - rightIndent, height * 0.4f, cs * 0.4f, curveTL,
                          curveTR, curveBL, curveBR);

        g.setGradientFill(ColourGradient(colour, 0.0f, y + height * 0.06f,
                                         Colours::transparentWhite, 0.0f, y + height * 0.4f,
                                         false));
        g.fillPath(highlight);
    }

    // The outline is drawn last so it sits over the body, the end shading and the highlight.
    g.setColour(colour.darker(0.4f).withMultipliedAlpha(1.5f));
    g.strokePath(outline, PathStrokeType(outlineThickness));
}

void createRoundedPath(juce::Path& path, float x, float y, float w, float h, float cornerSize,
                       bool curveTopLeft, bool curveTopRight, bool curveBottomLeft,
                       bool curveBottomRight)
{
    using juce::MathConstants;
    // The corner is limited to half the shorter side, so opposite arcs never overlap. For w 40, h
    // 10 and a requested 6, cs is 5 and each arc's box is 10 by 10.
    const float cs = juce::jlimit(0.0f, juce::jmin(w, h) * 0.5f, cornerSize);
    const float d = cs * 2.0f;
    const float pi = MathConstants<float>::pi;

    // Clockwise from the top-left corner; arc angles run clockwise from 12 o'clock.
    path.startNewSubPath(x + (curveTopLeft ? cs : 0.0f), y);

    // Each rounded corner is a straight edge up to where the arc starts, then an arc that
    // continues the same subpath.
    if (curveTopRight)
    {
        path.lineTo(x + w - cs, y);
        path.addArc(x + w - d, y, d, d, 0.0f, pi * 0.5f);
    }
    else
        path.lineTo(x + w, y);

    if (curveBottomRight)
    {
        path.lineTo(x + w, y + h - cs);
        path.addArc(x + w - d, y + h - d, d, d, pi * 0.5f, pi);
    }
    else
        path.lineTo(x + w, y + h);

    if (curveBottomLeft)
    {
        path.lineTo(x + cs, y + h);
        path.addArc(x, y + h - d, d, d, pi, pi * 1.5f);
    }
    else
        path.lineTo(x, y + h);

    if (curveTopLeft)
    {
        path.lineTo(x, y + cs);
        path.addArc(x, y, d, d, pi * 1.5f, pi * 2.0f);
    }
    else
        path.lineTo(x, y);

    path.closeSubPath();
}

//==============================================================================
juce::Font GlimraLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    // The height hint is ignored, so every text button uses the small size.
    return sansSerif(smallFontSz);
}

void GlimraLookAndFeel::drawTextButtonLabel(juce::Graphics& g, juce::TextButton& button,
                                            const juce::Font& font, int extraLeftIndent)
{
    using namespace juce;
    g.setFont(font);
    // The colour follows the toggle state and is half transparent when the button is disabled.
    g.setColour(button
                    .findColour(button.getToggleState() ? TextButton::textColourOnId
                                                        : TextButton::textColourOffId)
                    .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));

    const int width = button.getWidth();
    const int height = button.getHeight();
    // Example: a button 80 by 24 with a 14-high font gives yIndent min(4, 7) = 4, cornerSize 12,
    // fontIndent 8, left and right indents min(8, 2 + 6) = 8 each, and textWidth 64. A side joined
    // to a neighbour divides the corner by 4 instead of 2.
    const int yIndent = jmin(4, button.proportionOfHeight(0.3f));
    const int cornerSize = jmin(width, height) / 2;
    const int fontIndent = roundToInt(font.getHeight() * 0.6f);
    const int leftIndent =
        jmin(fontIndent, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2)) + extraLeftIndent;
    const int rightIndent =
        jmin(fontIndent, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;

    // Too narrow for even one letter and an ellipsis (an icon button in a crowded
    // toolbar): a lone ".." would only be noise next to the icon.
    const auto& text = button.getButtonText();
    // The text is wrapped onto at most two lines and squeezed to no less than 0.7 of its width.
    // The threshold uses the same 0.7 applied to the first letter plus an ellipsis.
    const float leastWidth = font.getStringWidthFloat(text.substring(0, 1) + "...") * 0.7f;
    if (text.isNotEmpty() && (float)textWidth >= leastWidth)
        g.drawFittedText(text, leftIndent, yIndent, textWidth, height - yIndent * 2,
                         Justification::centred, 2, 0.7f);
}

void GlimraLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The hover and pressed flags are not used for the label.
    drawTextButtonLabel(g, button, getTextButtonFont(button, button.getHeight()), 0);
}

void GlimraLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                         bool isMouseOverButton, bool isButtonDown)
{
    using namespace juce;
    if (button.hasKeyboardFocus(true))
    {
        // The outline colour is looked up through the button, so a colour set on the button or its
        // parents wins over the one set in the constructor.
        g.setColour(button.findColour(TextEditor::focusedOutlineColourId));
        g.drawRect(button.getLocalBounds());
    }

    // Example: height 16 gives min(15, 12) × 1.1 = 13.2, and the text then starts at round(4 +
    // 13.2) + 5 = 22.
    const float boxSize = jmin(15.0f, (float)button.getHeight() * 0.75f) * 1.1f;
    const float boxX = 4.0f;
    drawTickBox(g, button, boxX, ((float)button.getHeight() - boxSize) * 0.5f, boxSize, boxSize,
                button.getToggleState(), button.isEnabled(), isMouseOverButton, isButtonDown);

    g.setColour(button.findColour(ToggleButton::textColourId));
    g.setFont(sansSerif(smallFontSz));
    if (!button.isEnabled())
        g.setOpacity(0.5f);

    const int textX = roundToInt(boxX + boxSize) + 5;
    // The width is held at zero or more for buttons narrower than the box; the text may wrap onto
    // up to ten lines.
    g.drawFittedText(button.getButtonText(), textX, 0, jmax(0, button.getWidth() - textX - 2),
                     button.getHeight(), Justification::centredLeft, 10, 0.7f);
}

void GlimraLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y,
                                    float w, float h, bool ticked, bool isEnabled,
                                    bool isMouseOverButton, bool isButtonDown)
{
    using namespace juce;
    // The sphere is 0.7 of the box width and is centred vertically in the box.
    const float sphere = w * 0.7f;

    // The colour comes from the component's button colour, so it follows any override on that
    // component.
    auto colour = component.findColour(TextButton::buttonColourId).withMultipliedSaturation(1.3f);
    if (isButtonDown)
        colour = colour.contrasting(0.2f);
    else if (isMouseOverButton)
        colour = colour.contrasting(0.1f);
    colour = colour.withMultipliedAlpha(isEnabled ? 1.0f : 0.5f);

    const float outline = !isEnabled ? 0.3f : (isButtonDown || isMouseOverButton ? 1.1f : 0.5f);
    drawGlassSphere(g, x, y + (h - sphere) * 0.5f, sphere, colour, outline);

    if (ticked)
    {
        Path tick;
        // The tick is drawn on a 9 by 9 grid, then scaled to the box and moved to x, y. A 13.2 box
        // scales it by about 1.47, so its top point (6, 0) lands near (8.8, 0) from the box
        // corner.
        tick.startNewSubPath(1.5f, 3.0f);
        tick.lineTo(3.0f, 6.0f);
        tick.lineTo(6.0f, 0.0f);

        // The tick uses the scheme's text colour at paint time, not the component's colour.
        g.setColour(col(textColour).withMultipliedAlpha(isEnabled ? 1.0f : 0.5f));
        g.strokePath(tick, PathStrokeType(2.5f),
                     AffineTransform::scale(w / 9.0f, h / 9.0f).translated(x, y));
    }
}

//==============================================================================
juce::Font GlimraLookAndFeel::getAlertWindowFont()
{
    return sansSerif(defFontSz);
}

juce::Font GlimraLookAndFeel::getPopupMenuFont()
{
    return sansSerif(smallFontSz);
}

juce::Font GlimraLookAndFeel::getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&)
{
    return sansSerif(smallFontSz);
}

juce::Font GlimraLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return sansSerif(defFontSz);
}

juce::Label* GlimraLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    // The base class builds the label; only its font is replaced.
    auto* label = LookAndFeel_V2::createSliderTextBox(slider);
    label->setFont(sansSerif(defFontSz));
    return label;
}

void GlimraLookAndFeel::drawTabButtonText(juce::TabBarButton& button, juce::Graphics& g,
                                          bool isMouseOver, bool isMouseDown)
{
    using namespace juce;
    const auto area = button.getTextArea().toFloat();
    auto& bar = button.getTabbedButtonBar();

    // On vertical bars, length and depth are swapped so the text box runs along the bar before the
    // rotation below.
    float length = area.getWidth();
    float depth = area.getHeight();
    if (bar.isVertical())
        std::swap(length, depth);

    // Vertical tab bars have their text turned along the bar.
    AffineTransform transform;
    switch (bar.getOrientation())
    {
    case TabbedButtonBar::TabsAtLeft:
        // A left tab turns the text a quarter turn anticlockwise about the area's bottom-left, so
        // it reads upwards. A right tab turns it clockwise about the top-right, so it reads
        // downwards.
        transform = AffineTransform::rotation(-MathConstants<float>::halfPi)
                        .translated(area.getX(), area.getBottom());
        break;
    case TabbedButtonBar::TabsAtRight:
        transform = AffineTransform::rotation(MathConstants<float>::halfPi)
                        .translated(area.getRight(), area.getY());
        break;
    default:
        transform = AffineTransform::translation(area.getX(), area.getY());
        break;
    }

    Colour colour;
    // Precedence: a front-tab colour set on the bar or here, then a general tab text colour, then
    // whatever contrasts with the tab background.
    if (button.isFrontTab() && (bar.isColourSpecified(TabbedButtonBar::frontTextColourId) ||
                                isColourSpecified(TabbedButtonBar::frontTextColourId)))
        colour = bar.findColour(TabbedButtonBar::frontTextColourId);
    else if (bar.isColourSpecified(TabbedButtonBar::tabTextColourId) ||
             isColourSpecified(TabbedButtonBar::tabTextColourId))
        colour = bar.findColour(TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting();

    // Disabled 0.3; hovered or pressed full; otherwise 0.8.
    const float alpha = button.isEnabled() ? (isMouseOver || isMouseDown ? 1.0f : 0.8f) : 0.3f;

    auto font = sansSerif(smallFontSz);
    font.setUnderline(button.hasKeyboardFocus(false));

    g.setColour(colour.withMultipliedAlpha(alpha));
    g.setFont(font);
    g.addTransform(transform);
    // One line per 12 pixels of depth, at least one: a depth of 30 allows two lines.
    g.drawFittedText(button.getButtonText().trim(), 0, 0, (int)length, (int)depth,
                     Justification::centred, jmax(1, (int)(depth / 12.0f)));
}

//==============================================================================
void GlimraLookAndFeel::drawPropertyPanelSectionHeader(juce::Graphics& g, const juce::String& name,
                                                       bool isOpen, int width, int height)
{
    using namespace juce;
    // Example: height 20 gives a 15-pixel box at 2.5 and text from 15 + 2 + 5 = 22, with the width
    // held at zero or more.
    const float boxSize = (float)height * 0.75f;
    const float boxPos = ((float)height - boxSize) * 0.5f;
    drawTreeviewPlusMinusBox(g, {boxPos, boxPos, boxSize, boxSize}, col(darkerColour), isOpen,
                             false);

    const int textX = (int)(boxSize + 2.0f + boxPos * 2.0f);
    g.setColour(col(textColour));
    g.setFont(sansSerif(defFontSz));
    g.drawText(name, textX, 0, jmax(0, width - textX - 4), height, Justification::centredLeft,
               true);
}

void GlimraLookAndFeel::drawPropertyComponentBackground(juce::Graphics& g, int width, int height,
                                                        juce::PropertyComponent&)
{
    g.setColour(col(darkerColour));
    // The bottom pixel row is left unpainted, leaving a one-pixel line between stacked properties.
    g.fillRect(0, 0, width, height - 1);
}

void GlimraLookAndFeel::drawPropertyComponentLabel(juce::Graphics& g, int, int,
                                                   juce::PropertyComponent& component)
{
    using namespace juce;
    g.setColour(col(textColour).withMultipliedAlpha(component.isEnabled() ? 1.0f : 0.6f));
    g.setFont(sansSerif(defFontSz));

    const auto content = getPropertyComponentContentPosition(component);
    // The label fills the space from x 3 to 5 pixels before the property's content and shares the
    // content's vertical span; the width and height arguments are ignored.
    g.drawFittedText(component.getName(), 3, content.getY(), content.getX() - 5,
                     content.getHeight(), Justification::centredLeft, 2, 0.7f);
}

//==============================================================================
void loadLookAndFeel()
{
    // The scheme must be recomputed first, because the constructor copies the colours.
    calculateColourScheme();
    // The old instance is released through unloadLookAndFeel before the new one is made. Assigning
    // over it directly would delete it while JUCE still held it as the default.
    unloadLookAndFeel();
    installedLookAndFeel = std::make_unique<GlimraLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel(installedLookAndFeel.get());
}

void unloadLookAndFeel()
{
    if (installedLookAndFeel == nullptr)
        return;
    // JUCE keeps only a weak reference to its default: it must let go first, or
    // components would repaint with a dead object in between.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    installedLookAndFeel.reset();
}

GlimraLookAndFeel* getGlimraLookAndFeel()
{
    return installedLookAndFeel.get();
}

void GlimraLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int width, int height, bool,
                                              juce::MenuBarComponent&)
{
    // A one-pixel line in the darkest colour separates the bar's bottom edge from the content
    // below.
    g.fillAll(col(darkerColour));
    g.setColour(col(darkestColour));
    g.fillRect(0, height - 1, width, 1);
}

void GlimraLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    // Plain, like the panels: the framework's stripes make the items harder to read.
    g.fillAll(col(darkerColour));
    // A half-transparent outline around the full menu bounds.
    g.setColour(col(lightestColour).withAlpha(0.5f));
    g.drawRect(0, 0, width, height);
}

void GlimraLookAndFeel::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                                        const juce::String& itemText, bool isMouseOverItem,
                                        bool isMenuOpen, bool, juce::MenuBarComponent& menuBar)
{
    auto text = col(textColour);
    // The disabled check comes first, so a disabled bar never highlights an item, even while it is
    // open or hovered.
    if (!menuBar.isEnabled())
        text = text.withMultipliedAlpha(0.5f);
    else if (isMenuOpen || isMouseOverItem)
    {
        g.fillAll(col(glimraOraColour));
        text = readableOn(col(glimraOraColour));
    }
    g.setColour(text);
    g.setFont(getMenuBarFont(menuBar, itemIndex, itemText));
    g.drawFittedText(itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

juce::Rectangle<float> GlimraLookAndFeel::alertIconArea(juce::Rectangle<int> textArea)
{
    // Inside the strip the alert window keeps free for an icon, left of the text.
    const float size = (float)juce::jmin(alertIconStrip - 24, textArea.getHeight() / 2);
    return {(float)textArea.getX() + (alertIconStrip - size) / 2.0f - 6.0f,
            (float)textArea.getY() + 8.0f, size, size};
}

void GlimraLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert,
                                     const juce::Rectangle<int>& textArea,
                                     juce::TextLayout& textLayout)
{
    g.fillAll(alert.findColour(juce::AlertWindow::backgroundColourId));

    int textIndent = 0;
    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        auto area = alertIconArea(textArea);
        juce::Path shape;
        juce::Colour colour;
        juce::String sign;
        // Warnings get a rounded triangle in glimraOraColour. Info icons get a circle in
        // glimraBlueColour, and any other icon type gets a circle in lighterColour with "?".
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            shape.addTriangle(area.getCentreX(), area.getY(), area.getRight(), area.getBottom(),
                              area.getX(), area.getBottom());
            shape = shape.createPathWithRoundedCorners(3.0f);
            colour = col(glimraOraColour);
            sign = "!";
        }
        else
        {
            shape.addEllipse(area);
            colour = type == juce::MessageBoxIconType::InfoIcon ? col(glimraBlueColour)
                                                                : col(lighterColour);
            sign = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        }
        g.setColour(colour);
        g.fillPath(shape);
        // Full contrast gives a black or white sign, whichever stands out against the fill.
        g.setColour(colour.contrasting(1.0f));
        g.setFont(juce::Font(area.getHeight() * 0.6f, juce::Font::bold));
        // The triangle's body is low in its box, so the "!" is moved down by a quarter of the
        // height.
        auto signArea = type == juce::MessageBoxIconType::WarningIcon
                            ? area.withTrimmedTop(area.getHeight() * 0.25f)
                            : area;
        g.drawText(sign, signArea, juce::Justification::centred, false);
        // The text is moved right by the whole strip only when an icon was drawn.
        textIndent = alertIconStrip;
    }

    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    textLayout.draw(g, textArea.withTrimmedLeft(textIndent).toFloat());

    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    // A one-pixel outline around the whole window, drawn last so it sits over the background and
    // text.
    g.drawRect(0, 0, alert.getWidth(), alert.getHeight());
}
