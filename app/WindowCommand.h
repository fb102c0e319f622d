#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainHostWindow;

// One row of the main window's command table: everything the command manager,
// the menu bar and perform need to know of a command. The window derives its
// command list, command infos, menus and dispatch from the one table, so they
// cannot disagree.
struct WindowCommand
{
    juce::CommandID id;
    const char* name;
    const char* description;
    int key; // 0 for none
    int modifiers;
    // Index into the window's menu bar names, or -1 for a command reached only
    // by its key; the place within that menu, and whether a separator comes first.
    int menu;
    int menuPlace;
    bool separatorBefore;
    // Null while the command is not built yet: it is then shown disabled.
    void (*handler)(MainHostWindow&);
    // Null when the command is never ticked.
    bool (*ticked)(const MainHostWindow&);
    // Null when a built command is always enabled; else it is greyed while false.
    bool (*enabled)(const MainHostWindow&) = nullptr;

    bool isBuilt() const { return handler != nullptr; }
    bool isEnabled(const MainHostWindow& w) const
    {
        return isBuilt() && (enabled == nullptr || enabled(w));
    }
};
