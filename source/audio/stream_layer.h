#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The music output the demo plays through: one output device and MP3 streams played from memory.
// Every call comes from the demo's main thread; the output mixes on a thread of its own, and the
// layer keeps the two apart itself. A call on a handle that is 0, freed or unknown fails and changes
// nothing, so a demo without music can make every call all the same.
namespace audio {

using StreamHandle = std::uint32_t;

// The system's default output device, played in real time.
inline constexpr int kDefaultDevice = -1;
// No device: nothing is played in real time, and the caller pulls what would be heard with
// RenderOffline. Captures and tests use it to get the exact samples at exact positions.
inline constexpr int kOfflineDevice = 0;

// What SecondsToBytes gives for a time that has no position (negative, not a number, no stream).
inline constexpr std::uint64_t kNoPosition = ~std::uint64_t{0};

enum class StreamState { Stopped, Playing, Paused };

// Opens `device` for 16-bit stereo at `frequency` Hz. False, changing nothing, when the layer is
// already initialised or the device cannot be opened (for example on a machine without audio).
bool Init(int device, std::uint32_t frequency);

// A stream that plays the MP3 in `file` from the start, stopped until Play. The bytes are read in
// place, never copied: they must stay alive and unchanged until the stream is freed. 0 when the layer
// is not initialised or the bytes are not a playable MP3.
StreamHandle CreateStreamFromMemory(std::span<const std::byte> file);

// The byte position of `seconds` in the stream, counted as 16-bit stereo at the stream's own
// sample rate (4 bytes per sample frame), rounded down to a whole frame.
std::uint64_t SecondsToBytes(StreamHandle stream, double seconds);

// The time of a byte position in the stream, counted the same way; a negative number without a stream.
double BytesToSeconds(StreamHandle stream, std::uint64_t bytePosition);

// Makes the stream continue from the byte position (rounded down to a whole frame) with the exact
// sample found there; a playing stream keeps playing, a paused or stopped one stays as it is. False,
// with the position unchanged, beyond the end of the music. Like every call here it only leaves the
// request and returns: the output carries it out at its next fill, so a seek never waits for
// decoding and the device never waits for a seek.
bool SetPosition(StreamHandle stream, std::uint64_t bytePosition);

// Makes the stream play the section [startByte, endByte) over and over: whenever it reaches the
// end it goes on with the exact sample at the start, in the same fill, so the wrap is exact to the
// sample (a stream already past the end goes back at its next fill). The end is cut to the length
// of the music. False, changing nothing, for an empty section. ClearLoop plays on to the end again.
bool SetLoop(StreamHandle stream, std::uint64_t startByte, std::uint64_t endByte);
bool ClearLoop(StreamHandle stream);

// Plays from the current position (resuming a paused stream). At the end of the music a stream stops
// by itself; playing it again plays nothing until its position is set back.
bool Play(StreamHandle stream);
// Pauses a playing stream and keeps its position. False when it is not playing.
bool Pause(StreamHandle stream);
// Stops the stream; its position stays where playback stopped.
bool Stop(StreamHandle stream);

// Frees one stream; its bytes may be released afterwards.
bool FreeStream(StreamHandle stream);

// Closes the device and frees every stream. False when the layer was not initialised.
bool Free();

// What is known about a stream. The byte position is that of the next sample mixed: on the offline
// device the next one pulled, on a real device the next one handed to it (heard OutputLatency()
// later). A position just set counts at once, before anything is mixed from it.
StreamState GetState(StreamHandle stream);
std::uint64_t GetPosition(StreamHandle stream);
std::uint64_t GetLength(StreamHandle stream);

// The byte position of the sample of the stream that is being heard now: what the output played
// out of everything it was handed. When the output has played all of it (always, on the offline
// device) this is GetPosition, and so it is while what is heard is not known. 0 without a stream.
std::uint64_t GetAudiblePosition(StreamHandle stream);
// Seconds between a sample being mixed now and its being heard: what the output holds that has not
// been played yet, never more than the device can hold. 0 on the offline device, when the layer is
// not initialised and while what is heard is not known.
double OutputLatency();
// Whether the device's count of what it played can be believed now: false when it lags what the
// device was handed by more than the device can hold (a count that stopped moving, or counts in
// another unit), and when the layer is not initialised. Always true on the offline device.
bool KnowsWhatIsHeard();
// Whether the output plays on a device in real time (not the offline device, not uninitialised).
bool PlaysInRealTime();

// Offline device only: fills `interleavedStereo` (left, right, left, ...) with the next samples of
// the output, mixing every playing stream and advancing them as real-time playback would. False,
// writing nothing, when the layer is not initialised with kOfflineDevice.
bool RenderOffline(std::span<std::int16_t> interleavedStereo);

} // namespace audio
