// The GLIMRA window over the stand-in controller: what the performer sees.

#include "TestSupport.h"
#include "engine/GlimraEditor.h"
#include "engine/GlimraPluginFormat.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<GlimraPluginInstance> controllerInstance()
{
    GlimraPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, GLIMRA_CONTROLLER_PATH);
    if (found.size() != 1)
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription(*found[0], 44100.0, 512, error);
    return std::unique_ptr<GlimraPluginInstance>(
        dynamic_cast<GlimraPluginInstance*>(instance.release()));
}

juce::File writeSnapshot(juce::Component& window, const juce::String& name)
{
    auto picture = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
    picture.deleteFile();
    juce::FileOutputStream out(picture);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(
            window.createComponentSnapshot(window.getLocalBounds()), out);
    return picture;
}

TEST(GlimraWindowTest, AMalformedShowsFileIsSaidInTheWindowWithItsLine)
{
    auto instance = controllerInstance();
    ASSERT_NE(instance, nullptr);
    auto* api = instance->getControllerApi();

    TempFolder home;
    auto previous = juce::SystemStats::getEnvironmentVariable("VELMORA_HOME", {});
    setenv("VELMORA_HOME", home.get().getFullPathName().toRawUTF8(), 1);
    ASSERT_TRUE(home.file("glimra-shows.txt")
                    .replaceWithText("show Club\n  bank Wash\n  preset On\n  presett Off\n"));
    api->loadShow("Default Show");

    std::unique_ptr<juce::AudioProcessorEditor> window(instance->createEditorIfNeeded());
    auto* editor = dynamic_cast<GlimraEditor*>(window.get());
    ASSERT_NE(editor, nullptr);
    editor->refresh();
    EXPECT_EQ(editor->getRigShown().problem,
              "glimra-shows.txt, line 4: unknown keyword \"presett\". The demo rig is in use.");
    EXPECT_EQ(editor->getRigShown().show, "Default Show");
    writeSnapshot(*editor, "glimra-window-problem.png");

    // Mended, the note goes away with the next load.
    ASSERT_TRUE(
        home.file("glimra-shows.txt").replaceWithText("show Club\n  bank Wash\n  preset On\n"));
    api->loadShow("Club");
    editor->refresh();
    EXPECT_EQ(editor->getRigShown().problem, "");
    EXPECT_EQ(editor->getRigShown().show, "Club");

    setenv("VELMORA_HOME", previous.toRawUTF8(), 1);
    api->loadShow("Default Show");
}

} // namespace
