/*
 * Simulates a light rig: a process-wide Controller holds the show catalogue read from the shows
 * file, the current show, and one fade state per bank. Host calls take the mutex and first catch
 * up on elapsed time. Time comes from audio blocks of one driving record, or from the wall clock
 * while no record is prepared. DmxOutput pulls frames through renderFrames, and changes push a
 * frame at once with sendNow. The state is saved and restored as tab-separated text lines.
 */
#include "lightsim/Controller.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace lightsim
{

namespace
{
const char* const stateHeader = "GLIMRA state 1";
// Saved states above 1 MiB are refused.
const size_t maxStateSize = 1 << 20;

size_t defaultShowIndex(const Catalogue& shows)
{
    for (size_t i = 0; i < shows.size(); ++i)
        if (shows[i].name == defaultShowName)
            return i;
    // Falls back to the first show when no show has the default name.
    return 0;
}

std::optional<size_t> findShow(const Catalogue& shows, const std::string& name)
{
    for (size_t i = 0; i < shows.size(); ++i)
        if (shows[i].name == name)
            return i;
    return std::nullopt;
}

// Numbers in the state are written and read without the C locale getting a say.
std::string numberText(double value)
{
    char text[64];
    // to_chars writes the shortest text that reads back to the same double, whatever the locale.
    auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

std::optional<double> numberFrom(const std::string& text)
{
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects empty text, trailing characters, NaN and infinity. Example: "1.5x" stops before the
    // 'x', so it gives nullopt.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Keeps empty fields: "a\t\tb" gives three parts, "" gives one empty part, and a trailing
// separator gives a trailing empty part.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}
} // namespace

Controller& Controller::get()
{
    // Function-local static, built on the first call and shared by all callers.
    static Controller rig;
    return rig;
}

Controller::Controller() : lastTick(Clock::now())
{
    auto reading = readCatalogue();
    catalogue = std::move(reading.shows);
    showsFileProblem = std::move(reading.problem);
    current = defaultShowIndex(catalogue);
    banks = darkBanks(catalogue[current]);
    // The output asks for frames through this callback, which locks the controller.
    output = std::make_unique<DmxOutput>([this](std::vector<UniverseFrame>& frames)
                                         { renderFrames(frames); });
}

std::vector<Controller::BankState> Controller::darkBanks(const Show& show)
{
    std::vector<BankState> dark(show.banks.size());
    for (size_t i = 0; i < dark.size(); ++i)
    {
        // Every channel starts and ends at 0, so a fresh bank renders dark.
        dark[i].from.assign(show.banks[i].channels.size(), 0.0);
        dark[i].to = dark[i].from;
    }
    return dark;
}

void Controller::setHostCallbacks(const GlimraHostApi* newHost)
{
    // Atomic, so pressFootswitch can read it without the mutex.
    host.store(newHost);
}

void Controller::pressFootswitch(int which)
{
    // Called without the lock: the host may well call back into the rig.
    auto* h = host.load();
    if (h == nullptr)
        return;
    // 0 means next and 1 means previous; any other value is ignored.
    auto callback = which == 0 ? h->footswitchNext : which == 1 ? h->footswitchPrev : nullptr;
    if (callback != nullptr)
        callback();
}

void Controller::setTempo(float bpm)
{
    // Non-finite or non-positive tempos are ignored and the old tempo stays.
    if (std::isfinite(bpm) && bpm > 0.0f)
        tempo.store(bpm);
}

float Controller::getTempo() const
{
    return tempo.load();
}

int Controller::numShows()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(catalogue.size());
}

std::string Controller::currentShow()
{
    std::lock_guard<std::mutex> lock(mutex);
    return showLocked().name;
}

std::string Controller::showName(int index)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (index < 0 || static_cast<size_t>(index) >= catalogue.size())
        return {};
    return catalogue[static_cast<size_t>(index)].name;
}

void Controller::loadShow(const std::string& name)
{
    // The file is read and the new banks made before taking the lock, so the
    // audio thread never misses a block's fades over file work.
    auto reading = readCatalogue();
    auto& shows = reading.shows;
    auto index = findShow(shows, name);
    // An unknown name leaves the current show, catalogue and fades untouched.
    if (!index)
        return;
    auto dark = darkBanks(shows[*index]);

    {
        std::lock_guard<std::mutex> lock(mutex);
        // The time up to now is applied to the old banks before they are swapped out.
        followClockLocked();
        catalogue.swap(shows);
        showsFileProblem.swap(reading.problem);
        banks.swap(dark);
        current = *index;
    }
    // Pushes a frame for the new, dark show after the lock is released.
    output->sendNow();
    // The old show is freed here, outside the lock.
}

std::string Controller::showsFileTrouble()
{
    std::lock_guard<std::mutex> lock(mutex);
    return showsFileProblem;
}

int Controller::numBanks()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(showLocked().banks.size());
}

