#pragma once

// What the wave editor's tests share: the stand-in lighting controller as the
// program's controller, and audio that looks like music in a waveform.

#include "engine/GlimraPluginAbi.h"
#include "platform/AppGlobals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

// Loads the stand-in controller and makes it the program's (glimraApi) for as
// long as it lives, starting from its default show.
class ScopedGlimra
{
public:
    ScopedGlimra()
    {
        if (!library.open(GLIMRA_CONTROLLER_PATH))
            return;
        auto entry = reinterpret_cast<GlimraPluginEntry>(library.getFunction(GLIMRA_PLUGIN_ENTRY));
        effect = entry != nullptr ? entry() : nullptr;
        api = effect != nullptr ? static_cast<GlimraApi*>(effect->user) : nullptr;
        if (api == nullptr)
            return;
        reset();
        previous = glimraApi;
        glimraApi = api;
    }
    // The default show with every bank that can be switched off switched off;
    // the rig is one per process, whoever used it before.
    void reset()
    {
        api->loadShow("Default Show");
        api->setTempo(120.0f);
        for (int b = 0; b < api->getNumBanks(); ++b)
        {
            const juce::String bank = api->getBankName(b);
            api->selectPreset(bank.toRawUTF8(), "Off", 0.0f);
        }
        play(0.05);
    }
    ~ScopedGlimra()
    {
        if (api != nullptr)
            glimraApi = previous;
        if (effect != nullptr)
            effect->destroy(effect);
    }

    // Runs the rig's audio clock, which moves its fades.
    void play(double seconds)
    {
        constexpr int block = 512;
        effect->prepare(effect, 44100.0, block);
        std::vector<float> left(block), right(block);
        float* channels[] = {left.data(), right.data()};
        for (int n = (int)std::lround(seconds * 44100.0); n > 0; n -= block)
            effect->process(effect, channels, channels, std::min(n, block));
    }
    juce::String active(const juce::String& bank) const
    {
        return api->getActivePreset(bank.toRawUTF8());
    }
    float level(const juce::String& bank) const { return api->getBankLevel(bank.toRawUTF8()); }

    juce::DynamicLibrary library;
    GlimraEffect* effect = nullptr;
    GlimraApi* api = nullptr;
    GlimraApi* previous = nullptr;
};

// A WAV file whose waveform has verses, louder choruses and beats, so that a
// picture of it reads like a song. True when written.
inline bool writeSong(const juce::File& file, double seconds, double rate = 22050.0,
                      int channels = 2)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), rate, (unsigned)channels, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    const auto total = (juce::int64)std::llround(seconds * rate);
    juce::AudioBuffer<float> buffer(channels, 4096);
    juce::Random noise(7);
    for (juce::int64 done = 0; done < total;)
    {
        const int n = (int)std::min<juce::int64>(4096, total - done);
        for (int i = 0; i < n; ++i)
        {
            const double t = (double)(done + i) / rate;
            const double section = std::fmod(t, 40.0) < 20.0 ? 0.35 : 0.8; // verse, chorus
            const double beat = 0.55 + 0.45 * std::exp(-8.0 * std::fmod(t, 0.5));
            const double swell = 0.75 + 0.25 * std::sin(t * 0.3);
            const double level = section * beat * swell;
            const double tone = std::sin(2.0 * juce::MathConstants<double>::pi * 110.0 * t) * 0.6 +
                                (noise.nextDouble() * 2.0 - 1.0) * 0.4;
            for (int ch = 0; ch < channels; ++ch)
                buffer.setSample(ch, i, (float)(0.9 * level * tone * (ch == 0 ? 1.0 : 0.9)));
        }
        if (!writer->writeFromAudioSampleBuffer(buffer, 0, n))
            return false;
        done += n;
    }
    return true;
}
