#include "audio/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace audio {
namespace {

// libmpg123 pulls the file through these callbacks, so it reads the caller's buffer in place.
struct MemoryReader {
    const std::byte* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

mpg123_ssize_t ReadMemory(void* handle, void* buffer, std::size_t bytes) {
    auto* reader = static_cast<MemoryReader*>(handle);
    const std::size_t count = std::min(bytes, reader->size - reader->position);
    std::memcpy(buffer, reader->data + reader->position, count);
    reader->position += count;
    return static_cast<mpg123_ssize_t>(count);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(handle);
    off_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<off_t>(reader->position); break;
    case SEEK_END: base = static_cast<off_t>(reader->size); break;
    default: return -1;
    }
    const off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(reader->size)) {
        return -1;
    }
    reader->position = static_cast<std::size_t>(target);
    return target;
}

bool InitialiseLibrary() {
    // Required once per process by the libmpg123 releases that still have it; harmless later.
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

} // namespace

struct Mp3Decoder::Impl {
    MemoryReader reader;
    mpg123_handle* handle = nullptr;
    // A seek not yet made. libmpg123 lands a few frames off when it is asked to seek twice with
    // no decoding in between, so only the last of several seeks is made, just before decoding.
    std::optional<off_t> pendingSeek;

    ~Impl() {
        if (handle != nullptr) {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
    }
};

Mp3Decoder::Mp3Decoder(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Mp3Decoder::~Mp3Decoder() = default;

std::unique_ptr<Mp3Decoder> Mp3Decoder::Open(std::span<const std::byte> file) {
    if (!InitialiseLibrary() || file.empty()) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->reader = MemoryReader{file.data(), file.size(), 0};
    impl->handle = mpg123_new(nullptr, nullptr);
    mpg123_handle* handle = impl->handle;
    if (handle == nullptr) {
        return nullptr;
    }
    // Always 16-bit stereo at the file's own rate: mono files are doubled to both sides and nothing
    // is resampled here. Gapless decoding drops the encoder's delay and padding, so frame 0 is the
    // first sample of the music. A file that changes its format part-way ends at the change.
    mpg123_param(handle, MPG123_ADD_FLAGS,
                 MPG123_FORCE_STEREO | MPG123_GAPLESS | MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0.0);
    mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE | MPG123_FUZZY, 0.0);
    mpg123_format_none(handle);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i) {
        mpg123_format(handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_replace_reader_handle(handle, ReadMemory, SeekMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle, &impl->reader) != MPG123_OK) {
        return nullptr;
    }
    // One pass over the frame headers (no decoding) gives the exact length and a full seek index,
    // so every later seek lands on the exact sample without reading the file again.
    if (mpg123_scan(handle) != MPG123_OK) {
        return nullptr;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        channels != MPG123_STEREO || encoding != MPG123_ENC_SIGNED_16) {
        return nullptr;
    }
    const off_t length = mpg123_length(handle);
    if (length <= 0) {
        return nullptr;
    }
    std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder(std::move(impl)));
    decoder->m_sampleRate = static_cast<std::uint32_t>(rate);
    decoder->m_lengthFrames = static_cast<std::uint64_t>(length);
    return decoder;
}

bool Mp3Decoder::Seek(std::uint64_t frame) {
    if (frame > m_lengthFrames) {
        return false;
    }
    m_impl->pendingSeek = static_cast<off_t>(frame);
    return true;
}

std::uint64_t Mp3Decoder::Tell() const {
    const off_t position = m_impl->pendingSeek.value_or(mpg123_tell(m_impl->handle));
    return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

std::size_t Mp3Decoder::Read(std::int16_t* out, std::size_t frames) {
    if (frames == 0) {
        return 0;
    }
    if (const std::optional<off_t> target = std::exchange(m_impl->pendingSeek, std::nullopt)) {
        if (mpg123_seek(m_impl->handle, *target, SEEK_SET) != *target) {
            return 0;
        }
    }
    constexpr std::size_t kFrameBytes = 2 * sizeof(std::int16_t);
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    std::size_t filled = 0;
    const std::size_t wanted = frames * kFrameBytes;
    while (filled < wanted) {
        std::size_t done = 0;
        const int result = mpg123_read(m_impl->handle, bytes + filled, wanted - filled, &done);
        filled += done;
        if (result == MPG123_NEW_FORMAT) {
            continue;
        }
        if (result != MPG123_OK || done == 0) {
            break;
        }
    }
    return filled / kFrameBytes;
}

} // namespace audio
