#pragma once

#include "audio/stream_layer.h"

#include <cstdint>
#include <vector>

// The only music of the demo, inside the embedded archive.
inline constexpr const char* kMusicFileName = "dat/vertical-cosmos_34.mp3";
// The output rate the music device is opened with.
inline constexpr std::uint32_t kMusicOutputRate = 44100;

// The music and the demo clock. The clock stands still until the music is first started; from then
// on it runs with the monotonic clock, frame by frame, and stops and jumps together with the music.
// Constructing it opens the audio output; destroying it closes the output and releases the music.
class AudioVisualSync {
public:
    AudioVisualSync();
    ~AudioVisualSync();
    AudioVisualSync(const AudioVisualSync&) = delete;
    AudioVisualSync& operator=(const AudioVisualSync&) = delete;

    // Reads the music from the archive into memory and creates its stream. Reports any failure in a
    // message box and returns false; the demo then runs without sound.
    bool LoadMusic();
    // Moves music and demo time to `seconds` and starts both unless paused.
    void PlayFrom(double seconds);
    // Sends music and demo time back to 0, keeping them running or paused as they were.
    void Restart();
    // Pauses or resumes clock and music together; nothing before the music has started.
    void TogglePause();
    // The per-frame clock advance: while running, the whole microseconds since the last tick become
    // this frame's step and are added to the demo time; otherwise the step is 0.
    void AdvanceClock();

    audio::StreamHandle m_stream = 0;
    std::int64_t m_lastTick = 0;
    double m_deltaTime = 0.0;
    double m_demoTime = 0.0;
    bool m_started = false;
    bool m_paused = false;
    std::vector<char> m_musicData;
};
