#include "audio/stream_layer.h"

#include "audio/music_stream.h"
#include "audio/output_device.h"
#include "audio/stream_layer_seams.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace audio {
namespace {

constexpr int kChannels = 2;
constexpr std::uint64_t kFrameBytes = kChannels * sizeof(std::int16_t);
// Fills remembered per stream, to find the sample heard now among those handed out earlier: 256
// device periods are about 6 s, far more than any output keeps queued.
constexpr std::size_t kHistoryFills = 256;

// One fill of the output, seen from one stream: which output frames it covered and which of the
// stream's frames went into them (none, start == end, while the stream did not play).
struct FillRecord {
    std::uint64_t outputStart = 0;
    std::uint64_t outputEnd = 0;
    std::uint64_t streamStart = 0;
    std::uint64_t streamEnd = 0;
};

class FillHistory {
public:
    void Add(const FillRecord& record) {
        if (record.outputEnd == record.outputStart) {
            return;
        }
        m_records[m_next] = record;
        m_next = (m_next + 1) % kHistoryFills;
        m_count = std::min(m_count + 1, kHistoryFills);
    }

    // The stream's frame at output frame `heard`; `current` when the output has played everything
    // it was handed (or nothing is known yet).
    std::uint64_t StreamFrameAt(std::uint64_t heard, std::uint64_t current) const {
        if (m_count == 0) {
            return current;
        }
        const FillRecord& newest = m_records[(m_next + kHistoryFills - 1) % kHistoryFills];
        if (heard >= newest.outputEnd) {
            return current;
        }
        for (std::size_t back = 1; back <= m_count; ++back) {
            const FillRecord& record = m_records[(m_next + kHistoryFills - back) % kHistoryFills];
            if (heard >= record.outputStart) {
                const std::uint64_t into = heard - record.outputStart;
                const std::uint64_t span = record.outputEnd - record.outputStart;
                return record.streamStart + (record.streamEnd - record.streamStart) * into / span;
            }
        }
        return m_records[(m_next + kHistoryFills - m_count) % kHistoryFills].streamStart;
    }

private:
    std::array<FillRecord, kHistoryFills> m_records{};
    std::size_t m_next = 0;
    std::size_t m_count = 0;
};

// A section the stream plays over and over, in the stream's frames: from `end` it goes on at `start`.
struct LoopRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// A fill wraps at a loop's end at most this often; a loop shorter than a fill over this many times
// (a few milliseconds) wraps late in that fill, never early.
constexpr std::size_t kMostPiecesPerFill = 16;

// One stream of the output. The main thread's calls only leave requests (state, a position to
// seek to, converted samples to drop); the mixer carries them out at its next fill, decoding with
// no lock held that those calls wait on, and reports back where the stream got to.
struct Entry {
    explicit Entry(std::unique_ptr<MusicStream> created)
        : music(std::move(created)), sampleRate(music->SampleRate()), length(music->LengthFrames()) {}

    // The mixer's own, used only while a fill is under way (or with every lock held).
    std::unique_ptr<MusicStream> music;
    struct Taken {
        StreamState state = StreamState::Stopped;
        std::optional<std::uint64_t> seekTo;
        bool dropConverted = false;
        std::uint64_t requests = 0;
        std::optional<LoopRange> loop;
        // The stretches of the stream this fill played, in output order: more than one when it
        // wrapped at the loop's end.
        std::array<FillRecord, kMostPiecesPerFill> pieces{};
        std::size_t pieceCount = 0;
        bool ended = false;
    } taken;

    const std::uint32_t sampleRate;
    const std::uint64_t length;

