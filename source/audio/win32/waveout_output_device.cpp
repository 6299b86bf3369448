#include "audio/output_device.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace audio {
namespace {

constexpr int kChannels = 2;
// Blocks queued on the device at once: one playing, the others filled ahead so that a late wake-up
// of the feeding thread is not heard.
constexpr std::size_t kBlocks = 4;

// The multimedia system's wave output. A thread of ours keeps every block queued: it sleeps on the
// event the device signals whenever it has played a block, refills the played ones and queues them
// again.
class WaveOutDevice final : public OutputDevice {
public:
    WaveOutDevice(HWAVEOUT device, HANDLE blockDone, FillFunction fill)
        : m_device(device), m_blockDone(blockDone), m_fill(fill) {
        for (std::size_t i = 0; i < kBlocks; ++i) {
            m_samples[i].assign(kDevicePeriodFrames * kChannels, 0);
            WAVEHDR& header = m_headers[i];
            header = WAVEHDR{};
            header.lpData = reinterpret_cast<LPSTR>(m_samples[i].data());
            header.dwBufferLength = static_cast<DWORD>(m_samples[i].size() * sizeof(std::int16_t));
            waveOutPrepareHeader(m_device, &header, sizeof header);
            header.dwFlags |= WHDR_DONE; // free to be filled
        }
    }

    ~WaveOutDevice() override {
        if (m_thread.joinable()) {
            m_stop = true;
            SetEvent(m_blockDone);
            m_thread.join();
        }
        waveOutReset(m_device); // hands every queued block back
        for (WAVEHDR& header : m_headers) {
            waveOutUnprepareHeader(m_device, &header, sizeof header);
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

private:
    void Feed() {
        while (!m_stop) {
            for (std::size_t i = 0; i < kBlocks && !m_stop; ++i) {
                WAVEHDR& header = m_headers[i];
                if ((header.dwFlags & WHDR_DONE) == 0) {
                    continue;
                }
                header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
                m_fill(m_samples[i].data(), kDevicePeriodFrames);
                waveOutWrite(m_device, &header, sizeof header);
            }
            WaitForSingleObject(m_blockDone, INFINITE);
        }
    }

    HWAVEOUT m_device;
    HANDLE m_blockDone;
    FillFunction m_fill;
    std::array<std::vector<std::int16_t>, kBlocks> m_samples;
    std::array<WAVEHDR, kBlocks> m_headers{};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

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
    return std::make_unique<WaveOutDevice>(opened, blockDone, fill);
}

} // namespace audio
