// Backend audio/win32 (Windows): the output device on waveOut, fed by a thread of ours that keeps
// four blocks queued (about 93 ms); what is heard is the device's own played position. The rate
// converter is the shared sinc converter.
#include "audio/output_device.h"
#include "audio/win32/waveout_calls.h"
#include "platform/console.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace audio {
namespace {

constexpr int kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(std::int16_t);
// Blocks queued on the device at once: one playing, the others filled ahead so that a late wake-up
// of the feeding thread is not heard.
constexpr std::size_t kBlocks = 4;
// Blocks whose writes may fail one after another before the device is given up: about two seconds.
constexpr int kFailedWritesBeforeSilence = 86;

void ReportToDebugger(std::string_view text) {
    platform::DebugOutput(text);
}

// The multimedia system's wave output. A thread of ours keeps every block queued: it sleeps on the
// event the device signals whenever it has played a block, refills the played ones and queues them
// again. A write the device refuses is reported once; the block is tried again a period later, and
// when writes keep failing the device falls silent, as a demo without a sound device is.
class WaveOutDevice final : public OutputDevice {
public:
    WaveOutDevice(HWAVEOUT device, HANDLE blockDone, FillFunction fill, std::uint32_t frequency)
        : m_device(device), m_blockDone(blockDone), m_fill(fill), m_calls(TheWaveOutCalls()),
          m_periodMilliseconds(static_cast<DWORD>(kDevicePeriodFrames * 1000 / frequency)) {}

    // Prepares every block; false (reported) when the device refuses one.
    bool PrepareBlocks() {
        for (std::size_t i = 0; i < kBlocks; ++i) {
            m_samples[i].assign(kDevicePeriodFrames * kChannels, 0);
            WAVEHDR& header = m_headers[i];
            header = WAVEHDR{};
            header.lpData = reinterpret_cast<LPSTR>(m_samples[i].data());
            header.dwBufferLength = static_cast<DWORD>(m_samples[i].size() * sizeof(std::int16_t));
            const MMRESULT result = m_calls.prepareHeader(m_device, &header, sizeof header);
            if (result != MMSYSERR_NOERROR) {
                m_calls.report("audio: waveOutPrepareHeader failed (" + std::to_string(result) +
                               "); the music stays silent\n");
                return false;
            }
            m_prepared[i] = true;
            header.dwFlags |= WHDR_DONE; // free to be filled
        }
        return true;
    }

    ~WaveOutDevice() override {
        if (m_thread.joinable()) {
            m_stop = true;
            SetEvent(m_blockDone);
            m_thread.join();
        }
        waveOutReset(m_device); // hands every queued block back
        for (std::size_t i = 0; i < kBlocks; ++i) {
            if (m_prepared[i]) {
                waveOutUnprepareHeader(m_device, &m_headers[i], sizeof m_headers[i]);
            }
        }
        waveOutClose(m_device);
        CloseHandle(m_blockDone);
    }
    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;

    void Start() override {
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { Feed(); });
        }
    }

    // The device's played position, plus what was filled but never reached it (refused writes and
    // everything after the device fell silent), which will never be heard either.
    std::uint64_t FramesHeard() override {
        MMTIME time{};
        time.wType = TIME_SAMPLES;
        std::lock_guard lock(m_positionMutex);
        if (m_calls.getPosition(m_device, &time, sizeof time) == MMSYSERR_NOERROR) {
            std::uint64_t played = m_lastPlayed;
            if (time.wType == TIME_SAMPLES) {
                played = time.u.sample;
            } else if (time.wType == TIME_BYTES) {
                played = time.u.cb / kFrameBytes;
            }
            // The position counts in 32 bits; it wraps after some 27 hours at 44100 Hz.
            m_lastPlayed = played;
        }
        return m_lastPlayed + m_framesNeverPlayed.load();
    }

    // Every block queued, and one block more for the steps the played position moves in.
    std::uint64_t FramesHeldAtMost() const override { return (kBlocks + 1) * kDevicePeriodFrames; }

