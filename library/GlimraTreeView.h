#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The tree view both library trees are made of: open/close buttons shown, one
// item selected at a time.
class GlimraTreeView : public juce::TreeView
{
public:
    GlimraTreeView()
    {
        setOpenCloseButtonsVisible(true);
        setMultiSelectEnabled(false);
    }
};
