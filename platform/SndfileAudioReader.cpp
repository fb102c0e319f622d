/*
 * Reads audio through libsndfile over a juce::InputStream. Io turns the stream into libsndfile's
 * virtual file, measured from the stream's starting position. open checks every header value
 * against the file's size and fixed limits before it accepts the file. readSamples and
 * decodeFrames share seekTo and readChunk, which keep position and decodedEnd up to date, so
 * sequential reads skip the seek and a file that ends early is searched only once. Every frame
 * decodes to float into one interleaved scratch buffer.
 */
#include "platform/SndfileAudioReader.h"

#include <sndfile.h>

#include <cmath>

namespace
{
// The scratch buffer holds scratchSize frames times the channel count.
constexpr int scratchSize = 1024; // frames per libsndfile call

// The containers the program reads. libsndfile knows more (some of them
// obscure); a file named .wav holding one of those is refused rather than
// handed to code nobody here meant to run.
bool isAcceptedContainer(int format)
{
    // Only the container bits count here; the encoding subtype is ignored.
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG:
    case SF_FORMAT_MPEG:
    case SF_FORMAT_W64:
    case SF_FORMAT_RF64:
    case SF_FORMAT_CAF:
        return true;
    default:
        return false;
    }
}

juce::String containerName(int format)
{
    // Used only in messages for the user. W64 and RF64 are shown as WAV.
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_W64:
    case SF_FORMAT_RF64:
        return "WAV";
    case SF_FORMAT_AIFF:
        return "AIFF";
    case SF_FORMAT_FLAC:
        return "FLAC";
    case SF_FORMAT_OGG:
        return "Ogg";
    case SF_FORMAT_MPEG:
        return "MP3";
    case SF_FORMAT_CAF:
        return "CAF";
    default:
        return "audio";
    }
}

// Bytes one sample takes in the file when it is stored plainly; 0 for codecs.
// (libsndfile names FLAC's bit depth as a PCM subtype too.)
int plainSampleBytes(int format)
{
    const int container = format & SF_FORMAT_TYPEMASK;
    // These containers are compressed even when their subtype names a PCM bit depth, so there is
    // no fixed number of bytes per sample.
    if (container == SF_FORMAT_FLAC || container == SF_FORMAT_OGG || container == SF_FORMAT_MPEG)
        return 0;
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// The most frames a compressed byte can stand for: well above what any
// encoder gets from digital silence (FLAC's constant frames, Opus's silence
// packets), far below what a damaged header claims.
constexpr juce::int64 maxCodedFramesPerByte = 4096;
} // namespace

// libsndfile's view of the juce::InputStream, counted from where the stream
// stood when the reader opened it.
struct SndfileAudioReader::Io
{
    juce::InputStream* stream;
    juce::int64 start;
    // The bytes from start to the stream's end. Every offset libsndfile sees is relative to start.
    juce::int64 size;
    SF_VIRTUAL_IO callbacks{};

    Io(juce::InputStream* s, juce::int64 streamStart)
        : stream(s), start(streamStart),
          size(juce::jmax((juce::int64)0, s->getTotalLength() - streamStart))
    {
        callbacks.get_filelen = [](void* self) -> sf_count_t
        { return static_cast<Io*>(self)->size; };
        // SEEK_SET counts from 0, SEEK_CUR from the current offset and SEEK_END from size. With
        // start 100, the stream at 150 and a SEEK_CUR offset of 10, the base is 50, the target is
        // 60, the stream goes to 160 and 60 is returned. The position the stream really reached is
        // returned, so a clamped seek shows up as a different value.
        callbacks.seek = [](sf_count_t offset, int whence, void* self) -> sf_count_t
        {
            auto& io = *static_cast<Io*>(self);
            juce::int64 base = 0;
            if (whence == SEEK_CUR)
                base = io.stream->getPosition() - io.start;
            else if (whence == SEEK_END)
                base = io.size;
            const auto target = base + offset;
            if (target < 0)
                return -1;
            io.stream->setPosition(io.start + target);
            return io.stream->getPosition() - io.start;
        };
        callbacks.read = [](void* ptr, sf_count_t count, void* self) -> sf_count_t
        {
            auto& io = *static_cast<Io*>(self);
            if (count <= 0)
                return 0;
            // The count is capped at 2^30 so that the cast to int cannot overflow; a negative
            // result from the stream becomes 0.
            const auto n = io.stream->read(ptr, (int)juce::jmin(count, (sf_count_t)(1 << 30)));
            return n > 0 ? n : 0;
        };
        // Writing is refused, since the reader only ever opens files for reading.
        callbacks.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
        callbacks.tell = [](void* self) -> sf_count_t
        {
            auto& io = *static_cast<Io*>(self);
            return io.stream->getPosition() - io.start;
        };
    }
};