    // Guarded by Output::control.
    StreamState state = StreamState::Stopped;
    std::optional<std::uint64_t> seekTo;
    bool dropConverted = false;
    std::optional<LoopRange> loop;
    // The frame handed out next, as the last fill left it.
    std::uint64_t position = 0;
    // Counts the main thread's changes, so that a fill that ran meanwhile does not undo one it never saw.
    std::uint64_t requests = 0;
    FillHistory history;
};

// Everything the layer owns, under two locks. `control` guards the requests and what the fills
// report; every call of the main thread takes it, and a fill holds it only to copy requests in and
// results out, never while decoding. `mixing` is held for a whole fill; the main thread takes it
// only to add or remove streams or the device (then always before `control`).
struct Output {
    std::mutex mixing;
    std::mutex control;
    bool initialised = false;
    bool offline = false;
    std::unique_ptr<OutputDevice> device;
    std::uint32_t rate = 0;
    std::map<StreamHandle, std::unique_ptr<Entry>> streams;
    StreamHandle nextHandle = 1;
    // Output frames handed out since Init.
    std::uint64_t handedFrames = 0;
    std::vector<std::int32_t> mix;
    OutputDeviceOpener opener;
    std::function<void()> decodeHook;
};

Output& TheOutput() {
    // Never destroyed: the device thread may still be mixing while static objects are torn down
    // at exit if the owner never called Free.
    static Output* output = new Output;
    return *output;
}

Entry* Find(Output& output, StreamHandle stream) {
    const auto found = output.streams.find(stream);
    return found == output.streams.end() ? nullptr : found->second.get();
}

// Output frames of `music` up to the stream frame `end`: exact when the file has the output's rate.
std::size_t OutputFramesUntil(const MusicStream& music, std::uint32_t outputRate, std::uint64_t end) {
    const std::uint64_t position = music.PositionFrames();
    if (position >= end) {
        return 0;
    }
    const std::uint64_t frames = (end - position) * outputRate / music.SampleRate();
    return static_cast<std::size_t>(std::max<std::uint64_t>(frames, 1));
}

// Mixes `frames` output frames of a playing stream into `mix`, going back to the loop's start
// whenever its end is reached, and notes which stretches of the stream went where.
void MixPlaying(MusicStream& music, Entry::Taken& taken, std::span<std::int32_t> mix, std::size_t frames,
                std::uint64_t outputStart, std::uint32_t outputRate) {
    std::size_t done = 0;
    while (done < frames) {
        const bool looping = taken.loop && taken.loop->start < taken.loop->end;
        if (looping && music.PositionFrames() >= taken.loop->end) {
            music.SetPosition(taken.loop->start);
        }
        std::size_t piece = frames - done;
        // The last piece there is room for plays on to the end of the fill.
        if (looping && taken.pieceCount + 1 < kMostPiecesPerFill) {
            piece = std::min(piece, OutputFramesUntil(music, outputRate, taken.loop->end));
        }
        const std::uint64_t streamStart = music.PositionFrames();
        music.MixInto(mix.subspan(done * kChannels), piece);
        taken.pieces[taken.pieceCount++] = {outputStart + done, outputStart + done + piece, streamStart,
                                            music.PositionFrames()};
        done += piece;
        if (music.GetState() != MusicStream::State::Playing) {
            break;
        }
    }
    if (taken.pieceCount == 0) {
        const std::uint64_t at = music.PositionFrames();
        taken.pieces[0] = {outputStart, outputStart + frames, at, at};
        taken.pieceCount = 1;
    }
}

// One fill of `frames` frames: every playing stream summed into `out`, saturating at the 16-bit
// range. Called with `mixing` held.
void Mix(Output& output, std::int16_t* out, std::size_t frames) {
    std::uint64_t outputStart = 0;
    {
        std::lock_guard lock(output.control);
        outputStart = output.handedFrames;
        for (auto& [handle, entry] : output.streams) {
            Entry::Taken& taken = entry->taken;
            taken.state = entry->state;
            taken.seekTo = std::exchange(entry->seekTo, std::nullopt);
            taken.dropConverted = std::exchange(entry->dropConverted, false);
            taken.requests = entry->requests;
            taken.loop = entry->loop;
        }
    }
    if (output.decodeHook) {
        output.decodeHook();
    }
    output.mix.assign(frames * kChannels, 0);
    for (auto& [handle, entry] : output.streams) {
        Entry::Taken& taken = entry->taken;
        MusicStream& music = *entry->music;
        if (taken.dropConverted) {
            music.Stop();
        }
        if (taken.seekTo) {
            music.SetPosition(*taken.seekTo);
        }
        taken.pieceCount = 0;
        taken.ended = false;
        if (taken.state == StreamState::Playing) {
            music.Play();
            MixPlaying(music, taken, std::span(output.mix), frames, outputStart, output.rate);
            taken.ended = music.GetState() == MusicStream::State::Stopped;
        } else {
            const std::uint64_t at = music.PositionFrames();
            taken.pieces[0] = {outputStart, outputStart + frames, at, at};
            taken.pieceCount = 1;
        }
    }
    for (std::size_t i = 0; i < output.mix.size(); ++i) {
        out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(output.mix[i], -32768, 32767));
    }
    std::lock_guard lock(output.control);
    output.handedFrames = outputStart + frames;
    for (auto& [handle, entry] : output.streams) {
        const Entry::Taken& taken = entry->taken;
        entry->position = taken.pieces[taken.pieceCount - 1].streamEnd;
        if (taken.ended && entry->requests == taken.requests) {
            entry->state = StreamState::Stopped;
        }
        for (std::size_t piece = 0; piece < taken.pieceCount; ++piece) {
            entry->history.Add(taken.pieces[piece]);
        }
    }
}

