#pragma once

#include "TestAudio.h"
#include "TestSupport.h"
#include "data/AudioFileModel.h"
#include "data/LightShowModel.h"
#include "data/SetModel.h"
#include "data/VmDatabase.h"
#include "editor/Timeline.h"
#include "engine/FilePlayerProcessor.h"
#include "platform/AppGlobals.h"
#include "show/LightshowObj.h"
#include "show/SetMemoPanel.h"
#include "show/SetPlayer.h"
#include "show/SetTimeRuler.h"
#include "show/SetTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// A show player with a file player that the test renders by hand (no device):
// blocks of audio, and the player's 66 ms timer after every six of them.
class ShowTest : public ::testing::Test
{
public:
    static constexpr double rate = 44100.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        db->newMemoryDb();
        mainWindow = &window;
        savedFade = fadeTime;
        fadeTime = 0.5f;
        player.prepareToPlay(rate, blockSize);
        filePlayer = &player;
        lightshowTimeline = std::make_unique<Timeline>();
        show = std::make_unique<SetPlayer>();
        show->setBounds(0, 0, 1000, 700);
    }
    void TearDown() override
    {
        show.reset();
        lightshowTimeline.reset();
        player.stop(0);
        filePlayer = nullptr;
        mainWindow = nullptr;
        fadeTime = savedFade;
        db->closeDb();
        juce::File(getVelmoraMediaFolder()).deleteRecursively();
    }

    // A track with one lightshow; its audio is a tone of fileSeconds, while the
    // library believes it lasts listedSeconds (0: as long as the file).
    int addSong(const juce::String& name, double fileSeconds, double listedSeconds = 0,
                double trimStart = 0, double trimEnd = 0)
    {
        const juce::String path = "Tour/" + name + ".wav";
        const juce::File file(getVelmoraMediaFolder() + path);
        file.getParentDirectory().createDirectory();
        if (fileSeconds > 0)
            EXPECT_TRUE(writeTone(file, fileSeconds, rate));
        const double length = listedSeconds > 0 ? listedSeconds : fileSeconds;
        const int track = db->insertRow("INSERT INTO AudioFiles(Name, Path, LengthSecs) VALUES('" +
                                        name + "','" + path + "'," + juce::String(length) + ")");
        return db->insertRow("INSERT INTO LightShows(AudioFileID, Name, TrimStart, TrimEnd) "
                             "VALUES(" +
                             juce::String(track) + ",'Main'," + juce::String(trimStart) + "," +
                             juce::String(trimEnd) + ")");
    }
    int addShow(const juce::String& name)
    {
        return db->insertRow("INSERT INTO Sets(Name, Folder) VALUES('" + name + "','')");
    }
    int addElement(int set, int lightShow, int order, bool autoStart = false)
    {
        return db->insertRow("INSERT INTO SetElements(SetID, LightShowID, PlayOrder, AutoStart) "
                             "VALUES(" +
                             juce::String(set) + "," + juce::String(lightShow) + "," +
                             juce::String(order) + "," + juce::String(autoStart ? 1 : 0) + ")");
    }

    SetTimeline& timelineOfShow() { return show->getSetTimeline(); }

    // Track names of the tiles in order; the loaded one marked with "*", a
    // highlighted one with "^".
    juce::StringArray tiles()
    {
        juce::StringArray names;
        auto& t = timelineOfShow();
        for (int i = 0; i < t.getNumSongs(); ++i)
        {
            auto* s = t.getSong(i);
            names.add(s->trackName + (s->loaded ? "*" : "") + (s->highlighted ? "^" : ""));
        }
        return names;
    }
    juce::String loadedName()
    {
        auto& t = timelineOfShow();
        auto* s = t.getSong(t.indexOfElement(t.getCurrentElementId()));
        return s != nullptr && s->loaded ? s->trackName : juce::String("none");
    }
    // Element ids as stored, in play order.
    std::vector<int> storedOrder(int set)
    {
        std::vector<int> ids;
        for (auto& e : SetModel(set).getSetElements())
            ids.push_back(e.getRecordId());
        return ids;
    }

    // Delivers what the file player has posted.
    void deliver() { player.dispatchPendingMessages(); }

    // Faster than real time; a block that finds the read-ahead behind (the
    // position did not move) is rendered again once it has caught up, as a
    // device playing in real time would never meet it.
    void render(double seconds)
    {
        const int blocks = (int)std::ceil(seconds * rate / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            for (int tries = 0; tries < 1000; ++tries)
            {
                const bool playing = player.isPlaying();
                const double before = player.getCurrentTime();
                player.processBlock(buffer, midi);
                if (!playing || player.getCurrentTime() != before || !player.isPlaying())
                    break;
                juce::Thread::sleep(1);
            }
            if (++blocksSinceTick >= 6)
            {
                blocksSinceTick = 0;
                player.timerCallback();
                deliver();
            }
        }
    }

    VmDatabase* db = VmDatabase::getInstance();
    RecordingWindow window;
    ScopedDialogs dialogs;
    FilePlayerProcessor player;
    std::unique_ptr<Timeline> lightshowTimeline;
    std::unique_ptr<SetPlayer> show;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;
    int blocksSinceTick = 0;
    float savedFade = 1.5f;
};
