#include "TestSupport.h"
#include "app/PluginHostApp.h"
#include "platform/FormatManager.h"
#include "platform/SndfileAudioFormat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

DialogResponder* defaultTestResponder();

namespace juce
{
// JUCE's web browser runs WebKit in a child process: the running program started
// again with this flag (what JUCEApplicationBase::main does for the application).
extern int juce_gtkWebkitMain(int argc, const char* argv[]);
} // namespace juce

namespace
{
// The tests drive the program's windows without its application object. JUCE
// treats a process as a standalone program (thread-safe X11, its own X error
// handlers) only when an application factory is registered, so one is, though
// it is never called.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && juce::String(argv[1]) == "--juce-gtkwebkitfork-child")
        return juce::juce_gtkWebkitMain(argc, const_cast<const char**>(argv));

    ::testing::InitGoogleTest(&argc, argv);

    // Each test process gets its own support folder: no test ever touches a
    // real library or settings file.
    auto home =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getNonexistentChildFile("velmora-home-" + juce::String((int)getpid()), "", false);
    home.createDirectory();
    setenv("VELMORA_HOME", home.getFullPathName().toRawUTF8(), 1);
    // The stand-in lighting controller built with the program, unless a test says otherwise.
    setenv("VELMORA_GLIMRA_PLUGIN", GLIMRA_CONTROLLER_PATH, 0);

    // The update check asks a closed local port unless a test runs its own server:
    // no test ever reaches the network.
    setenv("VELMORA_UPDATE_URL", "http://127.0.0.1:1/", 1);
    setenv("no_proxy", "127.0.0.1", 1);

    juce::JUCEApplicationBase::createInstance = &noApplication;

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        SndfileAudioFormat::registerIn(formatManager);
        registerPluginFormats();
        Dialogs::setResponder(defaultTestResponder());
        result = RUN_ALL_TESTS();
        Dialogs::setResponder(nullptr);
    }
    home.deleteRecursively();
    return result;
}
