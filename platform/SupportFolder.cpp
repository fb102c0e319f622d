/*
 * Finds the program's data folder and the files and folders under it. A non-empty environment
 * override wins. Otherwise macOS uses a fixed folder in /Library, and other systems use the XDG
 * data folder. The other functions only add a child name to that folder.
 */
#include "platform/SupportFolder.h"

juce::File getSupportFolder()
{
    auto home = juce::SystemStats::getEnvironmentVariable("VELMORA_HOME", {});
    if (home.isNotEmpty())
        return juce::File(home);

#if JUCE_MAC
    return juce::File("/Library/Application Support/Kestrova/Velmora");
#else
    auto dataHome = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    // XDG_DATA_HOME is used only when it holds an absolute path; otherwise, including when it is
    // empty or unset, the folder is ~/.local/share.
    juce::File base = juce::File::isAbsolutePath(dataHome)
                          ? juce::File(dataHome)
                          : juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                .getChildFile(".local/share");
    return base.getChildFile("Kestrova").getChildFile("Velmora");
#endif
}

const char* const supportContactAddress = "support@kestrova.example";

juce::File getDatabaseFile()
{
    return getSupportFolder().getChildFile("Velmora.db");
}

juce::File getHelpFolder()
{
    return getSupportFolder().getChildFile("Help");
}

juce::File getDocumentationFolder()
{
    return getSupportFolder().getChildFile("Documentation");
}
