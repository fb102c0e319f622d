/*
 * Builds the General preferences tab as a property panel in sections, with one Setting per row
 * holding its settings key, kind, bound juce::Value and last accepted text. The constructor first
 * copies stored values into the program's globals, clamping where a clamp exists, then creates the
 * rows and listens to their Values. valueChanged finds the changed row, parses and clamps by kind,
 * sets the global, and then either accept stores and reformats the value, or refuse puts the last
 * accepted text back and warns. Settings live in unique_ptrs, so the references add returns stay
 * valid as the vector grows.
 */
#include "app/PreferencesGeneral.h"

#include "app/PreferencesProperties.h"
#include "look/ColourScheme.h"
#include "look/GlimraLookAndFeel.h"
#include "platform/AppGlobals.h"
#include "platform/Dialogs.h"
#include "platform/SettingLimits.h"

using namespace SettingLimits;

GeneralComponent::GeneralComponent(juce::PropertiesFile& s)
    : ColouredBox("General", juce::Colour(glimraLtGreyColour)), settings(s)
{
    // Settings present in the file win over what the globals hold; a stored value
    // that is not a number leaves the global alone.
    auto readNumber = [this](const char* key, double current)
    { return parseNumber(settings.getValue(key)).value_or(current); };

    // Stored as an integer; any nonzero value turns it on, and text that does not parse keeps the
    // current global.
    if (settings.containsKey("dcRequiredToStop"))
        dcRequiredToStop =
            parseInteger(settings.getValue("dcRequiredToStop")).value_or(dcRequiredToStop) != 0;
    if (settings.containsKey("fadeTime"))
        fadeTime = (float)clampFadeTime(readNumber("fadeTime", fadeTime));

    juce::Array<juce::PropertyComponent*> audio;
    // The toggle row ignores the maxChars of 0, since makeRow gives it a button instead of a text
    // field.
    audio.add(makeRow(add("dcRequiredToStop", "Two clicks required to stop audio", Kind::toggle,
                          dcRequiredToStop != 0),
                      0));
    audio.add(makeRow(
        add("fadeTime", "Audio fade time (on start/stop)", Kind::fadeTime, format(fadeTime)), 4));
    panel.addSection("Audio behaviour", audio, true);

    juce::Array<juce::PropertyComponent*> updates;
    // There is no global for this one: a missing key or unparsable text counts as 1, so checking
    // is on by default.
    auto check = parseInteger(settings.getValue("checkforNewReleases", "1")).value_or(1) != 0;
    updates.add(
        makeRow(add("checkforNewReleases", "Check for updates on start", Kind::toggle, check), 0));
    panel.addSection("Auto updates", updates, true);

    struct FontRow
    {
        const char* key;
        const char* label;
        double* global;
    };
    // Each row keeps the pointer to its global in fontGlobal, so valueChanged writes the new size
    // straight through it.
    const FontRow fonts[] = {{"smallFontSz", "Small (buttons, menus, tabs)", &smallFontSz},
                             {"defFontSz", "Default (trees & timelines)", &defFontSz},
                             {"largeFontSz", "Large (titles)", &largeFontSz},
                             {"memoFontSz", "Song memos", &memoFontSz},
                             {"clockFontSz", "Show clock", &clockFontSz}};
    juce::Array<juce::PropertyComponent*> fontRows;
    for (auto& font : fonts)
    {
        if (settings.containsKey(font.key))
            *font.global = clampFontSize(readNumber(font.key, *font.global));
        auto& row = add(font.key, font.label, Kind::fontSize, format(*font.global));
        row.fontGlobal = font.global;
        fontRows.add(makeRow(row, 2));
    }
    panel.addSection("Font Sizes", fontRows, true);

    struct ControllerRow
    {
        const char* key;
        const char* label;
        int* global;
    };
    // These rows are not read from the settings file here; each shows its global's current value
    // and writes back through intGlobal.
    const ControllerRow controllers[] = {{"ccStart", "Start/stop playback", &startCC},
                                         {"ccRewind", "Rewind to start", &rewindCC},
                                         {"ccNext", "Next song", &nextCC},
                                         {"ccPrev", "Previous song", &prevCC}};
    juce::Array<juce::PropertyComponent*> ccRows;
    for (auto& cc : controllers)
    {
        auto& row = add(cc.key, cc.label, Kind::controller, juce::String(*cc.global));
        row.intGlobal = cc.global;
        ccRows.add(makeRow(row, 256));
    }
    panel.addSection("MIDI CC Commands", ccRows, true);

    juce::Array<juce::PropertyComponent*> exporting;
    // Also without a global: a missing key falls back to "5" and a bad one to 5, both clamped.
    auto gap = clampExportGap(parseNumber(settings.getValue("exportMinGap", "5")).value_or(5));
    exporting.add(makeRow(
        add("exportMinGap", "Minimum gap between cues (ms)", Kind::exportGap, format(gap)), 4));
    panel.addSection("MIDI exporting", exporting, true);

    addAndMakeVisible(panel);
    // Listeners go on only once every row exists. The components were given copies of each Value,
    // and a copied juce::Value shares its source, so their edits reach these listeners.
    for (auto& row : rows)
        row->value.addListener(this);
}