void DeviceFill(std::int16_t* out, std::size_t frames) {
    Output& output = TheOutput();
    std::lock_guard lock(output.mixing);
    Mix(output, out, frames);
}

template <typename Action>
bool WithStream(StreamHandle stream, Action action) {
    Output& output = TheOutput();
    std::lock_guard lock(output.control);
    Entry* found = Find(output, stream);
    return found != nullptr && action(*found);
}

// The output frames heard so far; nothing when the device's count cannot be right. A device asks
// for samples only when it has room for them, so it never holds more than FramesHeldAtMost: a count
// further behind the frames handed out than that is one that stopped moving while the device kept
// playing, or one in another unit. Believing it would make the clock wait, after a start, for as long
// as the count has been wrong. Called with `control` held.
std::optional<std::uint64_t> FramesHeardLocked(Output& output) {
    if (output.device == nullptr) {
        // The offline output is heard as it is pulled.
        return output.handedFrames;
    }
    const std::uint64_t heard = std::min(output.device->FramesHeard(), output.handedFrames);
    if (output.handedFrames - heard > output.device->FramesHeldAtMost()) {
        return std::nullopt;
    }
    return heard;
}

} // namespace

ScopedOutputDeviceOpener::ScopedOutputDeviceOpener(OutputDeviceOpener open)
    : m_previous(std::exchange(TheOutput().opener, std::move(open))) {}

ScopedOutputDeviceOpener::~ScopedOutputDeviceOpener() {
    TheOutput().opener = std::move(m_previous);
}

ScopedDecodeHook::ScopedDecodeHook(std::function<void()> hook) {
    Output& output = TheOutput();
    std::lock_guard lock(output.mixing);
    m_previous = std::exchange(output.decodeHook, std::move(hook));
}

ScopedDecodeHook::~ScopedDecodeHook() {
    Output& output = TheOutput();
    std::lock_guard lock(output.mixing);
    output.decodeHook = std::move(m_previous);
}

