/*
 * A test fixture that starts each test with an empty support folder, fresh settings and a command
 * manager, all put in the program's globals before the test builds its main window with start().
 * TearDown undoes this in order: the window first, then the database and settings, then the
 * globals.
 */
#pragma once

#include "TestSupport.h"
#include "app/MainHostWindow.h"
#include "data/VmDatabase.h"
#include "engine/FilterGraph.h"
#include "grapheditor/GraphDocumentComponent.h"
#include "platform/AppGlobals.h"
#include "platform/SettingsFile.h"
#include "platform/SupportFolder.h"

#include <gtest/gtest.h>

// The application object's part of start-up (settings, command manager) around a
// main window that a test creates.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        getSupportFolder().deleteRecursively();
        properties.setStorageParameters(makeSettingsOptions());
        appProperties = &properties;
        commandManager = &commands;
    }
    void TearDown() override
    {
        // The window is destroyed first, while the database and the settings it was built on are
        // still open.
        window.reset();
        VmDatabase::getInstance()->closeDb();
        properties.closeFiles();
        appProperties = nullptr;
        commandManager = nullptr;
    }

    // Starts the window, answering start-up's boxes.
    void start()
    {
        ScopedDialogs dialogs;
        window = std::make_unique<MainHostWindow>();
        // The titles of the boxes start-up showed are kept, in order, so that a test can check
        // them.
        startupDialogs = dialogs.titles();
    }

    FilterGraph& graph() { return window->getGraphDocument()->getGraph(); }
    juce::File settingsFile() const { return makeSettingsOptions().getDefaultFile(); }

    juce::ApplicationProperties properties;
    juce::ApplicationCommandManager commands;
    std::unique_ptr<MainHostWindow> window;
    juce::StringArray startupDialogs;
};
