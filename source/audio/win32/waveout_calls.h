#pragma once

// The waveOut calls the output device makes and where it reports a fault: the platform's own,
// unless a test puts failing stand-ins in their place.
#include <windows.h>
#include <mmsystem.h>

#include <string_view>

namespace audio {

struct WaveOutCalls {
    MMRESULT(WINAPI* prepareHeader)(HWAVEOUT, LPWAVEHDR, UINT);
    MMRESULT(WINAPI* write)(HWAVEOUT, LPWAVEHDR, UINT);
    MMRESULT(WINAPI* getPosition)(HWAVEOUT, LPMMTIME, UINT);
    void (*report)(std::string_view text);
};

// The calls every device opened from now on makes.
WaveOutCalls& TheWaveOutCalls();

} // namespace audio
