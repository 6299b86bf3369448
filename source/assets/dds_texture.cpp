/*
 * Loads a DDS file through PhysicsFS and creates a texture with a shader resource view from it.
 * The bytes are read either during the call or beforehand by a reader object, and both ways then
 * share one path: check the header, lay out the levels, create the resources. When creation fails,
 * a second attempt leaves out the levels that are too large for the device's feature level. Layout
 * records and initial data point into the file's bytes, which therefore stay alive until creation
 * is finished.
 */
#include "assets/dds_texture.h"

#include "assets/dds_file.h"
#include "assets/dds_layout.h"

#include <cstdint>
#include <memory>
#include <physfs.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// Archive paths are ASCII: the low byte of each UTF-16 unit is the character.
std::string NarrowPath(std::u16string_view path) {
    std::string narrow(path.size(), '\0');
    for (std::size_t i = 0; i < path.size(); ++i) {
        narrow[i] = static_cast<char>(path[i] & 0xFF);
    }
    return narrow;
}

// Every path after a successful open closes the handle. A short read counts as failure, and `file`
// may then hold a size and partly filled bytes, so the result must be checked first.
gpu::Result ReadInto(const std::string& path, DdsFileBytes& file) {
    PHYSFS_File* handle = PHYSFS_openRead(path.c_str());
    if (handle == nullptr) {
        return gpu::kFail;
    }
    // PhysicsFS returns -1 when the length cannot be determined, so the sign is tested before the
    // cast to unsigned.
    const PHYSFS_sint64 length = PHYSFS_fileLength(handle);
    // A DDS file is below 4 GiB; a length beyond that fails as it would after reading, but without
    // first allocating for it.
    if (length < 0 || static_cast<std::uint64_t>(length) > UINT32_MAX) {
        PHYSFS_close(handle);
        return gpu::kFail;
    }
    file.size = static_cast<std::size_t>(length);
    // Left uninitialised (the read fills it); written out because not every C++ library has
    // make_unique_for_overwrite.
    file.bytes = std::unique_ptr<std::byte[]>(new std::byte[file.size]);
    const PHYSFS_sint64 read = PHYSFS_readBytes(handle, file.bytes.get(), file.size);
    PHYSFS_close(handle);
    return read == length ? gpu::kOk : gpu::kFail;
}

// The outcome travels inside the returned object, so a failure during an early read is reported
// only when the texture is loaded.
DdsFileBytes ReadWholeFile(std::u16string_view path) {
    DdsFileBytes file;
    file.read = ReadInto(NarrowPath(path), file);
    return file;
}

// The largest level size the device takes when the full texture was refused.
std::uint32_t SizeLimit(gpu::FeatureLevel level, const DdsDescription& description) {
    // Levels 9_1 and 9_2 have a separate, smaller limit for cubes; on 9_3 cubes share the 4096 of
    // other 2D textures. Any other level gets 2048 for volumes and 8192 for the rest.
    constexpr std::uint32_t kLevel9_1 = 0x9100, kLevel9_2 = 0x9200, kLevel9_3 = 0x9300;
    const auto number = static_cast<std::uint32_t>(level);
    const bool volume = description.dimension == DdsDimension::kTexture3D;
    if (number == kLevel9_1 || number == kLevel9_2) {
        return description.isCube ? 512 : volume ? 256 : 2048;
    }
    if (number == kLevel9_3) {
        return volume ? 256 : 4096;
    }
    return volume ? 2048 : 8192;
}

