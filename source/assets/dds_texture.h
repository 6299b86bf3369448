#pragma once

#include "gpu/device.h"
#include "platform/background_work.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Reads a DDS file (legacy header or DX10 extension) from the archive and creates a texture of its
// kind (1D, 2D, arrays, cubes, cube arrays or a volume) with every level as initial data, straight
// from the file's bytes, and a shader-resource view of all of it, stored in `*view`. When the device
// refuses the full size, one retry leaves out the levels above its size limit. Returns 0 or the
// failure code of the step that failed: E_FAIL (file missing, unreadable or not a DDS file),
// E_INVALIDARG (no device, no view slot, an empty file), the header and layout codes of
// ReadDdsHeader and LayoutDdsData, or the device's own code. The slot is cleared before the file is
// checked, so it stays empty after any failure but one to open or read the file.
gpu::Result LoadDdsTexture(gpu::Device* device, std::u16string_view path, gpu::ShaderResourceView** view);

// A DDS file's bytes as read from the archive, with the outcome of the read.
struct DdsFileBytes {
    gpu::Result read = gpu::kFail;
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size = 0;
};

// A DDS file read from the archive in the background from construction on, so that a start-up with
// other steps before the texture does not wait for the read afterwards (the sky cube inflates 33 MB).
// Where the platform has no threads the file is read when it is taken. The archive must stay mounted
// until the read is taken or this is destroyed, which waits for the read to end.
class DdsFileAhead {
public:
    explicit DdsFileAhead(std::u16string_view path);
    DdsFileAhead(const DdsFileAhead&) = delete;
    DdsFileAhead& operator=(const DdsFileAhead&) = delete;

    // The file as read in the background, the first time; the file read now after that.
    DdsFileBytes Take();

private:
    std::u16string m_path;
    DdsFileBytes m_file;
    bool m_taken = false;
    platform::BackgroundWork m_reader; // last: it reads into the members above
};

// LoadDdsTexture on the bytes read ahead: the same texture and the same results as reading the file
// at this call.
gpu::Result LoadDdsTexture(gpu::Device* device, DdsFileAhead& file, gpu::ShaderResourceView** view);
