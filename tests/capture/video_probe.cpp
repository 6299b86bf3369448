/*
 * Looks into finished videos with ffprobe and ffmpeg. ProbeStreams turns ffprobe's report into one
 * map per stream, StreamOf picks one by type, and DecodePicture fetches the raw pixels of a single
 * frame. A missing tool or a run without output gives an empty result, not an error.
 */
#include "video_probe.h"

#include "child_process.h"

#include <sstream>

namespace capture_test {

std::vector<StreamFacts> ProbeStreams(const std::filesystem::path& file) {
    const auto ffprobe = capture::FindOnPath("ffprobe");
    if (!ffprobe) {
        return {};
    }
    const auto output = capture::RunForOutput(
        *ffprobe,
        {"-v", "error", "-count_frames", "-show_entries",
         "stream=codec_type,codec_name,nb_read_frames,duration,width,height,avg_frame_rate,sample_rate,"
         "channels",
         "-of", "default=noprint_wrappers=0", file.string()});
    std::vector<StreamFacts> streams;
    if (!output) {
        return streams;
    }
    std::istringstream lines(*output);
    std::string line;
    while (std::getline(lines, line)) {
        // A [STREAM] line opens a new map and the key=value lines after it fill that map; the
        // closing [/STREAM] has no equals sign and is passed over.
        if (line == "[STREAM]") {
            streams.emplace_back();
        } else if (const auto equals = line.find('='); equals != std::string::npos && !streams.empty()) {
            streams.back()[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return streams;
}

StreamFacts StreamOf(const std::vector<StreamFacts>& streams, const std::string& type) {
    for (const StreamFacts& stream : streams) {
        if (stream.count("codec_type") != 0 && stream.at("codec_type") == type) {
            return stream;
        }
    }
    return {};
}

std::vector<std::uint8_t> DecodePicture(const std::filesystem::path& video, int index, int width,
                                        int height) {
    const auto ffmpeg = capture::FindOnPath("ffmpeg");
    if (!ffmpeg) {
        return {};
    }
    // The backslash keeps the comma inside the select expression from ending the filter; frames
    // count from 0.
    const auto output = capture::RunForOutput(
        *ffmpeg, {"-v", "error", "-i", video.string(), "-vf", "select=eq(n\\," + std::to_string(index) + ")",
                  "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
    // Four bytes a pixel: an index past the last frame yields no bytes and so an empty result.
    if (!output || output->size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return {};
    }
    return {output->begin(), output->end()};
}

} // namespace capture_test