private:
    // The driver sets a block's done flag on its own thread: read and cleared atomically.
    static bool TakeIfDone(WAVEHDR& header) {
        std::atomic_ref<DWORD> flags(header.dwFlags);
        if ((flags.load(std::memory_order_acquire) & WHDR_DONE) == 0) {
            return false;
        }
        flags.fetch_and(~static_cast<DWORD>(WHDR_DONE), std::memory_order_acq_rel);
        return true;
    }

    void Feed() {
        int failedInARow = 0;
        bool reported = false;
        while (!m_stop) {
            bool refused = false;
            for (std::size_t i = 0; i < kBlocks && !m_stop; ++i) {
                WAVEHDR& header = m_headers[i];
                if (!TakeIfDone(header)) {
                    continue;
                }
                m_fill(m_samples[i].data(), kDevicePeriodFrames);
                const MMRESULT result = m_calls.write(m_device, &header, sizeof header);
                if (result == MMSYSERR_NOERROR) {
                    failedInARow = 0;
                    continue;
                }
                refused = true;
                m_framesNeverPlayed += kDevicePeriodFrames;
                std::atomic_ref<DWORD>(header.dwFlags).fetch_or(WHDR_DONE, std::memory_order_acq_rel);
                if (!reported) {
                    reported = true;
                    m_calls.report("audio: waveOutWrite failed (" + std::to_string(result) +
                                   "); the music is tried again and falls silent if the device keeps refusing it\n");
                }
                if (++failedInARow >= kFailedWritesBeforeSilence) {
                    FallSilent();
                    return;
                }
                break; // the refused block is tried again a period later
            }
            // A refused block raises no done event: wake for it after one period.
            WaitForSingleObject(m_blockDone, refused ? m_periodMilliseconds : INFINITE);
        }
    }

    // From now on nothing is asked of the fill function; the thread only waits to be stopped.
    void FallSilent() {
        while (!m_stop) {
            WaitForSingleObject(m_blockDone, INFINITE);
        }
    }

    HWAVEOUT m_device;
    HANDLE m_blockDone;
    FillFunction m_fill;
    const WaveOutCalls m_calls;
    const DWORD m_periodMilliseconds;
    std::array<std::vector<std::int16_t>, kBlocks> m_samples;
    std::array<WAVEHDR, kBlocks> m_headers{};
    std::array<bool, kBlocks> m_prepared{};
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_framesNeverPlayed{0};
    std::mutex m_positionMutex;
    std::uint64_t m_lastPlayed = 0;
    std::thread m_thread;
};

} // namespace

WaveOutCalls& TheWaveOutCalls() {
    static WaveOutCalls calls{waveOutPrepareHeader, waveOutWrite, waveOutGetPosition, ReportToDebugger};
    return calls;
}

std::unique_ptr<OutputDevice> OutputDevice::Open(int device, std::uint32_t frequency, FillFunction fill) {
    if (device < -1 || device == 0 || fill == nullptr) {
        return nullptr;
    }
    // Devices are numbered from 1 in the order the system lists them; -1 is the wave mapper, which
    // plays on the system's default output.
    const UINT id = device == -1 ? WAVE_MAPPER : static_cast<UINT>(device - 1);
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = kChannels;
    format.nSamplesPerSec = frequency;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(kChannels * sizeof(std::int16_t));
    format.nAvgBytesPerSec = frequency * format.nBlockAlign;
    HANDLE blockDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (blockDone == nullptr) {
        return nullptr;
    }
    HWAVEOUT opened = nullptr;
    if (waveOutOpen(&opened, id, &format, reinterpret_cast<DWORD_PTR>(blockDone), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
        CloseHandle(blockDone);
        return nullptr;
    }
    auto created = std::make_unique<WaveOutDevice>(opened, blockDone, fill, frequency);
    if (!created->PrepareBlocks()) {
        return nullptr; // a device that cannot queue a block is no device: the demo runs silent
    }
    return created;
}

} // namespace audio
