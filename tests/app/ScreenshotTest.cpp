/*
 * Writes PNG pictures of the started main window with its File menu drawn open, of alert boxes and
 * of a sheet of widgets; the only check on them is that each image is written. ScreenshotTest
 * picks the output folder before the window starts and saves the eight global scheme colours.
 * TearDown puts the colours back and reloads the look and feel, so useScheme can change them
 * freely. The test sizes the window twice, opens the first menu in the bar, snapshots the window
 * and paints the menu onto that image with the look and feel's own drawing calls. It then
 * snapshots alerts with three icons and, in a light and a dark scheme, the widget sheet and an
 * info alert.
 */
#include "StartedWindow.h"
#include "engine/PluginWindow.h"
#include "look/ColourScheme.h"
#include "look/GlimraLookAndFeel.h"
#include "look/GlimraToolbar.h"

#include <array>

// Pictures of the window, a menu, an alert and the widgets, for a person to look
// at: written into VELMORA_SCREENSHOT_DIR, or screenshots/ in the working folder.
namespace
{
class ScreenshotTest : public WindowTest
{
protected:
    void SetUp() override
    {
        folder = screenshotFolder();
        WindowTest::SetUp();
        // The colours are copied here and written back after teardown, because useScheme rewrites
        // them through loadLookAndFeel.
        for (size_t i = 0; i < scheme.size(); ++i)
            saved[i] = *scheme[i];
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        for (size_t i = 0; i < scheme.size(); ++i)
            *scheme[i] = saved[i];
        loadLookAndFeel();
    }

    void useScheme(juce::uint32 argb)
    {
        // The ARGB value is stored as its signed 32-bit value widened to 64 bits, so 0xffe8ecf2
        // becomes a negative number. The setting is removed once loadLookAndFeel has read it.
        appProperties->getUserSettings()->setValue("guiColour",
                                                   juce::String((juce::int64)(juce::int32)argb));
        loadLookAndFeel();
        appProperties->getUserSettings()->removeValue("guiColour");
    }

    void save(const juce::Image& image, const juce::String& name)
    {
        auto file = folder.getChildFile(name + ".png");
        // FileOutputStream appends to an existing file, so a picture from an earlier run is
        // deleted first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }

    static juce::Image snap(juce::Component& c)
    {
        // Snapshot of the whole component at scale 1, children included.
        return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    }

    juce::File folder;
    std::array<juce::uint32*, 8> scheme{&mainColour,    &darkerColour,   &darkestColour,
                                        &lighterColour, &lightestColour, &complementColour,
                                        &textColour,    &textInvColour};
    std::array<juce::uint32, 8> saved{};
};

// A panel of the widgets the views are built from.
class WidgetSheet : public ColouredBox
{
public:
    WidgetSheet() : ColouredBox("Widgets", juce::Colour(darkerColour)), bar(juce::Colours::black)
    {
        for (auto* c : std::initializer_list<juce::Component*>{
                 &button, &onButton, &disabled, &toggle, &label, &editor, &combo, &slider, &bar})
            addAndMakeVisible(c);
        // Each widget is put in a state worth seeing: a toggled button, a disabled one, a ticked
        // toggle, text, a selection and a slider value.
        onButton.setToggleState(true, juce::dontSendNotification);
        disabled.setEnabled(false);
        toggle.setToggleState(true, juce::dontSendNotification);
        editor.setText("Encore, Friday");
        combo.addItemList({"Front Wash", "Back Light"}, 1);
        combo.setSelectedId(1);
        slider.setValue(0.4);
        bar.addButton("Play", nullptr, "play_48x.png", false);
        bar.addButton("Done", nullptr, "ok_48.png", true);
        setSize(420, 300);
    }
    void resized() override
    {
        button.setBounds(10, 10, 120, 28);
        onButton.setBounds(140, 10, 120, 28);
        disabled.setBounds(270, 10, 120, 28);
        toggle.setBounds(10, 50, 200, 24);
        label.setBounds(220, 50, 190, 24);
        editor.setBounds(10, 84, 190, 26);
        combo.setBounds(210, 84, 200, 26);
        slider.setBounds(10, 120, 400, 40);
        bar.setBounds(0, 250, getWidth(), 48);
    }
    // Picks up darkerColour again when the scheme changes; the constructor only sees the colour
    // current at construction.
    void lookAndFeelChanged() override { colour = juce::Colour(darkerColour); }

