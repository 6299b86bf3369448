#include "audio/audio_visual_sync.h"

#include "audio/steady_clock.h"
#include "platform/message_box.h"

#include <physfs.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <span>
#include <string>

namespace {

constexpr const char* kLoaderCaption = "AudioVisualSync";
constexpr const char* kStreamCaption = "Scene";

void Report(const char* text, const char* caption) {
    platform::ShowMessage(nullptr, text, caption);
}

} // namespace

AudioVisualSync::AudioVisualSync() {
    // Without an audio device this fails quietly: the stream cannot be created later and the demo
    // runs silent.
    audio::Init(audio::kDefaultDevice, kMusicOutputRate);
    m_lastTick = audio::SteadyClockNow();
}

AudioVisualSync::~AudioVisualSync() {
    // The output reads m_musicData until it is freed, so the bytes go only afterwards.
    audio::Free();
    m_stream = 0;
    m_musicData.clear();
    m_musicData.shrink_to_fit();
}

bool AudioVisualSync::LoadMusic() {
    if (m_stream != 0) {
        // The stream reads the buffer about to be replaced: it must go first.
        audio::FreeStream(m_stream);
        m_stream = 0;
    }
    if (PHYSFS_exists(kMusicFileName) == 0) {
        platform::ShowMessage(nullptr, platform::Utf8ToUtf16(kMusicFileName) + u" doesn't exist", kLoaderCaption);
        return false;
    }
    PHYSFS_File* file = PHYSFS_openRead(kMusicFileName);
    if (file == nullptr) {
        Report("PHYSFS_openRead", kLoaderCaption);
        return false;
    }
    const PHYSFS_sint64 length = PHYSFS_fileLength(file);
    if (length < 0) {
        Report("fileSize", kLoaderCaption);
        PHYSFS_close(file);
        return false;
    }
    try {
        m_musicData.resize(static_cast<std::size_t>(length));
        const PHYSFS_sint64 read = PHYSFS_readBytes(file, m_musicData.data(), static_cast<PHYSFS_uint64>(length));
        PHYSFS_close(file);
        file = nullptr;
        if (read != length) {
            Report("Failed to read entire file", kStreamCaption);
            return false;
        }
        m_stream = audio::CreateStreamFromMemory(std::as_bytes(std::span(m_musicData)));
        if (m_stream == 0) {
            Report("BASS_StreamCreateFile failed.", kStreamCaption);
            return false;
        }
        return true;
    } catch (const std::exception&) {
        Report("BASS_StreamCreateFile failed", kStreamCaption);
        // The file is closed once only: after the read it already is.
        if (file != nullptr) {
            PHYSFS_close(file);
        }
        return false;
    }
}

void AudioVisualSync::ResumeWhenHeard() {
    m_lastTick = audio::SteadyClockNow();
    m_waitingToBeHeard = false;
    if (m_stream == 0 || m_paused || !FollowsOutput()) {
        return;
    }
    // The music from here is mixed next, after everything the output already holds: at most what
    // the device can hold, and nothing to wait for when its count of what it played is not known.
    const double latency = audio::OutputLatency();
    if (latency > 0.0) {
        m_lastTick += static_cast<std::int64_t>(std::llround(latency * 1e9));
        m_waitingToBeHeard = true;
    }
}

bool AudioVisualSync::ReplaceMusic(std::vector<char> data) {
    const audio::StreamHandle stream = audio::CreateStreamFromMemory(std::as_bytes(std::span(data)));
    if (stream == 0) {
        return false;
    }
    if (m_stream != 0) {
        audio::FreeStream(m_stream);
    }
    // The stream reads the buffer it was made from: both are kept together.
    m_musicData = std::move(data);
    m_stream = stream;
    if (m_started) {
        PlayFrom(m_demoTime);
    }
    return true;
}

void AudioVisualSync::PlayFrom(double seconds) {
    audio::SetPosition(m_stream, audio::SecondsToBytes(m_stream, seconds));
    if (!m_paused) {
        audio::Play(m_stream);
    }
    ResumeWhenHeard();
    m_started = true;
    m_demoTime = seconds;
}

void AudioVisualSync::Restart() {
    m_demoTime = 0.0;
    m_deltaTime = 0.0;
    if (m_started) {
        audio::Stop(m_stream);
        audio::SetPosition(m_stream, 0);
        if (!m_paused) {
            audio::Play(m_stream);
        }
        ResumeWhenHeard();
    } else {
        m_lastTick = audio::SteadyClockNow();
    }
}

void AudioVisualSync::LoopMusic(double startSeconds, double endSeconds) {
    audio::SetLoop(m_stream, audio::SecondsToBytes(m_stream, startSeconds), audio::SecondsToBytes(m_stream, endSeconds));
}

void AudioVisualSync::EndMusicLoop() {
    audio::ClearLoop(m_stream);
}

void AudioVisualSync::TogglePause() {
    if (!m_started) {
        return;
    }
    if (m_paused) {
        // The paused interval is not demo time.
        audio::Play(m_stream);
        m_paused = false;
        ResumeWhenHeard();
    } else {
        audio::Pause(m_stream);
        if (FollowsOutput()) {
            // The output has been handed music up to its latency ahead of the picture: resuming
            // from where the picture stopped keeps the two together.
            audio::SetPosition(m_stream, audio::SecondsToBytes(m_stream, m_demoTime));
        }
        m_paused = true;
        m_waitingToBeHeard = false;
    }
}

void AudioVisualSync::AdvanceClock() {
    if (!m_started || m_paused) {
        m_deltaTime = 0.0;
        return;
    }
    const std::int64_t now = audio::SteadyClockNow();
    if (m_waitingToBeHeard) {
        if (now < m_lastTick) {
            m_deltaTime = 0.0;
            return;
        }
        m_waitingToBeHeard = false;
    }
    const std::int64_t microseconds = (now - m_lastTick) / 1000;
    double step = static_cast<double>(microseconds) / 1000000.0;
    m_lastTick = now;
    if (FollowsOutput()) {
        // A tenth of the offset at most (a played position that moves in steps is followed on
        // average), and a small share of the step: a steady lean, no jump.
        const double offset = AudibleOffset() + step;
        if (std::abs(offset) <= kLargestCorrectedOffset) {
            const double limit = kClockCorrectionShare * std::abs(step);
            step -= std::clamp(0.1 * offset, -limit, limit);
        }
    }
    m_deltaTime = step;
    m_demoTime += m_deltaTime;
}

bool AudioVisualSync::FollowsOutput() {
    return audio::PlaysInRealTime() && !audio::ClockIsFrameStepped();
}

double AudioVisualSync::AudibleOffset() const {
    if (!m_started || m_paused || m_waitingToBeHeard || m_stream == 0 ||
        audio::GetState(m_stream) != audio::StreamState::Playing || !audio::KnowsWhatIsHeard()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return m_demoTime - audio::BytesToSeconds(m_stream, audio::GetAudiblePosition(m_stream));
}
