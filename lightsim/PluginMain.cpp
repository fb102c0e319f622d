// The plug-in's C face: the effect record, the controller's function table and
// the one exported entry point. Nothing here lets an exception out.

#include "engine/GlimraPluginAbi.h"
#include "lightsim/Controller.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>

#if defined(_WIN32)
#define GLIMRA_EXPORT __declspec(dllexport)
#else
#define GLIMRA_EXPORT __attribute__((visibility("default")))
#endif

namespace
{
using lightsim::Controller;

// Every function below reaches the shared rig through this call, so all effect records act on the
// same state.
Controller& rig()
{
    return Controller::get();
}

// A null pointer from the host becomes an empty string, because constructing std::string from null
// is undefined.
std::string text(const char* s)
{
    return s != nullptr ? std::string(s) : std::string();
}

// Each text-returning function keeps its answer in a buffer of its own per
// thread: valid until that function is called again on the same thread.
template <typename Tag, typename Producer> const char* keep(Producer&& produce) noexcept
{
    // Each call site passes its own local Tag and lambda, so it gets its own instantiation and
    // thus its own thread_local buffer. Two getters whose results are held together on one thread
    // therefore do not overwrite each other's text.
    thread_local std::string buffer;
    try
    {
        buffer = produce();
    }
    catch (...)
    {
        // An exception leaves an empty string, never a stale answer from an earlier call.
        buffer.clear();
    }
    return buffer.c_str();
}

// Used for numeric results: any exception becomes the fallback, for example 0 shows or a level of
// 0.0f.
template <typename Result, typename Call> Result guarded(Result fallback, Call&& call) noexcept
{
    try
    {
        return call();
    }
    catch (...)
    {
        return fallback;
    }
}

template <typename Call> void guardedVoid(Call&& call) noexcept
{
    try
    {
        call();
    }
    catch (...)
    {
    }
}

// ---------------------------------------------------------------------------
// The function table.

void apiSetHostCallbacks(const GlimraHostApi* host)
{
    rig().setHostCallbacks(host);
}

void apiSetTempo(float bpm)
{
    rig().setTempo(bpm);
}

int32_t apiGetNumShows()
{
    return guarded<int32_t>(0, [] { return rig().numShows(); });
}

const char* apiGetCurrentShow()
{
    struct Tag;
    return keep<Tag>([] { return rig().currentShow(); });
}

const char* apiGetShowName(int32_t index)
{
    struct Tag;
    return keep<Tag>([=] { return rig().showName(index); });
}

void apiLoadShow(const char* name)
{
    guardedVoid([=] { rig().loadShow(text(name)); });
}

int32_t apiGetNumBanks()
{
    return guarded<int32_t>(0, [] { return rig().numBanks(); });
}

const char* apiGetBankName(int32_t index)
{
    struct Tag;
    return keep<Tag>([=] { return rig().bankName(index); });
}

int32_t apiGetNumPresets(const char* bank)
{
    return guarded<int32_t>(0, [=] { return rig().numPresets(text(bank)); });
}

const char* apiGetPresetName(const char* bank, int32_t index)
{
    struct Tag;
    return keep<Tag>([=] { return rig().presetName(text(bank), index); });
}

void apiSelectPreset(const char* bank, const char* preset, float fadeSeconds)
{
    guardedVoid([=] { rig().selectPreset(text(bank), text(preset), fadeSeconds); });
}

const char* apiGetActivePreset(const char* bank)
{
    struct Tag;
    return keep<Tag>([=] { return rig().activePreset(text(bank)); });
}

float apiGetBankLevel(const char* bank)
{
    return guarded(0.0f, [=] { return rig().bankLevel(text(bank)); });
}

float apiGetTempo()
{
    return rig().getTempo();
}

void apiPressFootswitch(int32_t which)
{
    rig().pressFootswitch(which);
}

const char* apiGetShowsFileProblem()
{
    struct Tag;
    return keep<Tag>([] { return rig().showsFileTrouble(); });
}

const char* apiGetOutputStatus()
{
    struct Tag;
    return keep<Tag>([] { return rig().outputStatusText(); });
}

int32_t apiIsOutputConnected()
{
    return guarded<int32_t>(0, [] { return rig().outputStatus().connected ? 1 : 0; });
}

int32_t apiGetBankChannels(const char* bank, uint32_t* universe, uint16_t* channels,
                           uint8_t* values, int32_t capacity)
{
    // The caller supplies three arrays of capacity entries each; the count comes from
    // bankChannels, or is 0 on any exception.
    return guarded<int32_t>(
        0, [=] { return rig().bankChannels(text(bank), universe, channels, values, capacity); });
}

// Entries follow the order of GlimraApi's fields. The third slot is left null, so the host finds
// no function there.
GlimraApi controllerTable = {
    apiSetHostCallbacks,
    apiSetTempo,
    nullptr,
    apiGetNumShows,
    apiGetCurrentShow,
    apiGetShowName,
    apiLoadShow,
    apiGetNumBanks,
    apiGetBankName,
    apiGetNumPresets,
    apiGetPresetName,
    apiSelectPreset,
    apiGetActivePreset,
    apiGetBankLevel,
    apiGetTempo,
    apiPressFootswitch,
    apiGetShowsFileProblem,
    apiGetOutputStatus,
    apiIsOutputConnected,
    apiGetBankChannels,
};

// ---------------------------------------------------------------------------
// The effect record.

struct Record
{
    // The host receives a pointer to this member, and effect.object points back at the enclosing
    // Record, which is how recordOf finds it.
    GlimraEffect effect{};
    // Guards prepare and release so that each record raises and lowers the rig's count of prepared
    // records at most once.
    std::atomic<bool> prepared{false};
    // Converts a block's sample count into seconds; it stays 44100 until prepare stores a positive
    // rate.
    std::atomic<double> sampleRate{44100.0};
};

Record& recordOf(GlimraEffect* effect)
{
    return *static_cast<Record*>(effect->object);
}

void release(GlimraEffect* effect)
{
    // exchange makes this count only once: a second release, or destroy after release, does not
    // call audioStopped again.
    if (recordOf(effect).prepared.exchange(false))
        guardedVoid([=] { rig().audioStopped(effect); });
}

void prepare(GlimraEffect* effect, double sampleRate, int32_t)
{
    auto& record = recordOf(effect);
    // A rate of zero or below is ignored and the earlier one kept, so process never divides by
    // zero.
    if (sampleRate > 0.0)
        record.sampleRate.store(sampleRate);
    // Hosts prepare again without releasing in between; that is still one user.
    if (!record.prepared.exchange(true))
        guardedVoid([] { rig().audioStarted(); });
}

void process(GlimraEffect* effect, const float* const* inputs, float* const* outputs,
             int32_t numSamples)
{
    if (numSamples <= 0 || outputs == nullptr)
        return;
    // The rig passes the show's audio through untouched.
    for (int32_t ch = 0; ch < effect->numOutputs; ++ch)
    {
        auto* out = outputs[ch];
        const float* in = inputs != nullptr && ch < effect->numInputs ? inputs[ch] : nullptr;
        // out == in means the host processes in place, and the audio is already where it belongs.
        if (out == nullptr || out == in)
            continue;
        // memmove tolerates buffers that overlap without being identical. An output channel with
        // no matching input is filled with silence.
        if (in != nullptr)
            std::memmove(out, in, sizeof(float) * static_cast<size_t>(numSamples));
        else
            std::memset(out, 0, sizeof(float) * static_cast<size_t>(numSamples));
    }

    // Unprepared records leave the time to the clock.
    auto& record = recordOf(effect);
    if (record.prepared.load())
        rig().advanceAudio(effect, numSamples / record.sampleRate.load());
}

void midiIn(GlimraEffect*, const uint8_t*, int32_t, int32_t)
{
    // The stand-in takes its cues through the function table only.
}

// With a null buffer or too small a capacity nothing is copied, but the full size is still
// returned so the host can ask again. A 300-byte state with capacity 256 returns 300 and writes
// nothing. The state is the shared rig's, whichever record is asked.
int32_t saveState(GlimraEffect*, void* buffer, int32_t capacity)
{
    return guarded<int32_t>(0,
                            [=]
                            {
                                auto state = rig().saveState();
                                auto size = static_cast<int32_t>(state.size());
                                if (buffer != nullptr && capacity >= size)
                                    std::memcpy(buffer, state.data(), state.size());
                                return size;
                            });
}

int32_t restoreState(GlimraEffect*, const void* data, int32_t size)
{
    // Null or empty data returns 0 without touching the rig.
    if (data == nullptr || size <= 0)
        return 0;
    return guarded<int32_t>(0,
                            [=]
                            {
                                auto state = std::string(static_cast<const char*>(data),
                                                         static_cast<size_t>(size));
                                // Returns 1 only when the Controller accepted the whole state; any
                                // record's call restores the shared rig.
                                return rig().restoreState(state) ? 1 : 0;
                            });
}

void destroy(GlimraEffect* effect)
{
    // Releasing first means a record destroyed while prepared stops counting as prepared before
    // its memory goes.
    release(effect);
    delete &recordOf(effect);
}
} // namespace

extern "C" GLIMRA_EXPORT GlimraEffect* glimraPluginMain(void)
{
    try
    {
        // Building the rig before allocating the record means a failure there returns null without
        // leaking a Record.
        rig(); // the first call reads the shows file
        auto* record = new Record();
        auto& e = record->effect;
        e.magic = GLIMRA_PLUGIN_MAGIC;
        e.abiVersion = GLIMRA_PLUGIN_ABI_VERSION;
        e.name = "GLIMRA";
        e.vendor = "Tarnwell";
        e.version = "1.3.0";
        e.uniqueId = 0x476c6d52; // "GlmR"
        e.numInputs = 2;
        e.numOutputs = 2;
        e.prepare = prepare;
        e.release = release;
        e.process = process;
        e.midiIn = midiIn;
        e.saveState = saveState;
        e.restoreState = restoreState;
        e.destroy = destroy;
        e.object = record;
        // user carries the controller's function table, the same for every record; object lets the
        // callbacks find their Record.
        e.user = &controllerTable;
        return &e;
    }
    catch (...)
    {
        return nullptr;
    }
}
