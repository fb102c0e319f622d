/*
 * The panel above the show timeline, with a summary of the show, a memo and a clock. setSet and
 * clear choose the show. The summary reads the song count, total length and estimated finish from
 * the SetTimeline, and a 500 ms timer rebuilds it, which also refreshes the clock. The clock uses
 * an injected time-of-day source when one is set, otherwise local time. applyFonts caches the font
 * heights that resized uses for the layout, so it must run before resized.
 */
#include "show/SetMemoPanel.h"

#include "data/SetModel.h"
#include "look/ColourScheme.h"
#include "platform/AppGlobals.h"
#include "show/SetTimeline.h"

namespace
{
juce::Font boldSans(double size)
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), (float)size, juce::Font::bold);
}
} // namespace

SetMemoPanel::SetMemoPanel(SetTimeline* timeline)
    : ColouredBox("ColouredBox", juce::Colour(glimraBlueColour).withBrightness(0.28f)),
      setTimeline(timeline)
{
    summaryLbl = std::make_unique<juce::Label>();
    memoLbl = std::make_unique<juce::Label>();
    clockLbl = std::make_unique<juce::Label>();
    summaryLbl->setJustificationType(juce::Justification::topLeft);
    memoLbl->setJustificationType(juce::Justification::centred);
    memoLbl->setMinimumHorizontalScale(0.75f);
    clockLbl->setJustificationType(juce::Justification::topRight);
    for (auto* label : {summaryLbl.get(), memoLbl.get(), clockLbl.get()})
    {
        label->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*label);
    }
    applyFonts();
    // Each tick rebuilds the summary from the timeline, so changes to the show appear within half
    // a second.
    startTimer(500);
}

SetMemoPanel::~SetMemoPanel()
{
    stopTimer();
}

void SetMemoPanel::applyFonts()
{
    summaryLbl->setFont(boldSans(largeFontSz));
    summaryLbl->setColour(juce::Label::textColourId, juce::Colour(glimraOraColour));
    memoLbl->setFont(boldSans(memoFontSz));
    memoLbl->setColour(juce::Label::textColourId, juce::Colour(textColour));
    clockLbl->setFont(boldSans(clockFontSz));
    clockLbl->setColour(juce::Label::textColourId, juce::Colour(glimraOraColour));
    largeFontHeight = (int)boldSans(largeFontSz).getHeight();
    clockFontHeight = (int)boldSans(clockFontSz).getHeight();
}

void SetMemoPanel::lookAndFeelChanged()
{
    // The colour scheme may have changed, so the background, fonts, layout and painting are all
    // redone.
    colour = juce::Colour(glimraBlueColour).withBrightness(0.28f);
    applyFonts();
    resized();
    repaint();
}

void SetMemoPanel::setTimeOfDaySource(TimeOfDaySource source)
{
    // The clock updates at once instead of waiting for the next tick.
    timeOfDay = std::move(source);
    updateClock();
}

void SetMemoPanel::setSet(int showId)
{
    setId = showId;
    showName = SetModel(showId).getStringField("Name");
    updateSummaryLbl();
}

void SetMemoPanel::clear()
{
    setId = -1;
    showName = {};
    // Clearing the show also clears its memo.
    memoLbl->setText({}, juce::sendNotification);
    updateSummaryLbl();
}

void SetMemoPanel::setMemo(const juce::String& text)
{
    memoLbl->setText(text, juce::sendNotification);
}

void SetMemoPanel::updateSummaryLbl()
{
    juce::String text;
    // Without a show (an id of 0 or less) or without a timeline, the summary is empty.
    if (setId > 0 && setTimeline != nullptr)
        text = showName + " (" + juce::String(setTimeline->getNumSongs()) + " songs)" +
               "\nTotal time: " + setTimeline->getTotalLength() +
               "\nEstimate finish: " + setTimeline->getEstimatedFinishTime();
    summaryLbl->setText(text, juce::dontSendNotification);
    // The clock shows the time it is, never a stand-in until the next tick.
    updateClock();
}

void SetMemoPanel::updateClock()
{
    // An empty source falls back to the local clock.
    const int now = timeOfDay ? timeOfDay() : localTimeOfDay();
    clockLbl->setText(secs2time(now, true), juce::dontSendNotification);
}

void SetMemoPanel::timerCallback()
{
    updateSummaryLbl();
}

void SetMemoPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int l = largeFontHeight, k = clockFontHeight;
    // The summary gets three lines of the large font plus 20 px, and the clock sits 10 px above
    // the bottom. The memo fills the space between. With a height of 400, l 20 and k 30, the memo
    // starts at 100 and runs to 360, where the clock begins.
    summaryLbl->setBounds(10, 10, juce::jmax(0, w - 20), 3 * l + 20);
    memoLbl->setBounds(10, 3 * l + 40, juce::jmax(0, w - 20), juce::jmax(0, h - 3 * l - k - 50));
    clockLbl->setBounds(10, h - k - 10, juce::jmax(0, w - 20), k);
}
