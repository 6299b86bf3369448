#pragma once

// An output device for tests: a thread of its own pulls periods from the stream layer, as a real
// device does, and keeps every one of them. How many pulls it may make is handed out by the test
// (credits), so that a test can race its calls against the pulls and still bound how far the music
// runs between them. What it reports as heard lags what it pulled by a latency the test chooses.
#include "audio/output_device.h"
#include "audio/stream_layer_seams.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audio_fixtures {

class PulledPeriods {
public:
    void Add(std::vector<std::int16_t> period) {
        std::lock_guard lock(m_mutex);
        m_periods.push_back(std::move(period));
        m_changed.notify_all();
    }
    std::size_t Count() {
        std::lock_guard lock(m_mutex);
        return m_periods.size();
    }
    // Waits until at least `count` periods have been pulled.
    void WaitFor(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_periods.size() >= count; });
    }
    std::vector<std::vector<std::int16_t>> Periods() {
        std::lock_guard lock(m_mutex);
        return m_periods;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::vector<std::int16_t>> m_periods;
};

class PullingDevice final : public audio::OutputDevice {
public:
    struct Control {
        std::mutex mutex;
        std::condition_variable changed;
        // Pulls the device may still make; unlimited when negative.
        long credits = -1;
        std::uint64_t latencyFrames = 0;
        // When set, what the device reports as heard (never more than it pulled), instead of what
        // it pulled less the latency.
        std::atomic<std::int64_t> heard{-1};
        std::size_t periodFrames = audio::kDevicePeriodFrames;
        // What the device says it holds at most (FramesHeldAtMost); by default whatever it is handed.
        std::uint64_t heldAtMost = ~std::uint64_t{0};
        PulledPeriods pulled;
        std::atomic<std::uint64_t> filled{0};

        void Grant(long pulls) {
            std::lock_guard lock(mutex);
            credits = pulls < 0 ? -1 : std::max(credits, 0L) + pulls;
            changed.notify_all();
        }
    };

    PullingDevice(audio::FillFunction fill, Control& control) : m_fill(fill), m_control(control) {}
    ~PullingDevice() override {
        {
            std::lock_guard lock(m_control.mutex);
            m_stop = true;
            m_control.changed.notify_all();
        }
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    void Start() override {
        m_thread = std::thread([this] { Pull(); });
    }

    std::uint64_t FramesHeard() override {
        const std::uint64_t filled = m_control.filled.load();
        if (const std::int64_t heard = m_control.heard.load(); heard >= 0) {
            return std::min(static_cast<std::uint64_t>(heard), filled);
        }
        return filled > m_control.latencyFrames ? filled - m_control.latencyFrames : 0;
    }

    std::uint64_t FramesHeldAtMost() const override { return m_control.heldAtMost; }

private:
    void Pull() {
        for (;;) {
            {
                std::unique_lock lock(m_control.mutex);
                m_control.changed.wait(lock, [&] { return m_stop || m_control.credits != 0; });
                if (m_stop) {
                    return;
                }
                if (m_control.credits > 0) {
                    --m_control.credits;
                }
            }
            std::vector<std::int16_t> period(2 * m_control.periodFrames, 1);
            m_fill(period.data(), m_control.periodFrames);
            m_control.filled += m_control.periodFrames;
            m_control.pulled.Add(std::move(period));
        }
    }

    audio::FillFunction m_fill;
    Control& m_control;
    bool m_stop = false;
    std::thread m_thread;
};

// Makes the stream layer's Init open a PullingDevice driven by `control` while it lives.
inline audio::ScopedOutputDeviceOpener OpenPullingDevices(PullingDevice::Control& control) {
    return audio::ScopedOutputDeviceOpener([&control](int, std::uint32_t, audio::FillFunction fill) {
        return std::unique_ptr<audio::OutputDevice>(std::make_unique<PullingDevice>(fill, control));
    });
}

} // namespace audio_fixtures
