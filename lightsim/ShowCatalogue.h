#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lightsim
{

struct Bank
{
    std::string name;
    std::vector<std::string> presets;

    // The DMX the bank drives: none when channels is empty.
    uint32_t universe = 0;
    std::vector<uint16_t> channels;           // 1..512, each once
    std::vector<std::vector<uint8_t>> values; // per preset, one per channel; "Off" may have none

    bool hasPreset(const std::string& preset) const;
    int presetIndex(const std::string& preset) const; // -1 when the bank has none of that name
    // The preset's values; none for "Off" without values, or a name the bank lacks.
    const std::vector<uint8_t>& valuesOf(const std::string& preset) const;
};

struct Show
{
    std::string name;
    std::vector<Bank> banks;
};

using Catalogue = std::vector<Show>;

// The preset name that ends a bank's light.
extern const char* const offPreset;
// The show a fresh controller starts with.
extern const char* const defaultShowName;
// The highest universe number a bank may name.
constexpr uint32_t maxUniverse = 65535;
// The most universes one show may drive.
constexpr size_t maxUniversesPerShow = 64;

// The shows file's name inside the support folder.
extern const char* const showsFileName;

// The rig the controller knows when no shows file is found or it cannot be read.
Catalogue demoCatalogue();

// Why a shows file was refused: the line (counted from 1; 0 for the file as a
// whole) and what is wrong there.
struct ShowsFileError
{
    int line = 0;
    std::string reason;

    // "line 7: a preset before any bank", for the performer's eyes.
    std::string describe() const;
};

// Parses the text of a shows file; nothing, and the error filled in when asked
// for, when the text is malformed.
std::optional<Catalogue> parseShows(const std::string& text, ShowsFileError* error = nullptr);

// Velmora's support folder, found the way the program finds it: $VELMORA_HOME,
// else $XDG_DATA_HOME/Kestrova/Velmora, else ~/.local/share/Kestrova/Velmora.
std::string supportFolder();

struct CatalogueReading
{
    Catalogue shows;
    // Empty, or why the shows file was refused and the demo is in use instead.
    std::string problem;
};

// The shows file of the support folder, or the demo when it is missing or bad.
CatalogueReading readCatalogue();

} // namespace lightsim