// Expects a layout made from the same description: sizes and level count come from the layout,
// while format, dimension and array size come from the description.
gpu::Result CreateTextureAndView(gpu::Device* device, const DdsDescription& description,
                                 const DdsLayout& layout, gpu::ShaderResourceView** view) {
    if (device == nullptr) {
        return gpu::kPointer;
    }
    gpu::TextureDesc desc;
    desc.width = layout.width;
    desc.mipLevels = layout.mipCount;
    desc.format = description.format;
    desc.usage = gpu::Usage::Default;
    desc.bindFlags = gpu::kBindShaderResource;
    desc.sampleDesc = {1, 0};

    gpu::ShaderResourceViewDesc viewDesc;
    viewDesc.format = description.format;
    // Level 0 is the first level of the created texture, not of the file, so it is right even when
    // larger levels were left out.
    viewDesc.mostDetailedMip = 0;
    viewDesc.mipLevels = layout.mipCount;
    const bool array = description.arraySize > 1;
    switch (description.dimension) {
    case DdsDimension::kTexture1D:
        desc.dimension = gpu::TextureDimension::Texture1D;
        desc.arraySize = description.arraySize;
        viewDesc.viewDimension = array ? gpu::ViewDimension::Texture1DArray : gpu::ViewDimension::Texture1D;
        viewDesc.arraySize = description.arraySize;
        break;
    case DdsDimension::kTexture2D:
        desc.dimension = gpu::TextureDimension::Texture2D;
        desc.height = layout.height;
        desc.arraySize = description.arraySize;
        if (description.isCube) {
            desc.miscFlags = gpu::kMiscTextureCube;
            // The texture counts faces but the view counts cubes: an array size of 12 gives 12
            // texture slices and a view of 2 cubes, while 6 is a single cube and no array.
            const bool cubeArray = description.arraySize > 6;
            viewDesc.viewDimension =
                cubeArray ? gpu::ViewDimension::TextureCubeArray : gpu::ViewDimension::TextureCube;
            viewDesc.firstArraySlice = 0;
            viewDesc.arraySize = description.arraySize / 6; // cubes
        } else {
            viewDesc.viewDimension =
                array ? gpu::ViewDimension::Texture2DArray : gpu::ViewDimension::Texture2D;
            viewDesc.arraySize = description.arraySize;
        }
        break;
    case DdsDimension::kTexture3D:
        desc.dimension = gpu::TextureDimension::Texture3D;
        desc.height = layout.height;
        desc.depth = layout.depth;
        viewDesc.viewDimension = gpu::ViewDimension::Texture3D;
        break;
    default:
        return gpu::kNotSupported;
    }

    // Copies pointers and pitches, not texels, in the order of the layout: all levels of one item
    // before the next.
    std::vector<gpu::SubresourceData> initialData;
    initialData.reserve(layout.subresources.size());
    for (const DdsSubresource& record : layout.subresources) {
        initialData.push_back({record.bytes, record.rowPitch, record.slicePitch});
    }
    gpu::Texture* texture = nullptr;
    const gpu::Result created = device->CreateTexture(desc, initialData.data(), &texture);
    if (gpu::Failed(created)) {
        return created;
    }
    // The release below runs whether or not the view was created, so a failed view does not leak
    // the texture.
    const gpu::Result viewed = device->CreateShaderResourceView(texture, &viewDesc, view);
    // The view holds the texture from here on.
    texture->Release();
    return viewed;
}

// `device` must not be null, because the second attempt asks it for its feature level;
// LoadFromBytes checks this beforehand.
gpu::Result CreateFromDescription(gpu::Device* device, const DdsDescription& description,
                                  gpu::ShaderResourceView** view) {
    DdsLayout layout;
    // A limit of 0 keeps every level, so the first attempt uses the full size.
    gpu::Result result = LayoutDdsData(description, 0, layout);
    if (gpu::Failed(result)) {
        return result;
    }
    result = CreateTextureAndView(device, description, layout, view);
    // Any creation failure leads here, but with a single level there is nothing smaller to fall
    // back to. A 16384-wide 2D texture with 15 levels and a limit of 8192 starts at its second
    // level and keeps 14. If no level fits, the layout's own failure is returned.
    if (gpu::Failed(result) && description.mipCount > 1) {
        // Devices of lower feature levels take smaller textures: start at the first level that fits.
        result = LayoutDdsData(description, SizeLimit(device->GetFeatureLevel(), description), layout);
        if (gpu::Succeeded(result)) {
            result = CreateTextureAndView(device, description, layout, view);
        }
    }
    return result;
}

// A failed read is returned before `view` is touched. After that `*view` is cleared ahead of the
// remaining checks, so a bad argument or header leaves it null.
gpu::Result LoadFromBytes(gpu::Device* device, const DdsFileBytes& file, gpu::ShaderResourceView** view) {
    if (gpu::Failed(file.read)) {
        return file.read;
    }
    if (view != nullptr) {
        *view = nullptr;
    }
    if (device == nullptr || file.size == 0 || view == nullptr) {
        return gpu::kInvalidArg;
    }
    DdsDescription description;
    const gpu::Result header =
        ReadDdsHeader(std::span<const std::byte>(file.bytes.get(), file.size), description);
    if (gpu::Failed(header)) {
        return header;
    }
    return CreateFromDescription(device, description, view);
}

} // namespace

gpu::Result LoadDdsTexture(gpu::Device* device, std::u16string_view path, gpu::ShaderResourceView** view) {
    return LoadFromBytes(device, ReadWholeFile(path), view);
}

// The reader's function uses `m_path` and `m_file` through `this`, so both must be constructed
// before `m_reader` starts, and the object must stay at its address while the reader runs.
DdsFileAhead::DdsFileAhead(std::u16string_view path)
    : m_path(path), m_reader([this] { m_file = ReadWholeFile(m_path); }) {}

// The first call hands over the bytes read ahead. They are moved out, so each later call reads the
// file again, on the calling thread.
DdsFileBytes DdsFileAhead::Take() {
    if (std::exchange(m_taken, true)) {
        return ReadWholeFile(m_path);
    }
    // The reader writes `m_file`, so moving it out before the wait ends could take an incomplete
    // result.
    m_reader.Wait();
    return std::move(m_file);
}

// Uses up the bytes read ahead; loading again from the same object works but reads the file anew.
gpu::Result LoadDdsTexture(gpu::Device* device, DdsFileAhead& file, gpu::ShaderResourceView** view) {
    return LoadFromBytes(device, file.Take(), view);
}