std::string Controller::bankName(int index)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto& show = showLocked();
    if (index < 0 || static_cast<size_t>(index) >= show.banks.size())
        return {};
    return show.banks[static_cast<size_t>(index)].name;
}

int Controller::findBankLocked(const std::string& bank) const
{
    // The caller must hold the mutex; -1 means the show has no bank of that name.
    auto& show = showLocked();
    for (size_t i = 0; i < show.banks.size(); ++i)
        if (show.banks[i].name == bank)
            return static_cast<int>(i);
    return -1;
}

int Controller::numPresets(const std::string& bank)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto b = findBankLocked(bank);
    return b < 0 ? 0 : static_cast<int>(showLocked().banks[static_cast<size_t>(b)].presets.size());
}

std::string Controller::presetName(const std::string& bank, int index)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto b = findBankLocked(bank);
    if (b < 0)
        return {};
    auto& presets = showLocked().banks[static_cast<size_t>(b)].presets;
    if (index < 0 || static_cast<size_t>(index) >= presets.size())
        return {};
    return presets[static_cast<size_t>(index)];
}

void Controller::selectPreset(const std::string& bank, const std::string& preset, float fadeSeconds)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        followClockLocked();
        auto b = findBankLocked(bank);
        // A bank can only be switched off through its own "Off" preset; names the
        // bank does not have are ignored, as the hardware would.
        if (b < 0 || !showLocked().banks[static_cast<size_t>(b)].hasPreset(preset))
            return;

        auto& patch = showLocked().banks[static_cast<size_t>(b)];
        auto& state = banks[static_cast<size_t>(b)];
        bool off = preset == offPreset;
        state.preset = off ? std::string() : preset;
        // The level fades towards 1 for a preset and towards 0 for Off.
        state.target = off ? 0.0 : 1.0;

        // The channels start from wherever they are now, mid-fade or not.
        for (size_t i = 0; i < state.from.size(); ++i)
            state.from[i] += (state.to[i] - state.from[i]) * state.mix;
        auto& values = patch.valuesOf(preset);
        for (size_t i = 0; i < state.to.size(); ++i)
            state.to[i] = off || values.empty() ? 0.0 : values[i];

        if (std::isfinite(fadeSeconds) && fadeSeconds > 0.0f)
        {
            // Rates are in level units per second. Example: level 0 to target 1 over 2 s gives
            // rate 0.5 and mixRate 0.5.
            state.rate = std::abs(state.target - state.level) / fadeSeconds;
            state.mix = 0.0;
            state.mixRate = 1.0 / fadeSeconds;
        }
        else
        {
            // A zero, negative or non-finite fade time jumps to the target at once.
            state.level = state.target;
            state.rate = 0.0;
            state.mix = 1.0;
            state.mixRate = 0.0;
        }
    }
    output->sendNow();
}

std::string Controller::activePreset(const std::string& bank)
{
    std::lock_guard<std::mutex> lock(mutex);
    followClockLocked();
    auto b = findBankLocked(bank);
    // Empty both for an unknown bank and for a bank that is off.
    return b < 0 ? std::string() : banks[static_cast<size_t>(b)].preset;
}

float Controller::bankLevel(const std::string& bank)
{
    std::lock_guard<std::mutex> lock(mutex);
    followClockLocked();
    auto b = findBankLocked(bank);
    return b < 0 ? 0.0f : static_cast<float>(banks[static_cast<size_t>(b)].level);
}

void Controller::audioStarted()
{
    std::lock_guard<std::mutex> lock(mutex);
    followClockLocked(); // the clock's time up to now still counts
    // While any record is prepared, followClockLocked stops moving the fades.
    ++preparedRecords;
}

void Controller::audioStopped(const void* record)
{
    // Another prepared record takes over the time with its next block.
    auto driving = record;
    // Gives up the driver role only if this record holds it.
    audioDriver.compare_exchange_strong(driving, nullptr);
    std::lock_guard<std::mutex> lock(mutex);
    if (--preparedRecords == 0)
        lastTick = Clock::now(); // the clock takes over from here
}

