/*
 * Switches the show on a background thread behind a modal progress window that has no progress bar
 * or cancel button; run passes the show name to glimraApi's loadShow and does nothing when either
 * is null.
 */
#include "engine/SwitchGlimraSong.h"

#include "engine/GlimraPluginAbi.h"
#include "platform/AppGlobals.h"

SwitchGlimraSong::SwitchGlimraSong(const juce::String& name)
    : ThreadWithProgressWindow("\nSwitching to GLIMRA show '" + name + "'\n\nPlease wait...", false,
                               false, 10000, "Cancel", nullptr),
      showName(name)
{
}

void SwitchGlimraSong::run()
{
    if (glimraApi != nullptr && glimraApi->loadShow != nullptr)
        glimraApi->loadShow(showName.toRawUTF8());
}