GeneralComponent::~GeneralComponent()
{
    for (auto& row : rows)
        row->value.removeListener(this);
}

GeneralComponent::Setting& GeneralComponent::add(const juce::String& key, const juce::String& label,
                                                 Kind kind, const juce::var& initial)
{
    auto row = std::make_unique<Setting>();
    row->key = key;
    row->label = label;
    row->kind = kind;
    row->value = initial;
    // With shown equal to the initial text, a notification that carries the same text is ignored.
    row->shown = initial.toString();
    rows.push_back(std::move(row));
    return *rows.back();
}

juce::PropertyComponent* GeneralComponent::makeRow(Setting& setting, int maxChars)
{
    // The panel owns its rows.
    if (setting.kind == Kind::toggle)
        return new MyBooleanPropertyComponent(setting.value, setting.label, "Enable");
    return new MyTextPropertyComponent(setting.value, setting.label, maxChars, false);
}

juce::Value& GeneralComponent::getValue(const juce::String& key)
{
    for (auto& row : rows)
        if (row->key == key)
            return row->value;
    // An unknown key asserts in debug builds and returns one shared static Value bound to no row.
    jassertfalse;
    static juce::Value none;
    return none;
}

void GeneralComponent::resized()
{
    panel.setBounds(10, 10, getWidth() - 20, getHeight() - 20);
}

void GeneralComponent::lookAndFeelChanged()
{
    colour = juce::Colour(glimraLtGreyColour);
    repaint();
}

void GeneralComponent::valueChanged(juce::Value& changed)
{
    Setting* found = nullptr;
    // Matching is by shared source, because the Value passed in can be a component's copy and not
    // the row's own object.
    for (auto& row : rows)
        if (row->value.refersToSameSourceAs(changed))
            found = row.get();
    if (found == nullptr)
        return;

    auto& row = *found;
    auto text = row.value.toString().trim();
    // The field shows what is stored already (a refused or clamped value put back).
    if (row.kind != Kind::toggle && row.value.toString() == row.shown)
        return;
    switch (row.kind)
    {
    case Kind::toggle:
    {
        // Stored as 1 or 0; only dcRequiredToStop has a global, checkforNewReleases goes to the
        // file alone.
        int on = (bool)row.value.getValue() ? 1 : 0;
        if (row.key == "dcRequiredToStop")
            dcRequiredToStop = on;
        accept(row, on, row.value.toString());
        break;
    }
    case Kind::fadeTime:
    {
        // Text that is not a number means no fade.
        auto seconds = clampFadeTime(parseNumber(text).value_or(0));
        // For example, "abc" parses to nothing, becomes 0, and the clamped result is both stored
        // and shown.
        fadeTime = (float)seconds;
        accept(row, format(seconds), format(seconds));
        break;
    }
    case Kind::exportGap:
    {
        // No global holds the gap; it exists only in the settings file.
        auto gap = clampExportGap(parseNumber(text).value_or(0));
        accept(row, format(gap), format(gap));
        break;
    }
    case Kind::controller:
    {
        // A typo must never become controller 0, which many devices send.
        auto number = parseInteger(text);
        if (!number)
            return refuse(row, text, "a controller number");
        *row.intGlobal = *number;
        // Stored as an integer, shown as its plain text.
        accept(row, *number, juce::String(*number));
        break;
    }
    case Kind::fontSize:
    {
        auto number = parseNumber(text);
        if (!number)
            return refuse(row, text, "a font size");
        auto size = clampFontSize(*number);
        // Compared before the overwrite, so a value that clamps to the current size is stored and
        // reformatted without reloading the look and feel.
        bool differs = *row.fontGlobal != size;
        *row.fontGlobal = size;
        accept(row, format(size), format(size));
        if (differs)
            loadLookAndFeel(); // the new size shows at once
        break;
    }
    }
}

void GeneralComponent::accept(Setting& row, const juce::var& stored, const juce::String& shown)
{
    // shown is updated first, so the notification caused by writing the text back matches shown
    // and returns early in valueChanged.
    row.shown = shown;
    if (row.kind != Kind::toggle && row.value.toString() != shown)
        row.value = shown; // the clamped value goes back into the field

    // The value is set every time, but saveIfNeeded writes the file only when its contents
    // changed.
    settings.setValue(row.key, stored);
    if (!settings.saveIfNeeded())
        Dialogs::showMessage(DialogIcon::warning, "Settings not saved",
                             "The settings file " + settings.getFile().getFullPathName() +
                                 " could not be written. The change holds until Velmora closes.");
}

void GeneralComponent::refuse(Setting& row, const juce::String& typed, const juce::String& what)
{
    // Resetting to shown triggers valueChanged, which returns at the shown check; the global and
    // the file stay untouched. The dialog quotes at most 40 typed characters.
    row.value = row.shown;
    Dialogs::showMessage(DialogIcon::warning, "Not a number",
                         "\"" + typed.substring(0, 40) + "\" is not " + what + ". \"" + row.label +
                             "\" stays " + row.shown + ".");
}
