// The ZIP writer of the Windows tests: libzip is not built for Windows, so the archives the tests
// mount are written here with zlib's raw deflate. Same entries, same order, every file deflated.
#include "support/zip_container.h"
#include "zip_pack.h"

#include <zlib.h>

namespace pack {
namespace {

bool Deflate(const std::string& bytes, testing_support::PackedBytes& packed) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    packed.method = 8;
    std::string& compressed = packed.bytes;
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
    return testing_support::BuildZipContainer(entries, Deflate, archive, error);
}

} // namespace pack
