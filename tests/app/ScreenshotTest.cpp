#include "StartedWindow.h"
#include "engine/PluginWindow.h"
#include "look/ColourScheme.h"
#include "look/GlimraLookAndFeel.h"
#include "look/GlimraToolbar.h"

#include <array>

// Pictures of the window, a menu, an alert and the widgets, for a person to look
// at: written only when VELMORA_SCREENSHOT_DIR names a folder.
namespace
{
class ScreenshotTest : public WindowTest
{
protected:
    void SetUp() override
    {
        folder =
            juce::File(juce::SystemStats::getEnvironmentVariable("VELMORA_SCREENSHOT_DIR", {}));
        if (folder == juce::File())
            GTEST_SKIP() << "VELMORA_SCREENSHOT_DIR not set";
        folder.createDirectory();
        WindowTest::SetUp();
        for (size_t i = 0; i < scheme.size(); ++i)
            saved[i] = *scheme[i];
    }
    void TearDown() override
    {
        if (folder == juce::File())
            return;
        WindowTest::TearDown();
        for (size_t i = 0; i < scheme.size(); ++i)
            *scheme[i] = saved[i];
        loadLookAndFeel();
    }

    void useScheme(juce::uint32 argb)
    {
        appProperties->getUserSettings()->setValue("guiColour",
                                                   juce::String((juce::int64)(juce::int32)argb));
        loadLookAndFeel();
        appProperties->getUserSettings()->removeValue("guiColour");
    }

    void save(const juce::Image& image, const juce::String& name)
    {
        auto file = folder.getChildFile(name + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }

    static juce::Image snap(juce::Component& c)
    {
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
    auto* loop = juce::MessageManager::getInstance();
    for (auto size : {juce::Point<int>(900, 700), juce::Point<int>(1280, 800)})
    {
        const auto tag = juce::String(size.x) + "x" + juce::String(size.y);
        window->setSize(size.x, size.y);
        auto* menuBar = dynamic_cast<juce::MenuBarComponent*>(window->getMenuBarComponent());
        ASSERT_NE(menuBar, nullptr);
        menuBar->showMenu(0);
        loop->runDispatchLoopUntil(300);
        auto picture = snap(*window);
        // The open menu is a window of its own: paint it where it shows.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent(i);
                c != window.get() && c->isVisible() &&
                c->getScreenBounds().intersects(window->getScreenBounds()) &&
                c != (juce::Component*)pluginWindow)
            {
                juce::Graphics g(picture);
                g.drawImageAt(snap(*c), c->getScreenX() - window->getScreenX(),
                              c->getScreenY() - window->getScreenY());
                break;
            }
        juce::PopupMenu::dismissAllActiveMenus();
        loop->runDispatchLoopUntil(100);
        save(picture, "window-menu-" + tag);
    }

    for (auto icon : {juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon,
                      juce::MessageBoxIconType::QuestionIcon})
    {
        juce::AlertWindow box("Replace your library?",
                              "Your library will be replaced by the backup. The library in use "
                              "is kept beside it.",
                              icon);
        box.addButton("Replace Library", 1);
        box.addButton("Cancel", 0);
        save(snap(box), "alert-" + juce::String((int)icon));
    }

    for (auto [scheme, name] :
         {std::pair<juce::uint32, const char*>{0xffe8ecf2, "light"}, {0xff444d5a, "dark"}})
    {
        useScheme(scheme);
        WidgetSheet sheet;
        save(snap(sheet), juce::String("widgets-") + name);
        juce::AlertWindow box("Nothing to undo!", {}, juce::MessageBoxIconType::InfoIcon);
        box.addButton("OK", 1);
        save(snap(box), juce::String("alert-") + name);
    }
}
