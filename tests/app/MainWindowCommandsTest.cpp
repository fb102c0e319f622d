/*
 * Tests the main window as a command target once start-up has finished. A table fixes every
 * command's name, description, default key, menu place and enabled state, and the order in which
 * getAllCommands lists them. The tests then check that keys reach their commands, that perform
 * handles only its own ids, and that undo, redo, the toggles and export behave as expected. Other
 * tests cover how the views trade the timeline and what a restored library leaves in them. SetUp
 * registers the commands with the fixture's manager, which the key-mapping and invokeDirectly
 * checks need.
 */
#include "StartedWindow.h"
#include "app/HorPanel.h"
#include "app/LibraryBackup.h"
#include "app/VertPanel.h"
#include "editor/SongEditor.h"
#include "editor/Timeline.h"
#include "engine/PluginWindow.h"
#include "library/LightShowList.h"
#include "show/SetPlayer.h"
#include "show/SetVertPanel.h"

namespace
{
class MainWindowCommandsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        start();
        ASSERT_TRUE(window->isStartedUp());
        // Registration gives the manager the commands' default keys and lets invokeDirectly find
        // the window.
        commands.registerAllCommandsForTarget(window.get());
    }

    // "Menu/position" of a command in the menu bar, or "" when no menu holds it.
    juce::String menuPlaceOf(int id)
    {
        // Positions count only non-separator items within each menu, and only items that carry a
        // command manager can match. Redo, the second item of Edit, gives "Edit/1".
        auto names = window->getMenuBarNames();
        for (int m = 0; m < names.size(); ++m)
        {
            int position = 0;
            auto menu = window->getMenuForIndex(m, names[m]);
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            {
                auto& item = it.getItem();
                if (item.isSeparator)
                    continue;
                if (item.commandManager != nullptr && item.itemID == id)
                    return names[m] + "/" + juce::String(position);
                ++position;
            }
        }
        return {};
    }
};
} // namespace

