// The GLIMRA window over the stand-in controller: what the performer sees.

#include "ControllerInstance.h"
#include "TestSupport.h"
#include "engine/GlimraEditor.h"
#include "engine/GlimraPluginFormat.h"

#include <gtest/gtest.h>

namespace
{
TEST(GlimraWindowTest, AMalformedShowsFileIsSaidInTheWindowWithItsLine)
{
    auto instance = controllerInstance();
    ASSERT_NE(instance, nullptr);
    // The controller's function table, through which the show is loaded as in the controller
    // tests.
    auto* api = instance->getControllerApi();

    TempFolder home;
    // The support folder is switched by hand here and put back at the end, followed by a reload of
    // the default show.
    auto previous = juce::SystemStats::getEnvironmentVariable("VELMORA_HOME", {});
    setenv("VELMORA_HOME", home.get().getFullPathName().toRawUTF8(), 1);
    ASSERT_TRUE(home.file("glimra-shows.txt")
                    .replaceWithText("show Club\n  bank Wash\n  preset On\n  presett Off\n"));
    // The file's fourth line has an unknown keyword, so this load falls back to the demo rig and
    // keeps Default Show.
    api->loadShow("Default Show");

    std::unique_ptr<juce::AudioProcessorEditor> window(instance->createEditorIfNeeded());
    auto* editor = dynamic_cast<GlimraEditor*>(window.get());
    ASSERT_NE(editor, nullptr);
    // refresh reads the rig again, so the window shows the problem left by the load before it.
    editor->refresh();
    EXPECT_EQ(editor->getRigShown().problem,
              "glimra-shows.txt, line 4: unknown keyword \"presett\". The demo rig is in use.");
    EXPECT_EQ(editor->getRigShown().show, "Default Show");
    EXPECT_TRUE(saveSnapshot(*editor, "glimra-window-problem"));

    // Mended, the note goes away with the next load.
    ASSERT_TRUE(
        home.file("glimra-shows.txt").replaceWithText("show Club\n  bank Wash\n  preset On\n"));
    // Club now loads from the mended file, and the next refresh clears the note.
    api->loadShow("Club");
    editor->refresh();
    EXPECT_EQ(editor->getRigShown().problem, "");
    EXPECT_EQ(editor->getRigShown().show, "Club");

    setenv("VELMORA_HOME", previous.toRawUTF8(), 1);
    api->loadShow("Default Show");
}

} // namespace
