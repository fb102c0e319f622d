/*
 * Shows what the running lighting controller reports: show name, tempo, each bank with its preset,
 * level and patched channel values, output status and any shows-file problem. It also gives
 * Previous and Next footswitch buttons. refresh polls whichever functions the controller table
 * provides and builds a RigView. Only when that view differs from the shown one does refresh hand
 * the banks to BankList, re-lay out and repaint. BankList sits in the viewport and paints one row
 * per bank, and resized stacks header, problem band, list, output strip and footer from top to
 * bottom.
 */
#include "engine/GlimraEditor.h"

namespace
{
namespace colours
{
const juce::Colour background(0xff121418);
const juce::Colour header(0xff1b1e24);
const juce::Colour row(0xff1f232a);
const juce::Colour rowLit(0xff262219);
const juce::Colour outline(0xff2c313a);
const juce::Colour text(0xffe8e6e1);
const juce::Colour secondary(0xff9aa0aa);
const juce::Colour dim(0xff5c626c);
const juce::Colour accent(0xffffb341);
const juce::Colour barBack(0xff0b0c0f);
const juce::Colour warning(0xffff6b5a);
const juce::Colour warningBack(0xff2a1716);
} // namespace colours

const int headerHeight = 68;

const int footerHeight = 68;
const int rowHeight = 62;
const int outputHeight = 26;
// Size of the channel and value buffers given to getBankChannels, and the most channels shown per
// bank.
const int maxChannelsShown = 512;
const juce::Colour connectedColour(0xff5fd38a);
const int problemHeight = 44;
// Caps how many banks refresh reads, whatever getNumBanks reports.
const int maxBanksShown = 256;

// "128", "97.5", "97.25": as a performer would write the tempo.
juce::String tempoText(float bpm)
{
    // !(bpm > 0) also catches NaN, which shows as "-".
    if (!(bpm > 0.0f))
        return "-";
    auto text = juce::String(bpm, 2);
    // Two decimals with trailing zeros and a bare point trimmed: 128.00 gives "128", 97.50 gives
    // "97.5".
    return text.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
}

// "U1 · ch 1-3, 7": the channels as the shows file names them.
juce::String patchText(uint32_t universe, const uint16_t* channels, int count)
{
    // Groups runs of consecutive channel numbers in the given order, so {1,2,3,7} gives "1-3, 7".
    // The +1 is done in int, so 65535 never runs on into 0.
    if (count <= 0)
        return {};
    juce::String ranges;
    for (int i = 0; i < count;)
    {
        int j = i;
        while (j + 1 < count && channels[j + 1] == channels[j] + 1)
            ++j;
        ranges << (ranges.isEmpty() ? "" : ", ") << (int)channels[i];
        if (j > i)
            ranges << "-" << (int)channels[j];
        i = j + 1;
    }
    return "U" + juce::String(universe) + juce::String::fromUTF8(" \xc2\xb7 ch ") + ranges;
}

juce::Font font(float height, bool bold = false)
{
    return juce::Font(height, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace

// The banks of the current show, one row each, inside the window's viewport.
class GlimraEditor::BankList : public juce::Component
{
public:
    // Copies the array and repaints; the caller resizes the list when the number of rows changes.
    void setBanks(const juce::Array<BankView>& newBanks)
    {
        banks = newBanks;
        repaint();
    }

    // One row's height is kept even with no banks, so the empty message has room; 3 banks give 3 ×
    // 62 + 8 = 194 px.
    int heightFor(int banksShown) const { return juce::jmax(1, banksShown) * rowHeight + 8; }

    void paint(juce::Graphics& g) override
    {
        if (banks.isEmpty())
        {
            g.setColour(colours::dim);
            g.setFont(font(15.0f));
            g.drawText("This show has no banks", getLocalBounds(), juce::Justification::centred);
            return;
        }
        for (int i = 0; i < banks.size(); ++i)
            paintRow(
                g, banks.getReference(i),
                juce::Rectangle<int>(0, 4 + i * rowHeight, getWidth(), rowHeight).reduced(12, 4));
    }

private:
    static void paintRow(juce::Graphics& g, const BankView& bank, juce::Rectangle<int> area)
    {
        // A bank counts as lit when its level is above 0, which picks the row fill, the text
        // colours and whether the bar is filled.
        bool lit = bank.level > 0.0f;
        g.setColour(lit ? colours::rowLit : colours::row);
        g.fillRoundedRectangle(area.toFloat(), 6.0f);
        g.setColour(colours::outline);
        g.drawRoundedRectangle(area.toFloat().reduced(0.5f), 6.0f, 1.0f);

        auto inner = area.reduced(12, 5);
        // The bottom 16 px line of patch text and values appears only when the bank has at least
        // one patched channel.
        if (bank.patch.isNotEmpty())
        {
            auto dmx = inner.removeFromBottom(16);
            g.setFont(
                juce::Font(juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain));
            g.setColour(colours::secondary);
            auto patchWidth = juce::jmin(dmx.getWidth() / 2, 150);
            g.drawText(bank.patch, dmx.removeFromLeft(patchWidth), juce::Justification::centredLeft,
                       true);
            juce::StringArray values;
            for (auto v : bank.values)
                values.add(juce::String(v).paddedLeft(' ', 3));
            g.setColour(lit ? colours::text : colours::dim);
            g.drawText(values.joinIntoString(" "), dmx, juce::Justification::centredLeft, true);
        }
        // The left 45% holds the bank name on top and the active preset below, with "Off" when
        // there is none.
        auto names = inner.removeFromLeft(juce::roundToInt(inner.getWidth() * 0.45f));
        g.setColour(colours::text);
        g.setFont(font(15.0f, true));
        g.drawFittedText(bank.name, names.removeFromTop(names.getHeight() / 2),
                         juce::Justification::centredLeft, 1);
        g.setFont(font(13.5f));
        g.setColour(bank.preset.isEmpty() ? colours::dim : colours::accent);
        g.drawFittedText(bank.preset.isEmpty() ? juce::String("Off") : bank.preset, names,
                         juce::Justification::centredLeft, 1);

        inner.removeFromLeft(10);
        auto percent = inner.removeFromRight(46);
        g.setColour(lit ? colours::text : colours::dim);
        g.setFont(font(13.5f));
        // Level 0.374 shows as "37%".
        g.drawText(juce::String(juce::roundToInt(bank.level * 100.0f)) + "%", percent,
                   juce::Justification::centredRight);

        auto bar = inner.withSizeKeepingCentre(inner.getWidth(), 12).toFloat();
        g.setColour(colours::barBack);
        g.fillRoundedRectangle(bar, 3.0f);
        if (lit)
        {
            // A lit bar is at least 3 px wide, so a very small level still shows.
            auto fill = bar.withWidth(juce::jmax(3.0f, bar.getWidth() * bank.level));
            g.setGradientFill(juce::ColourGradient(colours::accent.darker(0.5f), fill.getX(), 0.0f,
                                                   colours::accent, fill.getRight(), 0.0f, false));
            g.fillRoundedRectangle(fill, 3.0f);
        }
        g.setColour(colours::outline);
        g.drawRoundedRectangle(bar, 3.0f, 1.0f);
    }

    juce::Array<BankView> banks;
};

// api comes from the instance and may be null; then refresh does nothing and the buttons have no
// effect.
GlimraEditor::GlimraEditor(GlimraPluginInstance& instance)
    : AudioProcessorEditor(instance), api(instance.getControllerApi()),
      bankList(std::make_unique<BankList>())
{
    look.setColourScheme(juce::LookAndFeel_V4::getMidnightColourScheme());
    setLookAndFeel(&look);

    // false: the viewport does not take ownership of the list, which bankList owns.
    viewport.setViewedComponent(bankList.get(), false);
    viewport.setScrollBarsShown(true, false);
    addAndMakeVisible(viewport);

    for (auto* button : {&previousButton, &nextButton})
    {
        button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xff2a2f38));
        button->setColour(juce::TextButton::buttonOnColourId, colours::accent);
        button->setColour(juce::TextButton::textColourOffId, colours::text);
        button->setColour(juce::ComboBox::outlineColourId, colours::outline);
        addAndMakeVisible(button);
    }
    // Previous sends footswitch 1 and Next sends footswitch 0.
    previousButton.onClick = [this] { pressFootswitch(1); };
    nextButton.onClick = [this] { pressFootswitch(0); };

    setResizable(true, true);
    setResizeLimits(360, 260, 2000, 1400);
    setSize(480, 360);

    // Runs once before the timer starts, so the first paint already has the controller's data.
    refresh();
    startTimerHz(25);
}

GlimraEditor::~GlimraEditor()
{
    // The timer is stopped and the look-and-feel detached here, before the members, look among
    // them, are destroyed.
    stopTimer();
    setLookAndFeel(nullptr);
}

void GlimraEditor::pressFootswitch(int which)
{
    // Both the table and the single function may be absent.
    if (api != nullptr && api->pressFootswitch != nullptr)
        api->pressFootswitch(which);
}

void GlimraEditor::refresh()
{
    if (api == nullptr)
        return;

    // Every text is copied before the next call: the controller's buffers are
    // reused from one call to the next.
    RigView rig;
    if (api->getCurrentShow != nullptr)
        rig.show = textFromGlimra(api->getCurrentShow());
    if (api->getTempo != nullptr)
        rig.tempo = api->getTempo();
    // Banks are read only when both the count and name functions exist, with the count clamped to
    // 0..256.
    auto numBanks = api->getNumBanks != nullptr && api->getBankName != nullptr
                        ? juce::jlimit(0, maxBanksShown, (int)api->getNumBanks())
                        : 0;
    for (int i = 0; i < numBanks; ++i)
    {
        // The bank is asked for by the very bytes the controller named it with.
        auto* answer = api->getBankName(i);
        // The copy into std::string keeps the name valid across the following calls, which may
        // reuse the controller's buffer; a null name becomes empty.
        std::string name = answer != nullptr ? answer : "";
        BankView bank;
        bank.name = textFromGlimra(name.c_str());
        if (api->getActivePreset != nullptr)
            bank.preset = textFromGlimra(api->getActivePreset(name.c_str()));
        if (api->getBankLevel != nullptr)
        {
            auto level = api->getBankLevel(name.c_str());
            // NaN and infinite levels count as 0; others are clamped, so 1.3 shows as 100%.
            bank.level = std::isfinite(level) ? juce::jlimit(0.0f, 1.0f, level) : 0.0f;
        }
        if (api->getBankChannels != nullptr)
        {
            uint32_t universe = 0;
            std::vector<uint16_t> channels(maxChannelsShown);
            std::vector<uint8_t> values(maxChannelsShown);
            // The reported count is clamped to the buffer size before use: 600 reads only 512
            // entries, and a negative count reads none.
            auto count =
                juce::jlimit(0, maxChannelsShown,
                             (int)api->getBankChannels(name.c_str(), &universe, channels.data(),
                                                       values.data(), maxChannelsShown));
            bank.patch = patchText(universe, channels.data(), count);
            for (int c = 0; c < count; ++c)
                bank.values.add(values[(size_t)c]);
        }
        rig.banks.add(bank);
    }
    if (api->isOutputConnected != nullptr)
        rig.outputConnected = api->isOutputConnected() != 0;
    if (api->getOutputStatus != nullptr)
        rig.output = textFromGlimra(api->getOutputStatus());
    if (api->getShowsFileProblem != nullptr)
        rig.problem = textFromGlimra(api->getShowsFileProblem());

    // When the new view equals the shown one, nothing is laid out or repainted.
    if (rig == shown)
        return;
    // Layout depends only on the number of banks and on whether the problem band exists; other
    // changes need only repaints.
    bool rowsChanged =
        rig.banks.size() != shown.banks.size() || rig.problem.isEmpty() != shown.problem.isEmpty();
    shown = std::move(rig);
    bankList->setBanks(shown.banks);
    if (rowsChanged)
        resized();
    // The list repaints itself in setBanks, so only the header, problem band and output strip are
    // repainted here.
    repaint(getLocalBounds().removeFromTop(headerHeight));
    repaint(problemArea());
    repaint(outputArea());
}

juce::Rectangle<int> GlimraEditor::outputArea() const
{
    // Empty without an output status; otherwise a 26 px strip right above the footer.
    if (shown.output.isEmpty())
        return {};
    return getLocalBounds().withTrimmedBottom(footerHeight).removeFromBottom(outputHeight);
}

juce::Rectangle<int> GlimraEditor::problemArea() const
{
    // A 44 px band right under the header, present only while there is a problem text.
    if (shown.problem.isEmpty())
        return {};
    return getLocalBounds().withTrimmedTop(headerHeight).withHeight(problemHeight);
}

void GlimraEditor::paint(juce::Graphics& g)
{
    g.fillAll(colours::background);

    auto header = getLocalBounds().removeFromTop(headerHeight);
    g.setGradientFill(juce::ColourGradient(colours::header, 0.0f, 0.0f, colours::background, 0.0f,
                                           (float)headerHeight, false));
    g.fillRect(header);
    g.setColour(colours::outline);
    g.drawHorizontalLine(headerHeight - 1, 0.0f, (float)getWidth());

    // The left part holds the label and show name; the right 120 px hold the tempo, whose last 40
    // px carry "BPM".
    auto area = header.reduced(16, 10);
    auto tempoArea = area.removeFromRight(120);
    g.setColour(colours::accent);
    g.setFont(font(12.0f, true));
    g.drawText("GLIMRA  SHOW", area.removeFromTop(16), juce::Justification::centredLeft);
    g.setColour(colours::text);
    g.setFont(font(22.0f, true));
    g.drawFittedText(shown.show.isEmpty() ? juce::String("-") : shown.show, area,
                     juce::Justification::centredLeft, 1);

    g.setColour(colours::accent);
    g.setFont(font(12.0f, true));
    g.drawText("TEMPO", tempoArea.removeFromTop(16), juce::Justification::centredRight);
    g.setColour(colours::text);
    g.setFont(font(22.0f, true));
    auto bpm = tempoArea.removeFromRight(40);
    g.drawText(tempoText(shown.tempo), tempoArea, juce::Justification::centredRight);
    g.setColour(colours::secondary);
    g.setFont(font(13.0f));
    g.drawText("BPM", bpm.withTrimmedTop(6), juce::Justification::centredRight);

    if (auto band = problemArea(); !band.isEmpty())
    {
        g.setColour(colours::warningBack);
        g.fillRect(band);
        g.setColour(colours::warning);
        g.fillRect(band.removeFromLeft(4));
        g.setFont(font(13.0f));
        // The problem text may take up to two lines in the band.
        g.drawFittedText(shown.problem, band.reduced(10, 4), juce::Justification::centredLeft, 2);
    }

    if (auto strip = outputArea(); !strip.isEmpty())
    {
        g.setColour(colours::header);
        g.fillRect(strip);
        g.setColour(colours::outline);
        g.drawHorizontalLine(strip.getY(), 0.0f, (float)getWidth());
        auto text = strip.reduced(14, 0);
        auto lamp = text.removeFromLeft(10).withSizeKeepingCentre(8, 8).toFloat();
        // The lamp, and the text beside it, turn to the warning colour while the output is not
        // connected.
        g.setColour(shown.outputConnected ? connectedColour : colours::warning);
        g.fillEllipse(lamp);
        text.removeFromLeft(8);
        g.setColour(shown.outputConnected ? colours::secondary : colours::warning);
        g.setFont(font(12.5f));
        g.drawFittedText(shown.output, text, juce::Justification::centredLeft, 1);
    }

    auto footer = getLocalBounds().removeFromBottom(footerHeight);
    g.setColour(colours::header);
    g.fillRect(footer);
    g.setColour(colours::outline);
    g.drawHorizontalLine(footer.getY(), 0.0f, (float)getWidth());
    g.setColour(colours::dim);
    g.setFont(font(11.0f, true));
    // The label fills the footer's top 18 px; resized places the buttons below it.
    g.drawText("FOOTSWITCH", footer.withHeight(18), juce::Justification::centred);
}

void GlimraEditor::resized()
{
    auto area = getLocalBounds();
    area.removeFromTop(headerHeight);
    // A missing problem band has height 0, so this takes nothing away.
    area.removeFromTop(problemArea().getHeight());
    // Wide enough margins that the resize corner never lies over "Next".
    auto footer = area.removeFromBottom(footerHeight).reduced(22, 0).withTrimmedTop(18);
    // The output strip comes out of the space left for the list, just above the footer.
    area.removeFromBottom(outputArea().getHeight());
    // This leaves 12 px under the buttons.
    footer.removeFromBottom(12);

    // Two equal buttons with a 12 px gap: a 480 px window gives a 436 px footer and buttons 212 px
    // wide.
    auto half = (footer.getWidth() - 12) / 2;
    previousButton.setBounds(footer.removeFromLeft(half));
    nextButton.setBounds(footer.removeFromRight(half));

    viewport.setBounds(area.reduced(0, 4));
    auto listHeight = bankList->heightFor(shown.banks.size());
    // When the rows overflow, the list narrows by the scrollbar's thickness so no row lies under
    // it. It is at least as tall as the viewport, so the empty message centres in the visible
    // area.
    auto needsScrolling = listHeight > viewport.getHeight();
    bankList->setSize(viewport.getWidth() - (needsScrolling ? viewport.getScrollBarThickness() : 0),
                      juce::jmax(listHeight, viewport.getHeight()));
}