void Controller::advanceAudio(const void* record, double seconds) noexcept
{
    // Every record of the rig processes the same blocks: only one of them may
    // move the fades on, or two records would fade twice as fast.
    const void* driving = nullptr;
    // Claims the driver role when it is free. On failure driving holds the current driver, and
    // only that record goes on.
    if (!audioDriver.compare_exchange_strong(driving, record) && driving != record)
        return;
    // The audio thread never blocks. When the mutex is busy, the block's seconds are added to
    // pendingAudioSeconds and applied with the next block that gets the lock.
    if (!mutex.try_lock())
    {
        auto pending = pendingAudioSeconds.load();
        while (!pendingAudioSeconds.compare_exchange_weak(pending, pending + seconds))
        {
        }
        return;
    }
    advanceLocked(seconds + pendingAudioSeconds.exchange(0.0));
    lastTick = Clock::now();
    mutex.unlock();
}

void Controller::followClockLocked()
{
    auto now = Clock::now();
    if (preparedRecords.load() == 0)
    {
        pendingAudioSeconds.store(0.0); // the clock covers that time too
        // Any audio time still pending is dropped, because the clock interval covers it.
        advanceLocked(std::chrono::duration<double>(now - lastTick).count());
    }
    // Updated even while audio drives, so the clock never counts time from before audio stopped.
    lastTick = now;
}

void Controller::advanceLocked(double seconds) noexcept
{
    // Also rejects NaN, since the comparison is false for it.
    if (!(seconds > 0.0))
        return;
    for (auto& b : banks)
    {
        b.mix = std::min(1.0, b.mix + b.mixRate * seconds);
        if (b.level == b.target)
            continue;
        auto step = b.rate * seconds;
        // Moves towards the target without passing it. Example: level 0.2, target 1, rate 0.5 and
        // 0.4 s give 0.4.
        b.level = b.level < b.target ? std::min(b.target, b.level + step)
                                     : std::max(b.target, b.level - step);
    }
}

int Controller::bankChannels(const std::string& bank, uint32_t* universe, uint16_t* channels,
                             uint8_t* values, int capacity)
{
    std::lock_guard<std::mutex> lock(mutex);
    followClockLocked();
    auto b = findBankLocked(bank);
    if (b < 0)
        return 0;
    auto& patch = showLocked().banks[static_cast<size_t>(b)];
    auto& state = banks[static_cast<size_t>(b)];
    if (universe != nullptr)
        *universe = patch.universe;
    // Returns the full channel count even when capacity is smaller, so a caller can size its
    // buffer; null arrays are skipped.
    auto count = static_cast<int>(patch.channels.size());
    for (int i = 0; i < std::min(count, capacity); ++i)
    {
        auto k = static_cast<size_t>(i);
        if (channels != nullptr)
            channels[i] = patch.channels[k];
        if (values != nullptr)
            values[i] = static_cast<uint8_t>(
                std::lround(state.from[k] + (state.to[k] - state.from[k]) * state.mix));
    }
    return count;
}

void Controller::renderFrames(std::vector<UniverseFrame>& frames)
{
    std::lock_guard<std::mutex> lock(mutex);
    followClockLocked();
    auto& show = showLocked();
    for (size_t b = 0; b < banks.size(); ++b)
    {
        auto& patch = show.banks[b];
        if (patch.channels.empty())
            continue;
        auto frame =
            std::find_if(frames.begin(), frames.end(),
                         [&](const UniverseFrame& f) { return f.universe == patch.universe; });
        // One frame per universe, added the first time a bank uses it.
        if (frame == frames.end())
        {
            frames.emplace_back();
            frames.back().universe = patch.universe;
            frame = frames.end() - 1;
        }
        auto& state = banks[b];
        for (size_t i = 0; i < patch.channels.size(); ++i)
        {
            auto value = static_cast<uint8_t>(
                std::lround(state.from[i] + (state.to[i] - state.from[i]) * state.mix));
            // Channels are 1-based: channel 1 goes into slot 0.
            auto& slot = frame->channels[patch.channels[i] - 1u];
            // Banks sharing a channel merge highest-takes-precedence.
            slot = std::max(slot, value);
        }
    }
    // Frames leave in ascending universe order, whatever order the banks added them in.
    std::sort(frames.begin(), frames.end(),
              [](const UniverseFrame& a, const UniverseFrame& b)
              { return a.universe < b.universe; });
}

DmxOutput::Status Controller::outputStatus() const
{
    return output->status();
}

std::string Controller::outputStatusText() const
{
    auto status = output->status();
    auto port = std::to_string(status.port);
    // Three texts: no daemon, connected with no universe, or the universes being sent with a frame
    // count.
    if (!status.connected)
        return "No OLA daemon on port " + port +
               ": no light leaves the computer. Connecting "
               "when it starts.";
    if (status.universes.empty())
        return "OLA on port " + port + ": connected; this show drives no universe.";
    std::string universes;
    for (auto u : status.universes)
        universes += (universes.empty() ? "" : ", ") + std::to_string(u);
    return "OLA on port " + port + ": sending universe" +
           (status.universes.size() > 1 ? "s " : " ") + universes + ", " +
           std::to_string(status.framesSent) + " frames sent.";
}