SndfileAudioReader::SndfileAudioReader(juce::InputStream* stream, juce::int64 streamStart)
    : juce::AudioFormatReader(stream, "libsndfile"), io(std::make_unique<Io>(stream, streamStart))
{
}

std::unique_ptr<SndfileAudioReader> SndfileAudioReader::open(juce::InputStream* stream,
                                                             juce::String& whyNot)
{
    whyNot = {};
    if (stream == nullptr)
    {
        whyNot = "the file cannot be opened";
        return nullptr;
    }
    // All later sizes and offsets are measured from this position, not from the start of the
    // stream.
    const auto streamStart = stream->getPosition();
    if (stream->getTotalLength() < 0)
    {
        whyNot = "its size cannot be told";
        return nullptr;
    }
    if (stream->getTotalLength() - streamStart <= 0)
    {
        whyNot = "the file is empty";
        return nullptr;
    }

    // The reader is made before sf_open_virtual because the callbacks need Io's address, which the
    // reader owns. giveBack clears input first so that the base destructor does not delete the
    // caller's stream. It then destroys the reader, which closes any open file, and puts the
    // stream back where it was.
    std::unique_ptr<SndfileAudioReader> reader(new SndfileAudioReader(stream, streamStart));
    // On failure the stream goes back to the caller, as it came.
    auto giveBack = [&reader, stream, streamStart]
    {
        reader->input = nullptr;
        reader.reset();
        stream->setPosition(streamStart);
        return nullptr;
    };

    SF_INFO info{};
    reader->file = sf_open_virtual(&reader->io->callbacks, SFM_READ, &info, reader->io.get());
    if (reader->file == nullptr)
    {
        whyNot = "it is not an audio file the program can read";
        return giveBack();
    }

    const auto bytes = reader->io->size;
    if (!isAcceptedContainer(info.format))
        whyNot = "it is not a WAV, AIFF, FLAC, Ogg or MP3 file";
    else if (info.channels < 1 || info.channels > maxChannels)
        whyNot = "its " + containerName(info.format) + " header declares " +
                 juce::String(info.channels) + " channels (at most " + juce::String(maxChannels) +
                 " are supported)";
    else if (info.samplerate < minSampleRate || info.samplerate > maxSampleRate)
        whyNot = "its sample rate of " + juce::String(info.samplerate) + " Hz is not plausible";
    else if (info.frames <= 0)
        whyNot = "it holds no audio";
    else if (info.frames == SF_COUNT_MAX || (double)info.frames / info.samplerate > maxSeconds)
        whyNot = "its " + containerName(info.format) + " header declares a length no file has";
    else
    {
        const int sampleBytes = plainSampleBytes(info.format);
        // For plain samples the test divides instead of multiplying, so it cannot overflow. A
        // 1,000,000-byte 16-bit stereo file allows at most 250,000 frames. For codecs, a 1000-byte
        // file may claim up to 4,099,999 frames.
        const bool fits = sampleBytes > 0
                              ? info.frames <= bytes / ((juce::int64)sampleBytes * info.channels)
                              : info.frames / maxCodedFramesPerByte <= bytes;
        if (!fits)
            whyNot = "its " + containerName(info.format) +
                     " header declares more audio than the file's size can hold";
    }
    if (whyNot.isNotEmpty())
        return giveBack();

    reader->sampleRate = info.samplerate;
    reader->numChannels = (unsigned int)info.channels;
    reader->lengthInSamples = info.frames;
    // Frames arrive as float, so readSamples writes float values into the int* destination
    // buffers.
    reader->bitsPerSample = 32;
    reader->usesFloatingPointData = true;
    reader->lengthEstimated = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    reader->scratchFrames = scratchSize;
    reader->scratch.allocate((size_t)scratchSize * (size_t)info.channels, true);
    // libsndfile has just opened the file at frame 0, so the first read needs no seek.
    reader->position = 0;
    return reader;
}

