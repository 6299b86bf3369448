/*
 * Writes 16-bit PCM samples to a WAVE file as they arrive, and reads such a file back whole. Open
 * puts down a header with a data length of zero, Append adds samples behind it and counts their
 * bytes in m_dataBytes, and Close rewrites the header from that count. Until Close has run, the
 * lengths on disk are still those of an empty file. WAVE numbers are little-endian, so the Put and
 * Get helpers work byte by byte and do not depend on the host's order.
 */
#include "wav_file.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace capture {
namespace {

constexpr std::size_t kHeaderBytes = 44;
// The RIFF lengths are 32-bit; a capture never comes near, but the header must not wrap.
constexpr std::uint64_t kMaximumData = 0xFFFFFFFFu - (kHeaderBytes - 8);

void Put16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// Lowest byte first: 0x11223344 is stored as 44 33 22 11.
void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t Get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint16_t Get16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::string Describe(const std::filesystem::path& path, int error) {
    return "cannot write " + path.string() + ": " + std::strerror(error);
}

} // namespace

// Completes the header of a file still open; after an explicit Close this does nothing. A failure
// here goes unreported, so callers who need the result call Close themselves.
WavWriter::~WavWriter() {
    std::string ignored;
    Close(&ignored);
}

bool WavWriter::Open(const std::filesystem::path& path, std::uint32_t sampleRate, std::uint16_t channels,
                     std::string* error) {
    // A file still open from an earlier Open is completed first, while m_path, m_channels and
    // m_dataBytes still describe it.
    std::string ignored;
    Close(&ignored);
    m_path = path;
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_dataBytes = 0;
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr || !WriteHeader()) {
        *error = Describe(path, errno);
        // The message is built before fclose, which may change errno.
        if (m_file != nullptr) {
            std::fclose(m_file);
            m_file = nullptr;
        }
        return false;
    }
    return true;
}

// Serves both Open and Close. It seeks to the start and leaves the position at byte 44, just where
// the first Append must write.
bool WavWriter::WriteHeader() {
    std::array<std::uint8_t, kHeaderBytes> header{};
    const auto data = static_cast<std::uint32_t>(m_dataBytes);
    std::memcpy(header.data(), "RIFF", 4);
    // The RIFF length leaves out its own 8-byte chunk header: 1000 data bytes give 36 + 1000 =
    // 1036.
    Put32(header.data() + 4, static_cast<std::uint32_t>(kHeaderBytes - 8) + data);
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    Put32(header.data() + 16, 16);
    Put16(header.data() + 20, 1); // PCM
    Put16(header.data() + 22, m_channels);
    Put32(header.data() + 24, m_sampleRate);
    // Bytes per second, then bytes per sample frame: 48000 Hz stereo gives 192000 and 4.
    Put32(header.data() + 28, m_sampleRate * m_channels * 2u);
    Put16(header.data() + 32, static_cast<std::uint16_t>(m_channels * 2u));
    Put16(header.data() + 34, 16);
    std::memcpy(header.data() + 36, "data", 4);
    Put32(header.data() + 40, data);
    return std::fseek(m_file, 0, SEEK_SET) == 0 &&
           std::fwrite(header.data(), 1, header.size(), m_file) == header.size();
}

bool WavWriter::Append(std::span<const std::int16_t> samples, std::string* error) {
    if (m_file == nullptr) {
        *error = "cannot write " + m_path.string() + ": not open";
        return false;
    }
    const std::uint64_t bytes = samples.size_bytes();
    // Checked before anything is written, so a refused block leaves the file and the count as they
    // were.
    if (m_dataBytes + bytes > kMaximumData) {
        *error = "cannot write " + m_path.string() + ": longer than a WAVE file can hold";
        return false;
    }
    std::size_t written = 0;
    // Samples in memory already have the file's byte order on a little-endian host and go out
    // without a copy.
    if constexpr (std::endian::native == std::endian::little) {
        written = std::fwrite(samples.data(), sizeof(std::int16_t), samples.size(), m_file);
    } else {
        std::vector<std::uint8_t> little(bytes);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            Put16(little.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
        }
        written = std::fwrite(little.data(), 2, samples.size(), m_file);
    }
    if (written != samples.size()) {
        *error = Describe(m_path, errno);
        return false;
    }
    // Counted only after a complete write, since the header and SampleFrames rely on this number.
    m_dataBytes += bytes;
    return true;
}

bool WavWriter::Close(std::string* error) {
    if (m_file == nullptr) {
        return true;
    }
    // The first flush brings out pending samples, so a full disk shows up before the header claims
    // them.
    bool ok = std::fflush(m_file) == 0 && WriteHeader() && std::fflush(m_file) == 0;
    const int savedErrno = errno;
    // fclose comes first in the expression so that the file is closed even when an earlier step
    // failed.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (!ok) {
        *error = Describe(m_path, savedErrno);
    }
    return ok;
}

// An unreadable file yields no bytes and fails the size test. On false, contents may already hold
// the channels and rate of a format chunk.
bool ReadWav(const std::filesystem::path& path, WavContents* contents) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = Get32(bytes.data() + at + 4);
        const std::uint8_t* body = bytes.data() + at + 8;
        // The loop condition guarantees at + 8 bytes, so this subtraction cannot wrap.
        if (size > bytes.size() - at - 8) {
            return false;
        }
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (Get16(body) != 1 || Get16(body + 14) != 16) {
                return false;
            }
            contents->channels = Get16(body + 2);
            contents->sampleRate = Get32(body + 4);
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && haveFormat) {
            // Reading stops at the first data chunk after a format chunk; an odd last byte is
            // dropped.
            contents->samples.resize(size / 2);
            for (std::size_t i = 0; i < contents->samples.size(); ++i) {
                contents->samples[i] = static_cast<std::int16_t>(Get16(body + 2 * i));
            }
            return true;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1u);
    }
    return false;
}

} // namespace capture
