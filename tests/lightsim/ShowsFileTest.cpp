// The shows file's reader on its own: what it takes, what it refuses and where
// it says the fault is, and a bounded fuzz run over many kinds of damage.

#include "lightsim/ShowCatalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>

namespace
{
using lightsim::Catalogue;
using lightsim::parseShows;
using lightsim::ShowsFileError;

// The catalogue written back as a shows file: reading it again must give the same.
std::string written(const Catalogue& shows)
{
    // Writes each bank's channels one by one rather than as ranges, giving "universe 1 channels 1
    // 2 3" for a bank on universe 1 with channels 1 to 3. The universe line appears only when the
    // bank has channels, and a values line only when a preset has values. Values are looked up by
    // preset position, so the two lists must run in parallel.
    std::string text;
    for (auto& show : shows)
    {
        text += "show " + show.name + "\n";
        for (auto& bank : show.banks)
        {
            text += "  bank " + bank.name + "\n";
            if (!bank.channels.empty())
            {
                text += "    universe " + std::to_string(bank.universe) + " channels";
                for (auto c : bank.channels)
                    text += " " + std::to_string(c);
                text += "\n";
            }
            for (size_t p = 0; p < bank.presets.size(); ++p)
            {
                text += "    preset " + bank.presets[p] + "\n";
                if (!bank.values[p].empty())
                {
                    text += "      values";
                    for (auto v : bank.values[p])
                        text += " " + std::to_string(v);
                    text += "\n";
                }
            }
        }
    }
    return text;
}

bool sameCatalogue(const Catalogue& a, const Catalogue& b)
{
    // Order counts: shows, banks and presets are compared position by position, so a reader that
    // reordered them would fail.
    if (a.size() != b.size())
        return false;
    for (size_t s = 0; s < a.size(); ++s)
    {
        if (a[s].name != b[s].name || a[s].banks.size() != b[s].banks.size())
            return false;
        for (size_t k = 0; k < a[s].banks.size(); ++k)
        {
            auto &x = a[s].banks[k], &y = b[s].banks[k];
            if (x.name != y.name || x.presets != y.presets || x.universe != y.universe ||
                x.channels != y.channels || x.values != y.values)
                return false;
        }
    }
    return true;
}

int lineCount(const std::string& text)
{
    // One more than the number of newlines, so "" counts as 1 line and "a\n" as 2; this is the
    // highest line a refusal may name.
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// What every accepted catalogue must be: names present, trimmed, free of
// control bytes and unique where they must be, and written back the same.
::testing::AssertionResult consistent(const Catalogue& shows)
{
    if (shows.empty())
        return ::testing::AssertionFailure() << "no show";
    // Checks byte by byte. Bytes below 0x20 and 0x7f fail, while every byte of a multi-byte UTF-8
    // sequence is 0x80 or above and passes, so only ASCII controls are caught here.
    auto goodName = [](const std::string& name)
    {
        return !name.empty() && name.front() != ' ' && name.back() != ' ' &&
               std::none_of(name.begin(), name.end(),
                            [](char c)
                            { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    };
    std::set<std::string> showNames;
    for (auto& show : shows)
    {
        // Show names must be unique across the file, bank names within their show and preset names
        // within their bank; insert's .second reports a repeat.
        if (!goodName(show.name) || !showNames.insert(show.name).second)
            return ::testing::AssertionFailure() << "show name " << show.name;
        std::set<std::string> bankNames;
        for (auto& bank : show.banks)
        {
            if (!goodName(bank.name) || !bankNames.insert(bank.name).second)
                return ::testing::AssertionFailure() << "bank name " << bank.name;
            std::set<std::string> presetNames;
            for (auto& preset : bank.presets)
                if (!goodName(preset) || !presetNames.insert(preset).second)
                    return ::testing::AssertionFailure() << "preset name " << preset;
            // Every preset has a channel's worth of values, but "Off" may have none.
            std::set<uint16_t> channels(bank.channels.begin(), bank.channels.end());
            // The set is ordered, so its first and last elements are the lowest and highest
            // channels. A set smaller than the vector means a channel was named twice.
            if (bank.values.size() != bank.presets.size() ||
                channels.size() != bank.channels.size() || bank.universe > lightsim::maxUniverse ||
                (!channels.empty() && (*channels.begin() < 1 || *channels.rbegin() > 512)))
                return ::testing::AssertionFailure() << "patch of " << bank.name;
            // With channels 1 to 3 a preset needs three values. A preset named "Off" with none
            // passes, but any other preset with none fails.
            for (size_t p = 0; p < bank.presets.size(); ++p)
                if (bank.values[p].size() != bank.channels.size() &&
                    !(bank.values[p].empty() && bank.presets[p] == "Off"))
                    return ::testing::AssertionFailure() << "values of " << bank.presets[p];
        }
    }
    // Writing the catalogue back and reading it again must give the same catalogue, field for
    // field.
    auto again = parseShows(written(shows));
    if (!again || !sameCatalogue(*again, shows))
        return ::testing::AssertionFailure() << "does not read back the same";
    return ::testing::AssertionSuccess();
}

TEST(ShowsFileTest, RefusedFilesNameTheLineThatIsWrong)
{
    const std::string head = "show A\nbank B\n";
    struct Case
    {
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"", 0, "no show"},
        {"# nothing but a comment\n", 0, "no show"},
        {"bank Stage\npreset Blue\n", 1, "bank before any show"},
        {"show A\npreset Blue\n", 2, "preset before any bank"},
        {"show A\nbank B\nshow A\n", 3, "second show"},
        {head + "bank B\n", 3, "second bank"},
        {head + "preset C\n\n# note\npreset C\n", 6, "second preset"},
        {"show A\nlamp B\n", 2, "unknown keyword"},
        {"show\n", 1, "without a name"},
        {"show A\tB\n", 1, "control character"},
        {"show A\x01\n", 1, "control character"},
        {"show A\x7f\n", 1, "control character"},
        {head + "preset \xc2\x85next line\n", 3, "control character"}, // U+0085
        {head + "preset \xc2\x9f\n", 3, "control character"},          // U+009F
        {head + "preset x\xc2\x80\n", 3, "control character"},         // U+0080
        {head + "preset A\xff\xfe\n", 3, "not UTF-8"},
        {head + "preset \xc0\xaf\n", 3, "not UTF-8"},             // overlong "/"
        {head + "preset \xe0\x80\xaf\n", 3, "not UTF-8"},         // overlong, three bytes
        {head + "preset \xf0\x80\x80\xaf\n", 3, "not UTF-8"},     // overlong, four bytes
        {head + "preset \xed\xa0\x80\n", 3, "not UTF-8"},         // surrogate D800
        {head + "preset \xed\xbf\xbf\n", 3, "not UTF-8"},         // surrogate DFFF
        {head + "preset \xf4\x90\x80\x80\n", 3, "not UTF-8"},     // U+110000
        {head + "preset \xf8\x88\x80\x80\x80\n", 3, "not UTF-8"}, // five bytes
        {head + "preset \xe2\x82\n", 3, "not UTF-8"},             // cut short
        {head + "# \xff in a comment\n", 3, "not UTF-8"},
        {std::string(1 << 20, '#') + "\nshow A\n", 0, "larger than 1 MiB"},
    };
    for (auto& c : cases)
    {
        ShowsFileError error;
        EXPECT_FALSE(parseShows(c.text, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text.substr(0, 80);
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
        // rfind at position 0 is a prefix test: describe must begin with "line N: " whenever a
        // line is named.
        if (c.line > 0)
            EXPECT_EQ(error.describe().rfind("line " + std::to_string(c.line) + ": ", 0), 0u);
    }
}

TEST(ShowsFileTest, BanksNameTheirUniverseAndChannelsAndPresetsTheirValues)
{
    // Ranges expand to every channel in them, so "1-3" gives 1, 2, 3 and "10 12-13 512" gives 10,
    // 12, 13, 512. Universe 0 and channel 512 are both accepted. A bank with no universe line
    // drives no channels, and its presets carry no values.
    auto shows = parseShows("show Club\n"
                            "  bank Front Wash\n"
                            "    universe 1 channels 1-3\n"
                            "    preset Warm White\n"
                            "      values 255 180 90\n"
                            "    preset Off\n"
                            "  bank Spots\n"
                            "    universe 0 channels 10 12-13 512\n"
                            "    preset Left\n"
                            "      values 0 1 2 3\n"
                            "    preset Off\n"
                            "      values 0 0 0 0\n"
                            "  bank House\n"
                            "    preset On\n");
    ASSERT_TRUE(shows) << "";
    auto& banks = (*shows)[0].banks;
    ASSERT_EQ(banks.size(), 3u);
    EXPECT_EQ(banks[0].universe, 1u);
    EXPECT_EQ(banks[0].channels, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(banks[0].valuesOf("Warm White"), (std::vector<uint8_t>{255, 180, 90}));
    EXPECT_TRUE(banks[0].valuesOf("Off").empty());
    EXPECT_EQ(banks[1].universe, 0u);
    EXPECT_EQ(banks[1].channels, (std::vector<uint16_t>{10, 12, 13, 512}));
    EXPECT_EQ(banks[1].valuesOf("Left"), (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_TRUE(banks[2].channels.empty());
    EXPECT_TRUE(banks[2].valuesOf("On").empty());
    EXPECT_TRUE(consistent(*shows));

    const std::string bank = "show A\nbank B\n";
    struct Case
    {
        std::string text;
        int line;
        const char* reason;
    } refused[] = {
        {"show A\nuniverse 1 channels 1\n", 2, "universe before any bank"},
        {bank + "universe 1 channels 1\nuniverse 2 channels 2\n", 4, "second universe"},
        {bank + "preset On\nuniverse 1 channels 1\n", 4, "before the bank's presets"},
        {bank + "universe 1\n", 3, "universe NUMBER channels"},
        {bank + "universe 1 channel 1\n", 3, "universe NUMBER channels"},
        {bank + "universe 65536 channels 1\n", 3, "from 0 to 65535"},
        {bank + "universe -1 channels 1\n", 3, "from 0 to 65535"},
        {bank + "universe 01 channels 1\n", 3, "from 0 to 65535"},
        {bank + "universe 1 channels 0\n", 3, "\"0\" is no channel"},
        {bank + "universe 1 channels 513\n", 3, "\"513\" is no channel"},
        {bank + "universe 1 channels 3-1\n", 3, "\"3-1\" is no channel"},
        {bank + "universe 1 channels 1-\n", 3, "\"1-\" is no channel"},
        {bank + "universe 1 channels 1-3 2\n", 3, "channel 2 is named twice"},
        {bank + "universe 1 channels 1\npreset On\npreset Dim\n  values 9\n", 4, "no values"},
        {bank + "universe 1 channels 1\npreset On\n", 4, "no values"},
        {bank + "universe 1 channels 1-2\npreset On\nvalues 1\n", 5, "1 values for 2 channels"},
        {bank + "universe 1 channels 1-2\npreset On\nvalues 1 2 3\n", 5, "3 values for 2"},
        {bank + "universe 1 channels 1\npreset On\nvalues 256\n", 5, "\"256\" is no value"},
        {bank + "universe 1 channels 1\npreset On\nvalues x\n", 5, "\"x\" is no value"},
        {bank + "universe 1 channels 1\npreset On\nvalues 1\nvalues 1\n", 6, "must follow"},
        {bank + "preset On\nvalues 1\n", 4, "drives no channels"},
        {bank + "values 1\n", 3, "must follow"},
    };
    for (auto& c : refused)
    {
        ShowsFileError error;
        EXPECT_FALSE(parseShows(c.text, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.text << error.reason;
    }

    // No show may drive more universes than the output keeps.
    std::string many = "show A\n";
    for (size_t u = 0; u <= lightsim::maxUniversesPerShow; ++u)
        many += "bank B" + std::to_string(u) + "\nuniverse " + std::to_string(u) + " channels 1\n";
    ShowsFileError error;
    EXPECT_FALSE(parseShows(many, &error));
    EXPECT_EQ(error.line, 2 + 2 * (int)lightsim::maxUniversesPerShow + 1);
}

TEST(ShowsFileTest, TakesAnyTextThatIsNoControlCharacter)
{
    // The edges of each encoding length, and characters just past C1.
    auto shows = parseShows("\xef\xbb\xbfshow Caf\xc3\xa9 \xe2\x98\x80\r\n"
                            "  bank \xc2\xa0No-break\xc2\xa0\n"
                            "    preset \xf0\x9d\x84\x9e\n"
                            "    preset \xf4\x8f\xbf\xbf\n"
                            "    preset \xee\x80\x80\xef\xbf\xbd\n");
    // The expected show name leaves out the mark before "show" and the carriage return before the
    // newline. The bank name begins and ends with bytes above 0x7f, which consistent's space check
    // does not treat as spaces.
    ASSERT_TRUE(shows);
    ASSERT_EQ(shows->size(), 1u);
    EXPECT_EQ((*shows)[0].name, "Caf\xc3\xa9 \xe2\x98\x80");
    ASSERT_EQ((*shows)[0].banks.size(), 1u);
    EXPECT_EQ((*shows)[0].banks[0].presets.size(), 3u);
    EXPECT_TRUE(consistent(*shows));
}

// Bounded, fixed-seed: damaged files, random text and bytes, huge lines, many
// and repeated names. Each is either taken as a consistent catalogue or refused
// with a line inside the file; none may crash or hang.
TEST(ShowsFileTest, FuzzedFilesAreTakenWholeOrRefusedWithALine)
{
    // below(n) gives a value from 0 to n − 1, and 0 for n = 0, so picking from an empty text never
    // divides by zero. The fixed seed makes every run produce the same 20000 texts, so a failing
    // case number can be replayed.
    std::mt19937 random(20261213);
    auto below = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % n); };
    // The base for damage, with comments, a blank line, a CRLF line end, banks with and without
    // universes, and an "Off" without values.
    const std::string valid = "# tour\nshow Default Show\n  bank Front Wash\n    preset Warm "
                              "White\n    preset Off\n\nshow Acoustic\r\n  bank Spot\n    "
                              "preset On\n  bank Floor\n    preset Glow \xe2\x98\x80\n"
                              "  bank Wash\n    universe 1 channels 1-3 7\n    preset Warm\n"
                              "      values 255 180 90 0\n    preset Off\n  bank Strobe\n"
                              "    universe 2 channels 512\n    preset Fast\n      values 9\n";
    // Keywords, line ends, spaces, a tab, a comment sign, names, a NUL byte, an unknown keyword
    // and sequences of the kinds the first test accepts or refuses, inserted or strung together to
    // build texts.
    const std::vector<std::string> pieces = {"show ",
                                             "bank ",
                                             "preset ",
                                             "Off",
                                             "\n",
                                             "\r\n",
                                             " ",
                                             "\t",
                                             "#",
                                             "A",
                                             "\xc3\xa9",
                                             "\xe2\x98\x80",
                                             "\xf0\x9f\x92\xa1",
                                             "\xc2\x85",
                                             "\xed\xa0\x80",
                                             "\xc0\xaf",
                                             "\xff",
                                             std::string(1, '\0'),
                                             "\xef\xbb\xbf",
                                             "lamp "};

    const int cases = 20000;
    int accepted = 0, refused = 0;
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < cases; ++i)
    {
        std::string text;
        // The cases rotate through five kinds by i % 5, 4000 of each.
        switch (i % 5)
        {
        case 0: // a valid file, damaged a few times
            text = valid;
            // One to four damages: overwrite a byte, insert a piece, erase up to 11 bytes, or copy
            // a slice of up to 39 bytes elsewhere. at may equal the size, which allows inserting
            // at the end but skips overwriting there.
            for (int k = 0, n = 1 + (int)below(4); k < n; ++k)
            {
                auto at = below(text.size() + 1);
                switch (below(4))
                {
                case 0:
                    if (at < text.size())
                        text[at] = (char)random();
                    break;
                case 1:
                    text.insert(at, pieces[below(pieces.size())]);
                    break;
                case 2:
                    text.erase(at, below(12));
                    break;
                default:
                    text.insert(at, text.substr(below(text.size()), below(40)));
                    break;
                }
            }
            break;
        case 1: // pieces of the language
            for (int k = 0, n = (int)below(60); k < n; ++k)
                text += pieces[below(pieces.size())];
            break;
        case 2: // random code points, valid or not
            for (int k = 0, n = (int)below(80); k < n; ++k)
            {
                // Code points up to 0x11000F are encoded with the plain UTF-8 bit layout, with no
                // check for surrogates or values past 0x10FFFF, so some texts are valid and some
                // are not. One step in eight starts a new show line.
                auto c = (uint32_t)below(0x110010);
                if (c < 0x80)
                    text += (char)c;
                else if (c < 0x800)
                    text += {(char)(0xc0 | c >> 6), (char)(0x80 | (c & 0x3f))};
                else if (c < 0x10000)
                    text += {(char)(0xe0 | c >> 12), (char)(0x80 | (c >> 6 & 0x3f)),
                             (char)(0x80 | (c & 0x3f))};
                else
                    text += {(char)(0xf0 | (c >> 18 & 0x7)), (char)(0x80 | (c >> 12 & 0x3f)),
                             (char)(0x80 | (c >> 6 & 0x3f)), (char)(0x80 | (c & 0x3f))};
                if (below(8) == 0)
                    text += "\nshow ";
            }
            break;
        case 3: // random bytes
            for (int k = 0, n = (int)below(200); k < n; ++k)
                text += (char)random();
            break;
        default: // many, long and repeated names
            // i % 500 == 4 holds only when i % 5 == 4, so 40 cases get a single show line of up to
            // 1,099,999 bytes, either side of the 1 MiB limit. The rest string up to 299 show,
            // bank or preset lines with one to three 'N's, so names repeat often.
            if (i % 500 == 4)
                text = "show " + std::string(below(1100000), 'x') + "\n";
            else
                for (int k = 0, n = (int)below(300); k < n; ++k)
                    text += pieces[below(3)] + std::string(1 + below(3), 'N') + "\n";
            break;
        }

        ShowsFileError error;
        auto shows = parseShows(text, &error);
        // An accepted text must pass every consistency rule, round trip included. A refused one
        // must give a reason and a line from 0 to the text's line count. ASSERT ends the test at
        // the first case that breaks a rule.
        if (shows)
        {
            ++accepted;
            ASSERT_TRUE(consistent(*shows)) << "case " << i;
        }
        else
        {
            ++refused;
            ASSERT_FALSE(error.reason.empty()) << "case " << i;
            ASSERT_GE(error.line, 0) << "case " << i;
            ASSERT_LE(error.line, lineCount(text)) << "case " << i;
        }
    }
    // Both outcomes must exceed 100 to show that the generator reaches both, and the whole run
    // must stay under 30 s.
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took.count(), 30.0);
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
    RecordProperty("cases", cases);
    std::cout << cases << " shows files: " << accepted << " taken, " << refused << " refused, in "
              << took.count() << " s\n";
}

} // namespace
