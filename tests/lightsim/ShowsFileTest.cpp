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
    std::string text;
    for (auto& show : shows)
    {
        text += "show " + show.name + "\n";
        for (auto& bank : show.banks)
        {
            text += "  bank " + bank.name + "\n";
            for (auto& preset : bank.presets)
                text += "    preset " + preset + "\n";
        }
    }
    return text;
}

bool sameCatalogue(const Catalogue& a, const Catalogue& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t s = 0; s < a.size(); ++s)
    {
        if (a[s].name != b[s].name || a[s].banks.size() != b[s].banks.size())
            return false;
        for (size_t k = 0; k < a[s].banks.size(); ++k)
            if (a[s].banks[k].name != b[s].banks[k].name ||
                a[s].banks[k].presets != b[s].banks[k].presets)
                return false;
    }
    return true;
}

int lineCount(const std::string& text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// What every accepted catalogue must be: names present, trimmed, free of
// control bytes and unique where they must be, and written back the same.
::testing::AssertionResult consistent(const Catalogue& shows)
{
    if (shows.empty())
        return ::testing::AssertionFailure() << "no show";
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
        }
    }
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
        if (c.line > 0)
            EXPECT_EQ(error.describe().rfind("line " + std::to_string(c.line) + ": ", 0), 0u);
    }
}

TEST(ShowsFileTest, TakesAnyTextThatIsNoControlCharacter)
{
    // The edges of each encoding length, and characters just past C1.
    auto shows = parseShows("\xef\xbb\xbfshow Caf\xc3\xa9 \xe2\x98\x80\r\n"
                            "  bank \xc2\xa0No-break\xc2\xa0\n"
                            "    preset \xf0\x9d\x84\x9e\n"
                            "    preset \xf4\x8f\xbf\xbf\n"
                            "    preset \xee\x80\x80\xef\xbf\xbd\n");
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
    std::mt19937 random(20261213);
    auto below = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % n); };
    const std::string valid = "# tour\nshow Default Show\n  bank Front Wash\n    preset Warm "
                              "White\n    preset Off\n\nshow Acoustic\r\n  bank Spot\n    "
                              "preset On\n  bank Floor\n    preset Glow \xe2\x98\x80\n";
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
        switch (i % 5)
        {
        case 0: // a valid file, damaged a few times
            text = valid;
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
            if (i % 500 == 4)
                text = "show " + std::string(below(1100000), 'x') + "\n";
            else
                for (int k = 0, n = (int)below(300); k < n; ++k)
                    text += pieces[below(3)] + std::string(1 + below(3), 'N') + "\n";
            break;
        }

        ShowsFileError error;
        auto shows = parseShows(text, &error);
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
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took.count(), 30.0);
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
    RecordProperty("cases", cases);
    std::cout << cases << " shows files: " << accepted << " taken, " << refused << " refused, in "
              << took.count() << " s\n";
}

} // namespace
