/*
 * Measures how small a block of bytes becomes by deflating it in one call into a scratch buffer,
 * then keeps only the byte count.
 */
#include "deflated_size.h"

#include <stdexcept>
#include <zlib.h>

namespace pictures {

std::size_t DeflatedSize(const std::vector<std::uint8_t>& bytes) {
    z_stream stream{};
    // Negative window bits: raw deflate without the zlib wrapper, as a ZIP entry holds it.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflate could not start");
    }
    // deflateBound gives the worst case for these settings, so one Z_FINISH call has room to end
    // the stream.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // Taken before deflateEnd releases the stream; the status is tested after that, so the throw
    // leaks no zlib state.
    const std::size_t size = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("deflate did not finish");
    }
    return size;
}

} // namespace pictures
