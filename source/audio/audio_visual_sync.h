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
//
// The clock follows what is heard, not what is handed to the output: on a real-time output it starts,
// and after a seek, restart or resume goes on, only once the first sample of the music from there
// is heard (the output's latency later, never longer than the device can hold), and each frame it
// leans gently towards the audible position of the music, so that the device's clock and the timer
// cannot drift apart. On the offline output nothing is heard late and the clock is the timer alone;
// so it is while the output's count of what it played cannot be believed.
class AudioVisualSync {
public:
    AudioVisualSync();
    ~AudioVisualSync();
    AudioVisualSync(const AudioVisualSync&) = delete;
    AudioVisualSync& operator=(const AudioVisualSync&) = delete;

    // Reads the music from the archive into memory and creates its stream. Reports any failure in a
    // message box and returns false; the demo then runs without sound.
    bool LoadMusic();
    // Plays `data` (a whole MP3 file) in place of the music, from where the music is now and as it
    // was (running, paused or not started yet); the demo time is kept. False when it cannot be
    // played: the music then stays as it was.
    bool ReplaceMusic(std::vector<char> data);
    // Moves music and demo time to `seconds` and starts both unless paused.
    void PlayFrom(double seconds);
    // Sends music and demo time back to 0, keeping them running or paused as they were.
    void Restart();
    // Plays the music from `startSeconds` to `endSeconds` over and over, wrapping exactly to the
    // sample; the picture's wrap is the caller's. EndMusicLoop plays on to the end again.
    void LoopMusic(double startSeconds, double endSeconds);
    void EndMusicLoop();
    // Pauses or resumes clock and music together; nothing before the music has started.
    void TogglePause();
    // The per-frame clock advance: while running, the time since the last tick, truncated to whole
    // microseconds, is this frame's step; following a real-time output it is first leaned towards
    // the music heard (by at most kClockCorrectionShare of it, and only for offsets up to
    // kLargestCorrectedOffset), and it is 0 until the music from the last start is heard. The step
    // is added to the demo time; when not running it is 0.
    void AdvanceClock();
    // Demo time less the position of the music being heard now, in seconds; not a number while no
    // music plays (none loaded, not started, paused, not heard yet or past its end) and while the
    // output's count of what it played cannot be believed (the clock then runs on the timer).
    double AudibleOffset() const;

    audio::StreamHandle m_stream = 0;
    std::int64_t m_lastTick = 0;
    double m_deltaTime = 0.0;
    double m_demoTime = 0.0;
    bool m_started = false;
    bool m_paused = false;
    std::vector<char> m_musicData;
    // The clock waits for the music's first sample to be heard: until m_lastTick, which lies ahead.
    bool m_waitingToBeHeard = false;

private:
    // Where the clock goes on from after a start, seek, restart or resume of playing music: now, or
    // when the samples the output already holds have been played.
    void ResumeWhenHeard();
    // Whether the clock follows the music heard: on a real-time output, unless a frame-stepped
    // time source drives the demo (its pictures must fall on exact frame times).
    static bool FollowsOutput();
};

// The most the clock leans towards the audible music in one frame, as a share of the frame's step:
// the picture runs at most this much faster or slower, never jumps.
inline constexpr double kClockCorrectionShare = 0.1;
// Offsets larger than this are not the device's drift but sound that is not there (a device that
// fell silent, a stall): the clock leaves them alone and runs on the timer.
inline constexpr double kLargestCorrectedOffset = 1.0;
