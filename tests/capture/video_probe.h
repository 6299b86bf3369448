#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace capture_test {

// What ffprobe says about each stream of a media file (codec_type, codec_name, nb_read_frames,
// duration, width, height, avg_frame_rate, sample_rate, channels), frames counted by decoding.
using StreamFacts = std::map<std::string, std::string>;
std::vector<StreamFacts> ProbeStreams(const std::filesystem::path& file);

// The stream of `type` ("video", "audio"); empty facts when there is none.
StreamFacts StreamOf(const std::vector<StreamFacts>& streams, const std::string& type);

// Decodes picture `index` of a video to RGBA with ffmpeg; empty on failure.
std::vector<std::uint8_t> DecodePicture(const std::filesystem::path& video, int index, int width, int height);

} // namespace capture_test