bool Init(int device, std::uint32_t frequency) {
    Output& output = TheOutput();
    std::unique_lock mixing(output.mixing);
    std::unique_lock lock(output.control);
    if (output.initialised || frequency == 0 || frequency > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    output.handedFrames = 0;
    if (device == kOfflineDevice) {
        output.initialised = true;
        output.offline = true;
        output.rate = frequency;
        return true;
    }
    std::unique_ptr<OutputDevice> opened = output.opener ? output.opener(device, frequency, DeviceFill)
                                                         : OutputDevice::Open(device, frequency, DeviceFill);
    if (!opened) {
        return false;
    }
    OutputDevice* started = opened.get();
    output.initialised = true;
    output.offline = false;
    output.device = std::move(opened);
    output.rate = frequency;
    // The device thread fills under the device's own lock and then takes ours: never the other way round.
    lock.unlock();
    mixing.unlock();
    started->Start();
    return true;
}

StreamHandle CreateStreamFromMemory(std::span<const std::byte> file) {
    Output& output = TheOutput();
    std::uint32_t rate = 0;
    {
        std::lock_guard lock(output.control);
        if (!output.initialised) {
            return 0;
        }
        rate = output.rate;
    }
    // Opening scans the file; the device keeps mixing meanwhile.
    std::unique_ptr<MusicStream> created = MusicStream::Create(file, rate);
    if (!created) {
        return 0;
    }
    auto entry = std::make_unique<Entry>(std::move(created));
    std::lock_guard mixing(output.mixing);
    std::lock_guard lock(output.control);
    if (!output.initialised || output.nextHandle == 0) {
        return 0;
    }
    const StreamHandle handle = output.nextHandle++;
    output.streams.emplace(handle, std::move(entry));
    return handle;
}

std::uint64_t SecondsToBytes(StreamHandle stream, double seconds) {
    std::uint64_t bytes = kNoPosition;
    WithStream(stream, [&](Entry& found) {
        const double frames = std::floor(seconds * static_cast<double>(found.sampleRate));
        // Negative, not a number, or beyond any position a byte count can hold.
        if (!(frames >= 0.0) || frames >= 0x1p60) {
            return false;
        }
        bytes = static_cast<std::uint64_t>(frames) * kFrameBytes;
        return true;
    });
    return bytes;
}

double BytesToSeconds(StreamHandle stream, std::uint64_t bytePosition) {
    double seconds = -1.0;
    WithStream(stream, [&](Entry& found) {
        seconds = static_cast<double>(bytePosition / kFrameBytes) / static_cast<double>(found.sampleRate);
        return true;
    });
    return seconds;
}

bool SetPosition(StreamHandle stream, std::uint64_t bytePosition) {
    return bytePosition != kNoPosition && WithStream(stream, [&](Entry& found) {
               const std::uint64_t frame = bytePosition / kFrameBytes;
               if (frame > found.length) {
                   return false;
               }
               found.seekTo = frame;
               ++found.requests;
               return true;
           });
}

bool SetLoop(StreamHandle stream, std::uint64_t startByte, std::uint64_t endByte) {
    return WithStream(stream, [&](Entry& found) {
        const std::uint64_t start = startByte / kFrameBytes;
        const std::uint64_t end = std::min(endByte / kFrameBytes, found.length);
        if (startByte == kNoPosition || endByte == kNoPosition || start >= end) {
            return false;
        }
        found.loop = LoopRange{start, end};
        return true;
    });
}

bool ClearLoop(StreamHandle stream) {
    return WithStream(stream, [](Entry& found) {
        found.loop.reset();
        return true;
    });
}

bool Play(StreamHandle stream) {
    return WithStream(stream, [](Entry& found) {
        found.state = StreamState::Playing;
        ++found.requests;
        return true;
    });
}

bool Pause(StreamHandle stream) {
    return WithStream(stream, [](Entry& found) {
        if (found.state != StreamState::Playing) {
            return false;
        }
        found.state = StreamState::Paused;
        ++found.requests;
        return true;
    });
}

bool Stop(StreamHandle stream) {
    return WithStream(stream, [](Entry& found) {
        found.state = StreamState::Stopped;
        found.dropConverted = true;
        ++found.requests;
        return true;
    });
}

bool FreeStream(StreamHandle stream) {
    Output& output = TheOutput();
    // Waits for a fill under way to finish with the stream's bytes.
    std::lock_guard mixing(output.mixing);
    std::lock_guard lock(output.control);
    return output.streams.erase(stream) != 0;
}

bool Free() {
    Output& output = TheOutput();
    std::unique_ptr<OutputDevice> device;
    {
        std::lock_guard lock(output.control);
        if (!output.initialised) {
            return false;
        }
    }
    {
        std::lock_guard mixing(output.mixing);
        std::lock_guard lock(output.control);
        device = std::move(output.device);
    }
    // Closing waits for the device thread to leave its last fill, so it must run without the locks.
    device.reset();
    {
        std::lock_guard mixing(output.mixing);
        std::lock_guard lock(output.control);
        output.streams.clear();
        output.initialised = false;
        output.offline = false;
        output.rate = 0;
        output.handedFrames = 0;
    }
    return true;
}

StreamState GetState(StreamHandle stream) {
    StreamState state = StreamState::Stopped;
    WithStream(stream, [&](Entry& found) {
        state = found.state;
        return true;
    });
    return state;
}

std::uint64_t GetPosition(StreamHandle stream) {
    std::uint64_t bytes = 0;
    WithStream(stream, [&](Entry& found) {
        bytes = found.seekTo.value_or(found.position) * kFrameBytes;
        return true;
    });
    return bytes;
}

std::uint64_t GetLength(StreamHandle stream) {
    std::uint64_t bytes = 0;
    WithStream(stream, [&](Entry& found) {
        bytes = found.length * kFrameBytes;
        return true;
    });
    return bytes;
}

std::uint64_t GetAudiblePosition(StreamHandle stream) {
    Output& output = TheOutput();
    std::lock_guard lock(output.control);
    Entry* found = Find(output, stream);
    if (found == nullptr) {
        return 0;
    }
    const std::uint64_t current = found->seekTo.value_or(found->position);
    return found->history.StreamFrameAt(FramesHeardLocked(output).value_or(output.handedFrames), current) * kFrameBytes;
}

double OutputLatency() {
    Output& output = TheOutput();
    std::lock_guard lock(output.control);
    if (!output.initialised) {
        return 0.0;
    }
    const std::uint64_t heard = FramesHeardLocked(output).value_or(output.handedFrames);
    return static_cast<double>(output.handedFrames - heard) / static_cast<double>(output.rate);
}

bool KnowsWhatIsHeard() {
    Output& output = TheOutput();
    std::lock_guard lock(output.control);
    return output.initialised && FramesHeardLocked(output).has_value();
}

bool PlaysInRealTime() {
    Output& output = TheOutput();
    std::lock_guard lock(output.control);
    return output.initialised && !output.offline;
}

bool RenderOffline(std::span<std::int16_t> interleavedStereo) {
    Output& output = TheOutput();
    std::lock_guard mixing(output.mixing);
    {
        std::lock_guard lock(output.control);
        if (!output.initialised || !output.offline || interleavedStereo.size() % kChannels != 0) {
            return false;
        }
    }
    Mix(output, interleavedStereo.data(), interleavedStereo.size() / kChannels);
    return true;
}

} // namespace audio
