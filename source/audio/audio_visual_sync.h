#pragma once

#include <cstdint>
#include <vector>

// The music and the demo clock: demo time advances with the music once it has started.
class AudioVisualSync {
public:
    AudioVisualSync();
    ~AudioVisualSync();
    AudioVisualSync(const AudioVisualSync&) = delete;
    AudioVisualSync& operator=(const AudioVisualSync&) = delete;

    std::uint32_t m_stream = 0;
    std::int64_t m_lastTick = 0;
    double m_deltaTime = 0.0;
    double m_demoTime = 0.0;
    bool m_started = false;
    bool m_paused = false;
    std::vector<char> m_musicData;
};
