#include "audio/stream_layer.h"

#include "audio/music_stream.h"
#include "audio/output_device.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace audio {
namespace {

constexpr int kChannels = 2;
constexpr std::uint64_t kFrameBytes = kChannels * sizeof(std::int16_t);

// Everything the layer owns. The device's thread mixes under `mutex`; the main thread takes it for
// every call, so neither ever sees a stream half-changed.
struct Output {
    std::mutex mutex;
    bool initialised = false;
    bool offline = false;
    std::unique_ptr<OutputDevice> device;
    std::uint32_t rate = 0;
    std::map<StreamHandle, std::unique_ptr<MusicStream>> streams;
    StreamHandle nextHandle = 1;
    std::vector<std::int32_t> mix;
};

Output& TheOutput() {
    // Never destroyed: the device thread may still be mixing while static objects are torn down
    // at exit if the owner never called Free.
    static Output* output = new Output;
    return *output;
}

MusicStream* Find(Output& output, StreamHandle stream) {
    const auto found = output.streams.find(stream);
    return found == output.streams.end() ? nullptr : found->second.get();
}

// Sums every playing stream into `out`, saturating at the 16-bit range. Called with the lock held.
void MixLocked(Output& output, std::int16_t* out, std::size_t frames) {
    output.mix.assign(frames * kChannels, 0);
    for (auto& entry : output.streams) {
        entry.second->MixInto(output.mix, frames);
    }
    for (std::size_t i = 0; i < output.mix.size(); ++i) {
        out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(output.mix[i], -32768, 32767));
    }
}

void DeviceFill(std::int16_t* out, std::size_t frames) {
    Output& output = TheOutput();
    std::lock_guard lock(output.mutex);
    MixLocked(output, out, frames);
}

template <typename Action>
bool WithStream(StreamHandle stream, Action action) {
    Output& output = TheOutput();
    std::lock_guard lock(output.mutex);
    MusicStream* found = Find(output, stream);
    return found != nullptr && action(*found);
}

} // namespace

bool Init(int device, std::uint32_t frequency) {
    Output& output = TheOutput();
    std::unique_lock lock(output.mutex);
    if (output.initialised || frequency == 0 || frequency > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    if (device == kOfflineDevice) {
        output.initialised = true;
        output.offline = true;
        output.rate = frequency;
        return true;
    }
    std::unique_ptr<OutputDevice> opened = OutputDevice::Open(device, frequency, DeviceFill);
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
    started->Start();
    return true;
}

StreamHandle CreateStreamFromMemory(std::span<const std::byte> file) {
    Output& output = TheOutput();
    std::uint32_t rate = 0;
    {
        std::lock_guard lock(output.mutex);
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
    std::lock_guard lock(output.mutex);
    if (!output.initialised || output.nextHandle == 0) {
        return 0;
    }
    const StreamHandle handle = output.nextHandle++;
    output.streams.emplace(handle, std::move(created));
    return handle;
}

std::uint64_t SecondsToBytes(StreamHandle stream, double seconds) {
    std::uint64_t bytes = kNoPosition;
    WithStream(stream, [&](MusicStream& found) {
        const double frames = std::floor(seconds * static_cast<double>(found.SampleRate()));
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
    WithStream(stream, [&](MusicStream& found) {
        seconds = static_cast<double>(bytePosition / kFrameBytes) / static_cast<double>(found.SampleRate());
        return true;
    });
    return seconds;
}

bool SetPosition(StreamHandle stream, std::uint64_t bytePosition) {
    return bytePosition != kNoPosition &&
           WithStream(stream, [&](MusicStream& found) { return found.SetPosition(bytePosition / kFrameBytes); });
}

bool Play(StreamHandle stream) {
    return WithStream(stream, [](MusicStream& found) { return found.Play(); });
}

bool Pause(StreamHandle stream) {
    return WithStream(stream, [](MusicStream& found) { return found.Pause(); });
}

bool Stop(StreamHandle stream) {
    return WithStream(stream, [](MusicStream& found) { return found.Stop(); });
}

bool FreeStream(StreamHandle stream) {
    Output& output = TheOutput();
    std::lock_guard lock(output.mutex);
    return output.streams.erase(stream) != 0;
}

bool Free() {
    Output& output = TheOutput();
    std::unique_ptr<OutputDevice> device;
    {
        std::lock_guard lock(output.mutex);
        if (!output.initialised) {
            return false;
        }
        device = std::move(output.device);
    }
    // Closing waits for the device thread to leave its last fill, so it must run without the lock.
    device.reset();
    {
        std::lock_guard lock(output.mutex);
        output.streams.clear();
        output.initialised = false;
        output.offline = false;
        output.rate = 0;
    }
    return true;
}

StreamState GetState(StreamHandle stream) {
    StreamState state = StreamState::Stopped;
    WithStream(stream, [&](MusicStream& found) {
        switch (found.GetState()) {
        case MusicStream::State::Stopped: state = StreamState::Stopped; break;
        case MusicStream::State::Playing: state = StreamState::Playing; break;
        case MusicStream::State::Paused: state = StreamState::Paused; break;
        }
        return true;
    });
    return state;
}

std::uint64_t GetPosition(StreamHandle stream) {
    std::uint64_t bytes = 0;
    WithStream(stream, [&](MusicStream& found) {
        bytes = found.PositionFrames() * kFrameBytes;
        return true;
    });
    return bytes;
}

std::uint64_t GetLength(StreamHandle stream) {
    std::uint64_t bytes = 0;
    WithStream(stream, [&](MusicStream& found) {
        bytes = found.LengthFrames() * kFrameBytes;
        return true;
    });
    return bytes;
}

bool RenderOffline(std::span<std::int16_t> interleavedStereo) {
    Output& output = TheOutput();
    std::lock_guard lock(output.mutex);
    if (!output.initialised || !output.offline || interleavedStereo.size() % kChannels != 0) {
        return false;
    }
    MixLocked(output, interleavedStereo.data(), interleavedStereo.size() / kChannels);
    return true;
}

} // namespace audio
