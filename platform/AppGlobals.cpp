/*
 * Defines the program-wide pointers, managers, remote-control flags and settings mirrors declared
 * in the header. readSettingsIntoGlobals refreshes the settings mirrors from the user's properties
 * file. The initial values below are in force until that call.
 */
#include "platform/AppGlobals.h"
#include "platform/SettingLimits.h"

juce::ApplicationCommandManager* commandManager = nullptr;
juce::ApplicationProperties* appProperties = nullptr;
MainWindowInterface* mainWindow = nullptr;
juce::AudioPluginFormatManager audioFormatManager;
juce::AudioFormatManager formatManager;

FilePlayerProcessor* filePlayer = nullptr;
GlimraApi* glimraApi = nullptr;
PluginWindow* pluginWindow = nullptr;

LibraryPanel* library = nullptr;
Timeline* timeline = nullptr;
LightShowList* lightShowList = nullptr;
SetPlayer* setPlayer = nullptr;
SongEditor* songEditor = nullptr;

// These flags are atomic because other threads raise them while the message thread reads them.
std::atomic<bool> startEventReceived{false};
std::atomic<bool> rewindEventReceived{false};
std::atomic<bool> nextEventReceived{false};
std::atomic<bool> prevEventReceived{false};
int stopClock = 0;

int dcRequiredToStop = 1;
float fadeTime = 1.5f;
double smallFontSz = 16;
double defFontSz = 16;
double largeFontSz = 18;
double memoFontSz = 28;
double clockFontSz = 28;
int startCC = 22;
int rewindCC = 23;
int nextCC = 24;
int prevCC = 25;

namespace
{
// A stored value that does not read as a number keeps the default: a typo must
// never become 0 (controller 0 is sent by many devices; a 0-point font is unreadable).
double readNumber(juce::PropertiesFile& settings, const char* key, double fallback)
{
    // parseNumber returns an empty optional when the text is not a number, and value_or then
    // supplies the fallback.
    return SettingLimits::parseNumber(settings.getValue(key)).value_or(fallback);
}

int readInteger(juce::PropertiesFile& settings, const char* key, int fallback)
{
    // A stored "abc" for ccStart yields the fallback 22, never 0.
    return SettingLimits::parseInteger(settings.getValue(key)).value_or(fallback);
}
} // namespace

void readSettingsIntoGlobals(juce::PropertiesFile& settings)
{
    using namespace SettingLimits;
    // Any non-zero stored integer becomes 1, so 5 reads as 1. A non-number keeps 1.
    dcRequiredToStop = readInteger(settings, "dcRequiredToStop", 1) != 0 ? 1 : 0;
    // The value is clamped as a double and only narrowed to float after clamping.
    fadeTime = (float)clampFadeTime(readNumber(settings, "fadeTime", 1.5));
    smallFontSz = clampFontSize(readNumber(settings, "smallFontSz", 16));
    defFontSz = clampFontSize(readNumber(settings, "defFontSz", 16));
    largeFontSz = clampFontSize(readNumber(settings, "largeFontSz", 20));
    memoFontSz = clampFontSize(readNumber(settings, "memoFontSz", 28));
    clockFontSz = clampFontSize(readNumber(settings, "clockFontSz", 28));
    // Controller numbers are taken as stored. No clamp is applied to them here.
    startCC = readInteger(settings, "ccStart", 22);
    rewindCC = readInteger(settings, "ccRewind", 23);
    nextCC = readInteger(settings, "ccNext", 24);
    prevCC = readInteger(settings, "ccPrev", 25);
}
