// The ZIP writer of the Windows tests: libzip is not built for Windows, so the archives the tests
// mount are written here with zlib's raw deflate. Same entries, same order, every file deflated.
#include "zip_pack.h"

#include <zlib.h>

#include <cstdint>

namespace pack {
namespace {

// 2020-01-01 00:00:00 in the MS-DOS date and time fields.
constexpr std::uint16_t kDosTime = 0;
// The year counted from 1980 sits from bit 9 up, the month in bits 5 to 8 and the day in the low
// five bits: 40 << 9, 1 << 5 and 1 give 0x5021.
constexpr std::uint16_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;
// Bit 11 of the general purpose flags says that the entry name is UTF-8. It has to stand in both
// headers of an entry.
constexpr std::uint16_t kUtf8Names = 1 << 11;

// ZIP fields are little-endian, so the low byte goes first whatever the host's byte order; bits
// above the sixteenth are dropped.
void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// The low half goes first: 0x04034B50 comes out as the bytes 50 4B 03 04, which begin with "PK".
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

bool Deflate(const std::string& bytes, std::string& compressed) {
    z_stream stream{};
    // Negative window bits ask for raw deflate. A ZIP entry holds no zlib header or checksum; the
    // CRC in its headers does that work.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    // With deflateBound bytes of room a single Z_FINISH call can complete the stream, so no loop
    // is needed. The resize comes before next_out is taken, because it may move the buffer.
    compressed.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    const int result = deflate(&stream, Z_FINISH);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

} // namespace

bool BuildZip(const std::vector<ZipEntry>& entries, std::string& archive, std::string& error) {
    archive.clear();
    std::string directory;
    for (const ZipEntry& entry : entries) {
        const bool folder = !entry.name.empty() && entry.name.back() == '/';
        std::string data;
        if (!folder && !Deflate(entry.bytes, data)) {
            error = entry.name + ": deflate failed";
            return false;
        }
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()), static_cast<uInt>(entry.bytes.size())));
        const std::uint16_t method = folder ? 0 : 8;
        // Taken before the local header is appended, since the directory must point at that
        // header. The first entry gets 0; the next gets 30 plus the first one's name length and
        // packed size.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        const auto nameLength = static_cast<std::uint32_t>(entry.name.size());

        Put32(archive, 0x04034B50);
        Put16(archive, 20);
        Put16(archive, kUtf8Names);
        Put16(archive, method);
        Put16(archive, kDosTime);
        Put16(archive, kDosDate);
        Put32(archive, crc);
        Put32(archive, static_cast<std::uint32_t>(data.size()));
        Put32(archive, static_cast<std::uint32_t>(entry.bytes.size()));
        Put16(archive, nameLength);
        Put16(archive, 0);
        archive += entry.name;
        archive += data;

        // The directory record repeats the local header's values and grows in its own string,
        // because the records must stand together after the last entry's data.
        Put32(directory, 0x02014B50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, kUtf8Names);
        Put16(directory, method);
        Put16(directory, kDosTime);
        Put16(directory, kDosDate);
        Put32(directory, crc);
        Put32(directory, static_cast<std::uint32_t>(data.size()));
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
    // Must be read before the directory is appended, or it would point past it.
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    Put32(archive, 0x06054B50);
    Put16(archive, 0);
    Put16(archive, 0);
    // The count is written twice, for this disk and for the whole archive. With no entries the
    // archive is just this 22-byte end record.
    Put16(archive, static_cast<std::uint32_t>(entries.size()));
    Put16(archive, static_cast<std::uint32_t>(entries.size()));
    Put32(archive, static_cast<std::uint32_t>(directory.size()));
    Put32(archive, directoryOffset);
    Put16(archive, 0);
    return true;
}

} // namespace pack