TEST_F(MainWindowCommandsTest, EveryCommandHasItsNameKeyAndMenuPlace)
{
    struct Command
    {
        int id;
        const char* name;
        const char* description;
        const char* key; // as JUCE describes it; "" for none
        const char* menu;
        // Compared with the disabled flag. An entry with menu "" must appear in no menu.
        bool built = true; // false: shown disabled until its work exists
    } table[] = {
        {0x30000, "Open...", "Opens a filter graph file", "ctrl + O", ""},
        {0x30001, "Save", "Saves the current graph to a file", "ctrl + S", ""},
        {0x30015, "Undo", "Undo the most recent edit", "ctrl + Z", "Edit/0"},
        {0x30016, "Redo", "Reverts the most recent undo", "ctrl + Y", "Edit/1"},
        {0x30003, "Import tracks...", "Imports audio files into the program", "ctrl + I",
         "Tracks/0"},
        {0x30014, "Lyrics quick import...",
         "Quick import of text lyrics into the current lightshow", "ctrl + L", "Tracks/1", false},
        {0x30010, "Exit", "", "ctrl + X", "File/4"},
        {0x30006, "Follow playback...", "Timeline follows the playback position", "F", "View/2"},
        {0x30007, "GLIMRA window...", "Opens the main GLIMRA window", "D", "View/0"},
        {0x30013, "MIDI chunk editor...", "Opens the MIDI chunk editor", "ctrl + M", "View/1"},
        {0x30004, "Preferences...", "", "ctrl + A", "File/0"},
        {0x30008, "Backup database...", "", "", "File/1"},
        {0x30009, "Restore from backup...", "", "", "File/2"},
        {0x30012, "Export lightshow to MIDI file...", "", "", "File/3"},
        {0x30005, "About...", "", "", "Help/2"},
        {0x30011, "Read user manual...", "", "", "Help/1", true},
        {0x3000b, "Upgrade to latest version...", "", "", "Help/0", true},
        {0x3000a, "Delete selected track...", "", "shift + D", "Tracks/2"},
        {0x3000c, "New show...", "", "", "Shows/0"},
        {0x3001a, "Delete selected song from show...", "", "", "Shows/3"},
        {0x3000d, "Delete selected show...", "", "", "Shows/4"},
        {0x3000e, "Copy show...", "", "", "Shows/2"},
        {0x3000f, "Rename selected show...", "", "", "Shows/1"},
        {0x30018, "Processing graph", "Shows or hides the processing graph's editor", "", "View/3"},
    };

    juce::Array<juce::CommandID> ids;
    window->getAllCommands(ids);
    // An ASSERT, because ids is indexed with the table's positions below.
    ASSERT_EQ(ids.size(), (int)std::size(table));
    for (size_t i = 0; i < std::size(table); ++i)
    {
        auto& c = table[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids[(int)i], c.id); // the order of the list
        juce::ApplicationCommandInfo info(c.id);
        window->getCommandInfo(c.id, info);
        EXPECT_EQ(info.shortName, c.name);
        EXPECT_EQ(info.description, c.description);
        EXPECT_EQ(info.categoryName, "General");
        // Only the first default keypress is compared; no keypress compares as "".
        juce::String key = info.defaultKeypresses.isEmpty()
                               ? juce::String()
                               : info.defaultKeypresses[0].getTextDescription();
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(menuPlaceOf(c.id), c.menu);
        EXPECT_EQ((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0, c.built);
    }
    EXPECT_EQ(window->getMenuBarNames(),
              juce::StringArray({"File", "Edit", "Tracks", "Shows", "View", "Help"}));
}

// A lowercase or uppercase letter with the command modifier reaches the same command. A bare 'd'
// and shift with 'D' reach two different commands.
TEST_F(MainWindowCommandsTest, KeysReachTheirCommandsInEitherLetterCase)
{
    auto* mappings = commands.getKeyMappings();
    EXPECT_EQ(mappings->findCommandForKeyPress(
                  juce::KeyPress('o', juce::ModifierKeys::commandModifier, 0)),
              0x30000);
    EXPECT_EQ(mappings->findCommandForKeyPress(
                  juce::KeyPress('S', juce::ModifierKeys::commandModifier, 0)),
              0x30001);
    EXPECT_EQ(mappings->findCommandForKeyPress(juce::KeyPress('d', 0, 0)), 0x30007);
    EXPECT_EQ(
        mappings->findCommandForKeyPress(juce::KeyPress('D', juce::ModifierKeys::shiftModifier, 0)),
        0x3000a);
}

// Ids missing from the command table are not handled, whether inside or outside its range.
// ScopedDialogs answers any dialog a handled command raises.
TEST_F(MainWindowCommandsTest, PerformAnswersOnlyForItsCommands)
{
    struct Case
    {
        int id;
        bool handled;
    } cases[] = {{0x2ffff, false}, {0x3001b, false}, {0x30002, false}, {0x30017, false},
                 {0x30019, false}, {0x3000c, true},  {0x3001a, true}};
    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String::toHexString(c.id));
        ScopedDialogs dialogs;
        EXPECT_EQ(window->perform(juce::ApplicationCommandTarget::InvocationInfo(c.id)), c.handled);
    }
}

// On an empty undo stack each command shows an info box with no text and leaves the database
// unchanged. After an insert into Sets, undo removes the row and redo brings it back, with no
// dialog.
TEST_F(MainWindowCommandsTest, UndoAndRedoSayWhenThereIsNothingToDo)
{
    auto before = dumpDatabase();
    struct Case
    {
        int id;
        const char* title;
    } cases[] = {{0x30015, "Nothing to undo!"}, {0x30016, "Nothing to redo!"}};
    for (auto& c : cases)
    {
        ScopedDialogs dialogs;
        EXPECT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(c.id)));
        ASSERT_EQ(dialogs.titles(), juce::StringArray({c.title}));
        EXPECT_EQ(dialogs.requests()[0].icon, DialogIcon::info);
        EXPECT_EQ(dialogs.requests()[0].text, "");
        EXPECT_EQ(dialogs.requests()[0].buttons, juce::StringArray({"OK"}));
    }
    EXPECT_EQ(dumpDatabase(), before);

    VmDatabase::getInstance()->execQuery("INSERT INTO Sets(Name) VALUES('Friday')");
    ScopedDialogs dialogs;
    window->doUndo();
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_EQ(VmDatabase::getInstance()->execQuery("SELECT COUNT(*) FROM Sets").getIntField(0), 0);
    window->doRedo();
    EXPECT_EQ(VmDatabase::getInstance()->execQuery("SELECT COUNT(*) FROM Sets").getIntField(0), 1);
}

