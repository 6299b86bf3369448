#include "audio/audio_visual_sync.h"

#include <chrono>

AudioVisualSync::AudioVisualSync() {
    m_lastTick = std::chrono::steady_clock::now().time_since_epoch().count();
}

AudioVisualSync::~AudioVisualSync() = default;