std::string Controller::saveState()
{
    std::lock_guard<std::mutex> lock(mutex);
    followClockLocked();
    std::string state = std::string(stateHeader) + "\n";
    state += "tempo\t" + numberText(tempo.load()) + "\n";
    state += "show\t" + showLocked().name + "\n";
    auto& show = showLocked();
    for (size_t i = 0; i < banks.size(); ++i)
    {
        auto& b = banks[i];
        // One line per bank: name, preset (empty when off), level, target and rate, tab-separated.
        // The channel values and mix are not saved.
        state += "bank\t" + show.banks[i].name + "\t" + b.preset + "\t" + numberText(b.level) +
                 "\t" + numberText(b.target) + "\t" + numberText(b.rate) + "\n";
    }
    return state;
}

bool Controller::restoreState(const std::string& state)
{
    // Everything is parsed before the lock is taken; any failure returns false and leaves the rig
    // unchanged.
    if (state.empty() || state.size() > maxStateSize)
        return false;

    auto lines = split(state, '\n');
    if (lines.back().empty())
        lines.pop_back(); // the last line's newline
    // At least the header, tempo and show lines must be present.
    if (lines.size() < 3 || lines[0] != stateHeader)
        return false;

    auto tempoFields = split(lines[1], '\t');
    if (tempoFields.size() != 2 || tempoFields[0] != "tempo")
        return false;
    auto bpm = numberFrom(tempoFields[1]);
    // The tempo must be above 0 and at most 1000 bpm.
    if (!bpm || *bpm <= 0.0 || *bpm > 1000.0)
        return false;

    auto showFields = split(lines[2], '\t');
    if (showFields.size() != 2 || showFields[0] != "show" || showFields[1].empty())
        return false;

    std::map<std::string, BankState> saved;
    for (size_t i = 3; i < lines.size(); ++i)
    {
        auto f = split(lines[i], '\t');
        if (f.size() != 6 || f[0] != "bank" || f[1].empty())
            return false;
        auto level = numberFrom(f[3]), target = numberFrom(f[4]), rate = numberFrom(f[5]);
        // Level and target must lie in 0 to 1, and the rate must not be negative.
        if (!level || !target || !rate || *level < 0.0 || *level > 1.0 || *target < 0.0 ||
            *target > 1.0 || *rate < 0.0)
            return false;
        // A bank named twice rejects the whole state.
        if (!saved.emplace(f[1], BankState{f[2], *level, *target, *rate}).second)
            return false;
    }

    std::lock_guard<std::mutex> lock(mutex);
    // The show is looked up in the catalogue already loaded; the shows file is not read again
    // here.
    auto index = findShow(catalogue, showFields[1]);
    if (!index)
        return false;

    // Banks or presets that the show no longer has (the shows file may have
    // changed since) are left dark.
    auto& show = catalogue[*index];
    auto restored = darkBanks(show);
    for (size_t i = 0; i < show.banks.size(); ++i)
    {
        auto it = saved.find(show.banks[i].name);
        if (it == saved.end())
            continue;
        auto& s = it->second;
        auto& patch = show.banks[i];
        // A saved preset the bank lacks leaves the bank dark; an empty preset, meaning off, is
        // accepted.
        if (!s.preset.empty() && !patch.hasPreset(s.preset))
            continue;
        auto& r = restored[i];
        r.preset = s.preset;
        r.level = s.level;
        r.target = s.target;
        r.rate = s.rate;
        // The state keeps the level, not the channels: they follow it from the
        // preset's values. A bank fading out has no preset left and stays dark.
        auto& values = patch.valuesOf(s.preset);
        for (size_t c = 0; c < r.from.size() && c < values.size(); ++c)
        {
            // Example: a preset value of 200 at level 0.5 and target 1 gives from 100 and to 200.
            r.from[c] = values[c] * s.level;
            r.to[c] = values[c] * s.target;
        }
        if (s.level != s.target && s.rate > 0.0)
        {
            r.mix = 0.0;
            // Scaled so that mix reaches 1 just as the level reaches its target. Example: rate 0.5
            // from 0.5 to 1 gives mixRate 1, one second.
            r.mixRate = s.rate / std::abs(s.target - s.level);
        }
    }

    // Elapsed time goes to the old banks before the restored ones take over.
    followClockLocked();
    current = *index;
    banks.swap(restored);
    tempo.store(static_cast<float>(*bpm));
    output->sendNow();
    return true;
}

} // namespace lightsim
