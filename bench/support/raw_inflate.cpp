/*
 * Decodes a deflate stream in one zlib call, straight into the caller's buffer.
 */
#include "raw_inflate.h"

#include <zlib.h>

void InflateRaw(const std::string& compressed, void* out, std::size_t size) {
    z_stream stream{};
    // Negative window bits make zlib expect no header or trailer.
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = static_cast<Bytef*>(out);
    stream.avail_out = static_cast<uInt>(size);
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
}