    juce::TextButton button{"Save"}, onButton{"Armed"}, disabled{"Disabled"};
    juce::ToggleButton toggle{"Auto-start next song"};
    juce::Label label{{}, "Fade time (s)"};
    juce::TextEditor editor;
    juce::ComboBox combo;
    juce::Slider slider{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};
    GlimraToolbar bar;
};
} // namespace

TEST_F(ScreenshotTest, TheWindowWithAMenuOpenAnAlertAndTheWidgetsInTwoSchemes)
{
    loadLookAndFeel();
    start();
    ASSERT_TRUE(window->isStartedUp());
    commands.registerAllCommandsForTarget(window.get()); // as the application object does
    commands.setFirstCommandTarget(window.get());
    auto* loop = juce::MessageManager::getInstance();
    for (auto size : {juce::Point<int>(900, 700), juce::Point<int>(1280, 800)})
    {
        const auto tag = juce::String(size.x) + "x" + juce::String(size.y);
        window->setSize(size.x, size.y);
        auto* menuBar = dynamic_cast<juce::MenuBarComponent*>(window->getMenuBarComponent());
        ASSERT_NE(menuBar, nullptr);
        menuBar->showMenu(0); // marks "File" as open in the bar
        loop->runDispatchLoopUntil(100);
        auto picture = snap(*window);
        // The open menu drawn by the look and feel below its title, item by item,
        // the way the pop-up window draws it.
        juce::Graphics g(picture);
        auto& lf = window->getLookAndFeel();
        auto menu = window->getMenuForIndex(0, "File");
        const int width = 300;
        // The height is 8 plus each item's ideal height; items are drawn from y = 4, leaving 4 px
        // above and below.
        int height = 8;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize(it.getItem().text, it.getItem().isSeparator, -1, w, h);
            height += h;
        }
        // The menu is placed 20 px below the bar's bottom-left corner; the clip keeps the drawing
        // inside the 300 px wide area.
        const auto origin = menuBar->getBounds().getBottomLeft() + juce::Point<int>(0, 20);
        g.setOrigin(origin);
        g.reduceClipRegion(0, 0, width, height);
        lf.drawPopupMenuBackground(g, width, height);
        int y = 4;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            auto& item = it.getItem();
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize(item.text, item.isSeparator, -1, w, h);
            juce::Rectangle<int> area(0, y, width, h);
            lf.drawPopupMenuItem(g, area, item.isSeparator, item.isEnabled, false, item.isTicked,
                                 false, item.text, item.shortcutKeyDescription, nullptr, nullptr);
            y += h;
        }
        // One item under the mouse, to see the highlight.
        {
            juce::PopupMenu::MenuItemIterator it(menu);
            int yy = 4;
            while (it.next())
            {
                auto& item = it.getItem();
                int w = 0, h = 0;
                lf.getIdealPopupMenuItemSize(item.text, item.isSeparator, -1, w, h);
                // Drawn again over the plain row with the highlight flag set; yy repeats the first
                // pass's sums, so it lands on the same row.
                if (item.text == "Backup database...")
                    lf.drawPopupMenuItem(g, {0, yy, width, h}, false, true, true, false, false,
                                         item.text, item.shortcutKeyDescription, nullptr, nullptr);
                yy += h;
            }
        }
        save(picture, "window-menu-" + tag);
    }

    commands.setFirstCommandTarget(nullptr);

    for (auto icon : {juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon,
                      juce::MessageBoxIconType::QuestionIcon})
    {
        juce::AlertWindow box("Replace your library?",
                              "Your library will be replaced by the backup. The library in use "
                              "is kept beside it.",
                              icon);
        box.addButton("Replace Library", 1);
        box.addButton("Cancel", 0);
        // The file name uses the icon's enum value as a number.
        save(snap(box), "alert-" + juce::String((int)icon));
    }

    for (auto [scheme, name] :
         {std::pair<juce::uint32, const char*>{0xffe8ecf2, "light"}, {0xff444d5a, "dark"}})
    {
        // The look and feel is rebuilt before the sheet and box are created, so both take this
        // scheme's colours.
        useScheme(scheme);
        WidgetSheet sheet;
        save(snap(sheet), juce::String("widgets-") + name);
        juce::AlertWindow box("Nothing to undo!", {}, juce::MessageBoxIconType::InfoIcon);
        box.addButton("OK", 1);
        save(snap(box), juce::String("alert-") + name);
    }
}
