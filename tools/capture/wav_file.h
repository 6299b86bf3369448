#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace capture {

// A 16-bit PCM WAVE file written as the samples arrive. The header's lengths are brought up to date
// at Close, so a capture stopped early leaves a file that plays what was captured.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::filesystem::path& path, std::uint32_t sampleRate, std::uint16_t channels,
              std::string* error);
    // Interleaved samples, a whole number of sample frames.
    bool Append(std::span<const std::int16_t> samples, std::string* error);
    bool Close(std::string* error);

    std::uint64_t SampleFrames() const { return m_dataBytes / (2u * m_channels); }

private:
    bool WriteHeader();

    std::FILE* m_file = nullptr;
    std::filesystem::path m_path;
    std::uint32_t m_sampleRate = 0;
    std::uint16_t m_channels = 0;
    std::uint64_t m_dataBytes = 0;
};

// A WAVE file of 16-bit PCM read back whole: for tests and tools.
struct WavContents {
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::vector<std::int16_t> samples;
};
bool ReadWav(const std::filesystem::path& path, WavContents* contents);

} // namespace capture