SndfileAudioReader::~SndfileAudioReader()
{
    // Before the base deletes the stream libsndfile still refers to.
    if (file != nullptr)
        sf_close(file);
}

int SndfileAudioReader::decodeFrames(juce::int64 start, int numFrames)
{
    // Only counts frames: each chunk is decoded into scratch and overwritten by the next, so the
    // result is how far decoding gets from start.
    if (start < 0 || numFrames <= 0 || !seekTo(start))
        return 0;
    int done = 0;
    while (done < numFrames)
    {
        done += readChunk(numFrames - done);
        if (position < 0)
            break; // a short read: the end of what decodes
    }
    return done;
}

bool SndfileAudioReader::seekTo(juce::int64 frame)
{
    // A frame at or past decodedEnd fails at once, without asking libsndfile again.
    if (frame >= decodedEnd)
        return false;
    if (frame == position)
        return true;
    // position is cleared before the seek so that a failed seek leaves it unknown. decodedEnd then
    // drops to the frame that failed, and later requests there or beyond are refused at once.
    position = -1;
    if (sf_seek(file, frame, SEEK_SET) != frame)
    {
        decodedEnd = frame;
        return false;
    }
    position = frame;
    return true;
}

int SndfileAudioReader::readChunk(int maxFrames)
{
    // The chunk never exceeds scratchFrames, so scratch always has room; a negative result from
    // sf_readf_float counts as 0 frames.
    const int chunk = juce::jmin(maxFrames, scratchFrames);
    const auto got = (int)juce::jmax((sf_count_t)0, sf_readf_float(file, scratch.get(), chunk));
    if (got < chunk)
    {
        // The file ends here, whatever its header says.
        decodedEnd = juce::jmin(decodedEnd, position + got);
        position = -1; // wherever a short read leaves libsndfile
        return got;
    }
    position += got;
    return got;
}

bool SndfileAudioReader::readSamples(int* const* destChannels, int numDestChannels,
                                     int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                                     int numSamples)
{
    // This also shortens numSamples to the part that lies within lengthInSamples, which is why the
    // zero test comes after it.
    clearSamplesBeyondAvailableLength(destChannels, numDestChannels, startOffsetInDestBuffer,
                                      startSampleInFile, numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    const int channels = (int)numChannels;
    int done = 0;
    // A negative start or a failed seek skips decoding, and the whole range is filled with silence
    // below.
    const bool seeked = startSampleInFile >= 0 && seekTo(startSampleInFile);
    while (seeked && done < numSamples)
    {
        const int got = readChunk(numSamples - done);
        for (int ch = 0; ch < numDestChannels; ++ch)
        {
            auto* dest = reinterpret_cast<float*>(destChannels[ch]);
            if (dest == nullptr)
                continue;
            dest += startOffsetInDestBuffer + done;
            // Destination channels beyond the file's own channels get silence.
            if (ch >= channels)
            {
                juce::FloatVectorOperations::clear(dest, got);
                continue;
            }
            // A damaged float file may hold anything; nothing past full scale
            // or not a number reaches the speakers.
            const float* src = scratch.get() + ch;
            for (int i = 0; i < got; ++i, src += channels)
            {
                const float s = *src;
                dest[i] = std::isfinite(s) ? juce::jlimit(-1.0f, 1.0f, s) : 0.0f;
            }
        }
        done += got;
        if (position < 0)
            break;
    }

    // What did not decode plays as silence.
    if (done < numSamples)
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                juce::FloatVectorOperations::clear(reinterpret_cast<float*>(destChannels[ch]) +
                                                       startOffsetInDestBuffer + done,
                                                   numSamples - done);
    // true is returned even when nothing decoded, so the caller plays silence rather than treating
    // the read as an error.
    return true;
}
