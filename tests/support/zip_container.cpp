/*
 * Writes a complete ZIP archive into a string, for tests that need one without a ZIP library. Each
 * entry is packed by the caller's function, then described twice in one pass: a local header goes
 * in front of its data in the archive, and a matching directory record goes into a second string.
 * That directory is appended after the last entry, followed by the end record that tells a reader
 * where it starts.
 */
#include "support/zip_container.h"

#include <array>

namespace testing_support {
namespace {

// 2020-01-01 00:00:00 in the MS-DOS date and time fields.
constexpr std::uint16_t kDosTime = 0;
// Years count from 1980 in the top seven bits, then month and day: 40, 1, 1 gives 0x5021.
constexpr std::uint16_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;
constexpr std::uint16_t kUtf8Names = 1 << 11;

// Low byte first, as ZIP wants; bits above the sixteenth are dropped.
void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The CRC-32 of ZIP (polynomial 0xEDB88320, reflected).
std::uint32_t Crc32(const std::string& bytes) {
    // Built on the first call and kept for later ones.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    }
    // Empty input gives 0, which is what folder entries without bytes get.
    return crc ^ 0xFFFFFFFFu;
}

} // namespace

// On failure `archive` keeps the entries written so far, without a directory, so callers must not
// use it.
bool BuildZipContainer(const std::vector<pack::ZipEntry>& entries, ZipPacker packer, std::string& archive,
                       std::string& error) {
    archive.clear();
    std::string directory;
    for (const pack::ZipEntry& entry : entries) {
        const bool folder = !entry.name.empty() && entry.name.back() == '/';
        PackedBytes packed;
        // A folder never reaches the packer: it keeps method 0 and no stored bytes.
        if (!folder && !packer(entry.bytes, packed)) {
            error = entry.name + ": packing failed";
            return false;
        }
        const std::uint32_t crc = Crc32(entry.bytes);
        // Taken before the local header is written, because the directory must point at that
        // header.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        const auto nameLength = static_cast<std::uint32_t>(entry.name.size());

        Put32(archive, 0x04034B50);
        Put16(archive, 20);
        Put16(archive, kUtf8Names);
        Put16(archive, packed.method);
        Put16(archive, kDosTime);
        Put16(archive, kDosDate);
        Put32(archive, crc);
        Put32(archive, static_cast<std::uint32_t>(packed.bytes.size()));
        Put32(archive, static_cast<std::uint32_t>(entry.bytes.size()));
        Put16(archive, nameLength);
        Put16(archive, 0);
        archive += entry.name;
        archive += packed.bytes;

        Put32(directory, 0x02014B50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, kUtf8Names);
        Put16(directory, packed.method);
        Put16(directory, kDosTime);
        Put16(directory, kDosDate);
        Put32(directory, crc);
        Put32(directory, static_cast<std::uint32_t>(packed.bytes.size()));
        Put32(directory, static_cast<std::uint32_t>(entry.bytes.size()));
        Put16(directory, nameLength);
        Put16(directory, 0); // extra field
        Put16(directory, 0); // comment
        Put16(directory, 0); // disk
        Put16(directory, 0); // internal attributes
        Put32(directory, folder ? 0x10 : 0); // external attributes: the MS-DOS directory flag
        Put32(directory, offset);
        directory += entry.name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    // With no entries the archive is this 22-byte record alone.
    Put32(archive, 0x06054B50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<std::uint32_t>(entries.size()));
    Put16(archive, static_cast<std::uint32_t>(entries.size()));
    Put32(archive, static_cast<std::uint32_t>(directory.size()));
    Put32(archive, directoryOffset);
    Put16(archive, 0);
    return true;
}

} // namespace testing_support