// The tick follows whether pluginWindow exists, including when the controller's window is closed
// by its own close button.
TEST_F(MainWindowCommandsTest, TheGlimraWindowCommandTogglesAndTicks)
{
    auto ticked = [this]
    {
        juce::ApplicationCommandInfo info(0x30007);
        window->getCommandInfo(0x30007, info);
        return (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    };
    ASSERT_NE(pluginWindow, nullptr); // opened at start-up
    EXPECT_TRUE(ticked());
    window->perform(juce::ApplicationCommandTarget::InvocationInfo(0x30007));
    EXPECT_EQ(pluginWindow, nullptr);
    EXPECT_FALSE(ticked());
    window->perform(juce::ApplicationCommandTarget::InvocationInfo(0x30007));
    ASSERT_NE(pluginWindow, nullptr);
    EXPECT_TRUE(ticked());
    pluginWindow->closeButtonPressed(); // its own close button
    EXPECT_FALSE(ticked());
}

TEST_F(MainWindowCommandsTest, FollowPlaybackTogglesTheTimelinesFollowingAndTicks)
{
    juce::ApplicationCommandInfo info(0x30006);
    // Takes info by reference, so each call refills the same object.
    auto ticked = [&]
    {
        window->getCommandInfo(0x30006, info);
        return (info.flags & juce::ApplicationCommandInfo::isTicked) != 0;
    };
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(timeline->getFollowing());
    EXPECT_TRUE(ticked());
    EXPECT_TRUE(window->perform(juce::ApplicationCommandTarget::InvocationInfo(0x30006)));
    EXPECT_FALSE(timeline->getFollowing());
    EXPECT_FALSE(ticked());
    window->perform(juce::ApplicationCommandTarget::InvocationInfo(0x30006));
    EXPECT_TRUE(timeline->getFollowing());
    EXPECT_TRUE(ticked());
}

// The set player takes the timeline into its own vertical panel as a summary display, and the main
// panel's bar fills the whole panel. The song editor gives the timeline back in full display. An
// unknown panel id hides all three views.
TEST_F(MainWindowCommandsTest, TheShowPlayerTakesTheTimelineAndGivesItBack)
{
    auto* vert = window->getVertPanel();
    ASSERT_NE(vert, nullptr);
    EXPECT_TRUE(lightShowList->isVisible()); // start-up shows the lightshow list
    EXPECT_EQ(timeline->getParentComponent(), vert);

    window->switchToWindow(setPlayerPanel, 3);
    EXPECT_TRUE(setPlayer->isVisible());
    EXPECT_FALSE(lightShowList->isVisible());
    EXPECT_EQ(timeline->getParentComponent(), &setPlayer->getVertPanel());
    EXPECT_FALSE(vert->isShowingTimeline());
    EXPECT_EQ(vert->getHorPanel()->getBounds(), vert->getLocalBounds());
    EXPECT_TRUE(timeline->isSummaryDisplay());

    window->switchToWindow(songEditorPanel, 7);
    EXPECT_TRUE(songEditor->isVisible());
    EXPECT_FALSE(setPlayer->isVisible());
    EXPECT_EQ(timeline->getParentComponent(), vert);
    EXPECT_TRUE(timeline->isVisible());
    EXPECT_FALSE(timeline->isSummaryDisplay());
    // Below the bar, in the lower part of the window.
    EXPECT_GT(timeline->getY(), vert->getHorPanel()->getBottom());

    window->switchToWindow(42, 0);
    EXPECT_FALSE(songEditor->isVisible());
    EXPECT_FALSE(lightShowList->isVisible());
    EXPECT_FALSE(setPlayer->isVisible());
}

// With no lightshow in the editor, export raises one dialog and writes nothing. After the editor
// shows lightshow 1, the queued answer supplies the target file, and the result must read back as
// a MIDI file with two tracks.
TEST_F(MainWindowCommandsTest, ExportWritesTheLightshowShownInTheEditor)
{
    auto* db = VmDatabase::getInstance();
    db->execDML("INSERT INTO AudioFiles(Name,Path) VALUES('Song','A/Song.wav');"
                "INSERT INTO LightShows(Name,AudioFileID,Tempo) VALUES('Encore',1,96);"
                "INSERT INTO GlimraCues(LightShowID,CueTime,BankName,PresetName) "
                "VALUES(1,2.0,'Front Wash','Warm White');");
    TempFolder tmp;
    auto target = tmp.file("encore.mid");
    {
        ScopedDialogs dialogs; // no lightshow in the editor yet
        window->perform(juce::ApplicationCommandTarget::InvocationInfo(0x30012));
        EXPECT_EQ(dialogs.requests().size(), 1u);
        EXPECT_FALSE(target.exists());
    }
    window->switchToWindow(songEditorPanel, 1);
    ScopedDialogs dialogs;
    dialogs.recorder.pushAnswer({0, {}, target});
    window->perform(juce::ApplicationCommandTarget::InvocationInfo(0x30012));
    ASSERT_TRUE(target.existsAsFile());
    juce::FileInputStream in(target);
    juce::MidiFile midi;
    ASSERT_TRUE(midi.readFrom(in));
    EXPECT_EQ(midi.getNumTracks(), 2);
}

TEST_F(MainWindowCommandsTest, ACommandThatCannotActNowIsGreyedInItsMenuAndItsKeyDoesNothing)
{
    // Without a first target the manager cannot ask the window which commands are enabled.
    commands.setFirstCommandTarget(window.get()); // as when the window has the focus
    auto enabledItems = [this](const char* menuName)
    {
        juce::StringArray enabled;
        auto names = window->getMenuBarNames();
        auto menu = window->getMenuForIndex(names.indexOf(menuName), menuName);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (!it.getItem().isSeparator && it.getItem().isEnabled)
                enabled.add(it.getItem().text);
        return enabled;
    };
    EXPECT_EQ(enabledItems("Shows"),
              juce::StringArray({"New show...", "Rename selected show...", "Copy show...",
                                 "Delete selected song from show...", "Delete selected show..."}));
    EXPECT_EQ(enabledItems("Tracks"),
              juce::StringArray({"Import tracks...", "Delete selected track..."}));
    EXPECT_EQ(enabledItems("Edit"), juce::StringArray({"Undo", "Redo"}));
    EXPECT_EQ(enabledItems("File"),
              juce::StringArray({"Preferences...", "Backup database...", "Restore from backup...",
                                 "Export lightshow to MIDI file...", "Exit"}));

    // cmd+L (lyrics import, with no lightshow being edited) is refused by the command manager
    // instead of being swallowed.
    ScopedDialogs dialogs;
    // Lyrics import is disabled while no lightshow is being edited, so invokeDirectly refuses it.
    // Undo still runs and shows its message.
    EXPECT_FALSE(commands.invokeDirectly(0x30014, false));
    EXPECT_TRUE(commands.invokeDirectly(0x30015, false)); // undo is built
    EXPECT_EQ(dialogs.titles(), juce::StringArray({"Nothing to undo!"}));
    // Clears the target so later tests do not inherit it.
    commands.setFirstCommandTarget(nullptr);
}

// A backup is taken while the library holds lightshow 1, and the editor is then opened on it.
// Restoring must clear the editor's lightshow id to 0 and show the list. Export afterwards must
// write nothing, because no lightshow is being edited.
TEST_F(MainWindowCommandsTest, AfterARestoreNoViewHoldsALightshowOfTheReplacedLibrary)
{
    auto* db = VmDatabase::getInstance();
    db->execDML("INSERT INTO AudioFiles(Name,Path) VALUES('Song','A/Song.wav');"
                "INSERT INTO LightShows(Name,AudioFileID,Tempo) VALUES('Encore',1,96);"
                "INSERT INTO GlimraCues(LightShowID,CueTime,BankName,PresetName) "
                "VALUES(1,2.0,'Front Wash','Warm White');");
    TempFolder tmp;
    auto backup = tmp.file("backup.db");
    {
        ScopedDialogs dialogs;
        dialogs.recorder.pushAnswer({0, {}, backup});
        ASSERT_TRUE(LibraryBackup::doBackup());
    }
    window->switchToWindow(songEditorPanel, 1);
    ASSERT_EQ(songEditor->getLightShowId(), 1);

    {
        ScopedDialogs dialogs;
        dialogs.recorder.pushAnswer({0, {}, backup});
        // Picks the first button of the restore confirmation.
        dialogs.recorder.pushButton(0); // "Replace Library"
        window->perform(juce::ApplicationCommandTarget::InvocationInfo(0x30009));
        ASSERT_TRUE(dialogs.titles().contains("Library restored"));
    }
    EXPECT_EQ(songEditor->getLightShowId(), 0);
    EXPECT_TRUE(lightShowList->isVisible());
    EXPECT_FALSE(songEditor->isVisible());

    // Export now asks for a lightshow instead of writing one the user is not looking at.
    auto target = tmp.file("encore.mid");
    ScopedDialogs dialogs;
    dialogs.recorder.pushAnswer({0, {}, target});
    window->perform(juce::ApplicationCommandTarget::InvocationInfo(0x30012));
    EXPECT_FALSE(target.exists());
}
