/*
 * Reads and checks the line-based shows file, falling back to a built-in demo catalogue.
 * readCatalogue finds the file in the support folder, reads at most a little over 1 MiB, and
 * passes the text to parseShows. parseShows strips a byte-order mark and runs parseLines.
 * parseLines walks the lines once, with the current show, bank and preset always the last element
 * of their vectors. Any problem throws a Refusal carrying a line number and a reason, which
 * parseShows turns into an empty optional and a ShowsFileError. A refused file yields the demo
 * plus a message; a missing one yields the demo alone.
 */
#include "lightsim/ShowCatalogue.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#if !defined(_WIN32)
#include <pwd.h>
#include <unistd.h>
#endif

namespace lightsim
{

const char* const offPreset = "Off";
const char* const defaultShowName = "Default Show";
const char* const showsFileName = "glimra-shows.txt";

bool Bank::hasPreset(const std::string& preset) const
{
    return presetIndex(preset) >= 0;
}

// Returns a shared static empty vector for an unknown preset or one that got no values line, so
// callers always get a valid reference.
const std::vector<uint8_t>& Bank::valuesOf(const std::string& preset) const
{
    static const std::vector<uint8_t> none;
    auto index = presetIndex(preset);
    return index >= 0 && static_cast<size_t>(index) < values.size()
               ? values[static_cast<size_t>(index)]
               : none;
}

// Linear search. The index is also the preset's slot in values, because parseLines pushes one
// entry to each for every preset.
int Bank::presetIndex(const std::string& preset) const
{
    auto it = std::find(presets.begin(), presets.end(), preset);
    return it == presets.end() ? -1 : static_cast<int>(it - presets.begin());
}

Catalogue demoCatalogue()
{
    // "Specials" has no "Off" on purpose: such a bank cannot be ended by a cue,
    // and the program warns about it.
    return {
        {"Default Show",
         {{"Front Wash", {"Warm White", "Cool Blue", "Sunset", "Off"}},
          {"Back Light", {"Amber", "Deep Red", "Purple Haze", "Off"}},
          {"Specials", {"Spot Left", "Spot Right", "Mirror Ball"}},
          {"Strobe", {"Slow", "Fast", "Off"}}}},
        {"Acoustic Night",
         {{"Front Wash", {"Candle", "Soft White", "Off"}},
          {"Back Light", {"Dusk", "Night Blue", "Off"}}}},
        {"Festival",
         {{"Front Wash", {"Full White", "Rainbow Chase", "Off"}},
          {"Movers", {"Sweep", "Fan", "Ballyhoo", "Off"}},
          {"Strobe", {"Slow", "Fast", "Blinder", "Off"}},
          {"Haze", {"Light", "Thick", "Off"}}}},
    };
}

namespace
{
// Counts bytes after the byte-order mark is removed; readCatalogue allows three more for that
// mark.
const size_t maxShowsFileSize = 1 << 20;

// Decodes one line as strict UTF-8: no overlong forms, no surrogates, nothing
// above U+10FFFF. Nothing when the bytes are not such text.
std::optional<std::u32string> decodeUtf8(const std::string& s)
{
    std::u32string out;
    size_t i = 0;
    while (i < s.size())
    {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of continuation bytes: 110xxxxx one, 1110xxxx two,
        // 11110xxx three. A stray continuation byte, or 0xF8 and up, gives -1.
        int extra = c < 0x80           ? 0
                    : (c >> 5) == 0x6  ? 1
                    : (c >> 4) == 0xe  ? 2
                    : (c >> 3) == 0x1e ? 3
                                       : -1;
        // Also refuses a sequence cut off by the end of the line. A three-byte lead with only one
        // byte after it leaves s.size() - i = 2, which is not more than extra = 2.
        if (extra < 0 || s.size() - i <= static_cast<size_t>(extra))
            return std::nullopt;
        // Strips the length marker from the lead byte: 0x3f >> 1 = 0x1f keeps five bits for a
        // two-byte form, 0x0f four and 0x07 three.
        char32_t cp = extra == 0 ? c : c & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k)
        {
            auto next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((next & 0xc0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (next & 0x3f);
        }
        static const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        // Overlong forms fail here: C0 80 decodes to 0, but a two-byte form must reach at least
        // 0x80.
        if (cp < smallest[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return std::nullopt;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string trim(const std::string& s)
{
    auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// C0, DEL and C1: names travel through the saved state as tab-separated fields,
// and none of these has a place on the performer's screen.
bool hasControlCharacters(const std::u32string& s)
{
    return std::any_of(s.begin(), s.end(),
                       [](char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); });
}

std::vector<std::string> words(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// A plain decimal number within [low, high]: no sign, no blanks, no leading
// zeros beyond "0" itself, nothing after it.
std::optional<uint32_t> numberIn(const std::string& text, uint32_t low, uint32_t high)
{
    // At most six digits keeps stoul far inside uint32_t before the range check. "007" and "+5"
    // are refused, while "0" is allowed.
    if (text.empty() || text.size() > 6 || (text.size() > 1 && text[0] == '0') ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    auto value = static_cast<uint32_t>(std::stoul(text));
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

struct Refusal
{
    ShowsFileError error;
};

[[noreturn]] void refuse(int line, std::string reason)
{
    throw Refusal{{line, std::move(reason)}};
}

Catalogue parseLines(const std::string& text)
{
    if (text.size() > maxShowsFileSize)
        refuse(0, "the file is larger than 1 MiB");

    Catalogue shows;
    std::set<std::string> showNames, bankNames, presetNames;
    std::set<uint32_t> showUniverses;
    int presetLine = 0; // the last preset's line, while it may still take values
    // A preset of a bank with channels needs its values before the next entry.
    auto presetComplete = [&]
    {
        if (presetLine == 0)
            return;
        auto& bank = shows.back().banks.back();
        // Off is exempt and may go without values. For any other preset in a bank patched to 3
        // channels, a following entry that comes before a values line is refused here.
        if (!bank.channels.empty() && bank.presets.back() != offPreset &&
            bank.values.back().empty())
            refuse(presetLine, "preset \"" + bank.presets.back() + "\" has no values for the " +
                                   std::to_string(bank.channels.size()) + " channels of its bank");
        presetLine = 0;
    };

    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        // Strips a trailing carriage return so that CRLF files parse like LF ones.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The whole raw line, comments included, must be valid UTF-8.
        auto decoded = decodeUtf8(line);
        if (!decoded)
            refuse(number, "the text is not UTF-8");
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;

        // The keyword runs to the first space or tab; the trimmed rest is the name or the
        // arguments.
        auto space = line.find_first_of(" \t");
        auto keyword = line.substr(0, space);
        auto name = space == std::string::npos ? std::string() : trim(line.substr(space));

        if (keyword == "universe")
        {
            // universe attaches to the latest bank and must come before its presets, so that the
            // channel count is known when a preset's values are checked.
            if (shows.empty() || shows.back().banks.empty())
                refuse(number, "a universe before any bank");
            auto& bank = shows.back().banks.back();
            if (!bank.channels.empty())
                refuse(number, "a second universe line for bank \"" + bank.name + "\"");
            if (!bank.presets.empty())
                refuse(number, "the universe line must come before the bank's presets");
            auto w = words(name);
            if (w.size() < 3 || w[1] != "channels")
                refuse(number, "write \"universe NUMBER channels FIRST-LAST ...\"");
            auto universe = numberIn(w[0], 0, maxUniverse);
            if (!universe)
                refuse(number,
                       "the universe must be a number from 0 to " + std::to_string(maxUniverse));
            std::set<uint16_t> seen;
            for (size_t i = 2; i < w.size(); ++i)
            {
                auto dash = w[i].find('-');
                // Each word is one channel or a range. "1-4 9" gives 1, 2, 3, 4 and 9 in that
                // order, which is the order a values line follows; "4-1", "0" and "1-513" are
                // refused.
                auto first = numberIn(w[i].substr(0, dash), 1, 512);
                auto last =
                    dash == std::string::npos ? first : numberIn(w[i].substr(dash + 1), 1, 512);
                if (!first || !last || *last < *first)
                    refuse(number, "\"" + w[i] + "\" is no channel from 1 to 512 or range of them");
                for (auto c = *first; c <= *last; ++c)
                {
                    if (!seen.insert(static_cast<uint16_t>(c)).second)
                        refuse(number, "channel " + std::to_string(c) + " is named twice");
                    bank.channels.push_back(static_cast<uint16_t>(c));
                }
            }
            bank.universe = *universe;
            // Counts distinct universes per show, so several banks on one universe count once.
            showUniverses.insert(*universe);
            if (showUniverses.size() > maxUniversesPerShow)
                refuse(number, "a show may drive at most " + std::to_string(maxUniversesPerShow) +
                                   " universes");
            continue;
        }
        // A values line clears presetLine, so a second values line for the same preset is refused
        // as not following a preset.
        if (keyword == "values")
        {
            if (presetLine == 0)
                refuse(number, "values must follow the preset they belong to");
            auto& bank = shows.back().banks.back();
            if (bank.channels.empty())
                refuse(number, "values for bank \"" + bank.name + "\", which drives no channels");
            auto w = words(name);
            // Exactly one value per channel: a bank on channels 1-3 needs three numbers.
            if (w.size() != bank.channels.size())
                refuse(number, std::to_string(w.size()) + " values for " +
                                   std::to_string(bank.channels.size()) + " channels");
            auto& values = bank.values.back();
            for (auto& v : w)
            {
                auto value = numberIn(v, 0, 255);
                if (!value)
                    refuse(number, "\"" + v + "\" is no value from 0 to 255");
                values.push_back(static_cast<uint8_t>(*value));
            }
            presetLine = 0;
            continue;
        }

        if (keyword != "show" && keyword != "bank" && keyword != "preset")
            refuse(number, "unknown keyword \"" + keyword + "\"");
        if (name.empty())
            refuse(number, keyword + " without a name");
        // The whole line decoded already, and the name is cut at ASCII blanks, so decoding it
        // cannot fail here.
        if (hasControlCharacters(*decodeUtf8(name)))
            refuse(number, "the name holds a tab or other control character");
        // Runs before the new entry is added, so it checks the previous preset while shows.back()
        // and banks.back() still refer to it.
        presetComplete();

        if (keyword == "show")
        {
            if (!showNames.insert(name).second)
                refuse(number, "a second show named \"" + name + "\"");
            // A new show clears bank names and universes, and a new bank clears preset names, so
            // names need only be unique within their parent.
            shows.push_back({name, {}});
            bankNames.clear();
            showUniverses.clear();
        }
        else if (keyword == "bank")
        {
            if (shows.empty())
                refuse(number, "a bank before any show");
            if (!bankNames.insert(name).second)
                refuse(number, "a second bank named \"" + name + "\" in this show");
            shows.back().banks.push_back({name, {}});
            presetNames.clear();
        }
        else
        {
            if (shows.empty() || shows.back().banks.empty())
                refuse(number, "a preset before any bank");
            if (!presetNames.insert(name).second)
                refuse(number, "a second preset named \"" + name + "\" in this bank");
            auto& bank = shows.back().banks.back();
            bank.presets.push_back(name);
            // Every preset gets an empty values entry so that values stays as long as presets,
            // whether or not a values line follows.
            bank.values.emplace_back();
            presetLine = number;
        }
    }
    if (!shows.empty())
        presetComplete();
    if (shows.empty())
        refuse(0, "the file names no show");
    return shows;
}
} // namespace

std::string ShowsFileError::describe() const
{
    return line > 0 ? "line " + std::to_string(line) + ": " + reason : reason;
}

std::optional<Catalogue> parseShows(const std::string& fileText, ShowsFileError* error)
{
    std::string text = fileText;
    // Strips a UTF-8 byte-order mark; a text shorter than three bytes simply does not match.
    if (text.compare(0, 3, "\xef\xbb\xbf") == 0)
        text.erase(0, 3);
    try
    {
        return parseLines(text);
    }
    catch (const Refusal& refusal)
    {
        if (error != nullptr)
            *error = refusal.error;
        return std::nullopt;
    }
}

std::string supportFolder()
{
    auto env = [](const char* name) -> std::string
    {
        const char* value = std::getenv(name);
        return value != nullptr ? value : "";
    };

    auto home = env("VELMORA_HOME");
    if (!home.empty())
        return home;

#if defined(__APPLE__)
    return "/Library/Application Support/Kestrova/Velmora";
#else
    auto base = env("XDG_DATA_HOME");
    // An empty or relative XDG_DATA_HOME is ignored in favour of the home folder's .local/share.
    // The password database supplies the home folder when HOME is unset.
    if (base.empty() || base[0] != '/')
    {
        auto userHome = env("HOME");
#if !defined(_WIN32)
        if (userHome.empty())
            if (auto* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
                userHome = pw->pw_dir;
#endif
        base = userHome + "/.local/share";
    }
    return base + "/Kestrova/Velmora";
#endif
}

CatalogueReading readCatalogue()
{
    auto path = supportFolder() + "/" + showsFileName;
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened, for whatever reason, counts as absent: the demo, with no
    // message.
    if (!file)
        return {demoCatalogue(), {}}; // no file: the demo is what was asked for

    auto refused = [&](const std::string& why) -> CatalogueReading
    {
        return {demoCatalogue(),
                std::string(showsFileName) + ", " + why + ". The demo rig is in use."};
    };

    std::string text;
    char chunk[4096];
    // Reads in 4 KiB chunks and stops once past 1 MiB plus three bytes for a byte-order mark, so
    // an oversized file is never read whole. The final short read is kept through gcount.
    while (file.read(chunk, sizeof(chunk)) || file.gcount() > 0)
    {
        text.append(chunk, static_cast<size_t>(file.gcount()));
        if (text.size() > maxShowsFileSize + 3)
            return refused("the file is larger than 1 MiB");
    }
    // Only bad() signals a read error; the eof and fail bits that the last short read sets are
    // expected.
    if (file.bad())
        return refused("the file cannot be read");

    ShowsFileError error;
    auto shows = parseShows(text, &error);
    if (!shows)
        return refused(error.describe());
    return {std::move(*shows), {}};
}

} // namespace lightsim
