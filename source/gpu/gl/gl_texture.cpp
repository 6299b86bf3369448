/*
 * Creates texture storage, fills it from client memory and makes the views that shaders sample
 * through. Initialise settles format, target and whether blocks are decoded before it touches
 * OpenGL, then allocates and uploads each subresource, numbered slice * mipLevels + level. Upload
 * handles one whole level and is shared with Update, which writes boxes itself. The fields set by
 * Initialise (m_target, m_internalFormat, m_decoded, m_renderbuffer) steer later uploads, deletion
 * and views. A view holds a reference on its texture and makes an OpenGL view object just when it
 * differs from the whole texture.
 */
#include "gpu/gl/gl_objects.h"

#include "gpu/bc_decode.h"
#include "gpu/block_decode_queue.h"
#include "gpu/description_rules.h"
#include "gpu/gl/gl_driver_decode.h"
#include "platform/console.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Textures of every dimension OpenGL 4.5 has; a context without some of them (WebGL 2: no 1D
// textures, cube-map arrays, multisampled textures to sample, texture views, swizzles or BGRA
// uploads) refuses what it lacks, except 8-bit BGRA, whose rows are reordered on upload.
// Block-compressed families the context does not sample, and all of them on a software renderer,
// are decoded at creation.
namespace gpu {
namespace {

// The texture target of `desc`; 0 when the context has no such textures.
GLenum NaturalTarget(const TextureDesc& desc, const GlCapabilities& caps) {
    switch (desc.dimension) {
    case TextureDimension::Texture1D:
        if (!caps.texture1D) {
            return 0;
        }
        return desc.arraySize > 1 ? GL_TEXTURE_1D_ARRAY : GL_TEXTURE_1D;
    case TextureDimension::Texture3D:
        return GL_TEXTURE_3D;
    case TextureDimension::Texture2D:
        break;
    }
    // Tested before the cube and array cases, since a sample count above 1 needs a target of its
    // own whatever the other flags say.
    if (desc.sampleDesc.count > 1) {
        // Multisampled render targets nobody samples are renderbuffers, which every context has.
        if ((desc.bindFlags & kBindShaderResource) != 0 && !caps.multisampledTextures) {
            return 0;
        }
        return desc.arraySize > 1 ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY : GL_TEXTURE_2D_MULTISAMPLE;
    }
    // Cubes come before plain arrays because their faces are counted in arraySize: 6 gives one
    // cube map, 12 a cube-map array of two, and without this test both would become 2D arrays.
    if ((desc.miscFlags & kMiscTextureCube) != 0) {
        if (desc.arraySize > 6) {
            return caps.cubeMapArrays ? GL_TEXTURE_CUBE_MAP_ARRAY : 0;
        }
        return GL_TEXTURE_CUBE_MAP;
    }
    // A single slice gets the non-array target, so an array view of it has a different target and
    // needs a texture view.
    return desc.arraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
}

// The texture target of a view; 0 when the context has no such textures.
GLenum ViewTarget(ViewDimension dimension, const GlCapabilities& caps) {
    switch (dimension) {
    case ViewDimension::Texture1D:
    case ViewDimension::Texture1DArray:
        if (!caps.texture1D) {
            return 0;
        }
        break;
    case ViewDimension::Texture2DMS:
    case ViewDimension::Texture2DMSArray:
        if (!caps.multisampledTextures) {
            return 0;
        }
        break;
    case ViewDimension::TextureCubeArray:
        if (!caps.cubeMapArrays) {
            return 0;
        }
        break;
    // The remaining dimensions need no capability; the next switch maps them, or returns 0 for
    // those it does not know.
    default: break;
    }
    switch (dimension) {
    case ViewDimension::Texture1D: return GL_TEXTURE_1D;
    case ViewDimension::Texture1DArray: return GL_TEXTURE_1D_ARRAY;
    case ViewDimension::Texture2D: return GL_TEXTURE_2D;
    case ViewDimension::Texture2DArray: return GL_TEXTURE_2D_ARRAY;
    case ViewDimension::Texture2DMS: return GL_TEXTURE_2D_MULTISAMPLE;
    case ViewDimension::Texture2DMSArray: return GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    case ViewDimension::Texture3D: return GL_TEXTURE_3D;
    case ViewDimension::TextureCube: return GL_TEXTURE_CUBE_MAP;
    case ViewDimension::TextureCubeArray: return GL_TEXTURE_CUBE_MAP_ARRAY;
    default: return 0;
    }
}

// Unpacking of client rows with any pitch, restored to tight defaults afterwards.
class UnpackRows {
public:
    // Row length is in texels and image height in rows, with 0 meaning the size of the upload
    // itself. Alignment 1 matters for narrow rows: three one-byte texels would otherwise be read
    // as a 4-byte row.
    UnpackRows(GLint rowLength, GLint imageHeight) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, imageHeight);
    }
    // These are OpenGL's initial values. The state belongs to the context, so leaving it changed
    // would skew the next upload that does not set it.
    ~UnpackRows() {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
};

// Copies rows of `rowBytes` from `pitch`-spaced rows into a tight buffer.
std::vector<std::uint8_t> Tighten(const void* data, std::uint32_t rowBytes, std::uint32_t pitch, std::uint32_t rows) {
    // Widened before multiplying, so large images do not overflow 32 bits.
    std::vector<std::uint8_t> tight(static_cast<std::size_t>(rowBytes) * rows);
    for (std::uint32_t row = 0; row < rows; ++row) {
        // Just rowBytes are read from each row, so the last one needs no padding behind it.
        std::memcpy(tight.data() + static_cast<std::size_t>(row) * rowBytes,
                    static_cast<const std::uint8_t*>(data) + static_cast<std::size_t>(row) * pitch, rowBytes);
    }
    return tight;
}

bool IsBgra8(const GlTextureFormat& format) {
    // The type matters as much as the order: packed BGRA types share bytes between channels and
    // cannot be reordered by swapping whole bytes.
    return format.pixelFormat == GL_BGRA && format.pixelType == GL_UNSIGNED_BYTE;
}

// 8-bit BGRA rows as RGBA, tightly packed, for contexts that take no BGRA uploads.
std::vector<std::uint8_t> BgraToRgba(const void* data, std::uint32_t width, std::uint32_t pitch, std::uint32_t rows) {
    std::vector<std::uint8_t> rgba = Tighten(data, width * 4, pitch, rows);
    // Swaps the first and third byte of each texel: 10, 20, 30, 40 becomes 30, 20, 10, 40. Adding
    // 3 to i, instead of subtracting it from the size, keeps an empty buffer from wrapping around.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        std::swap(rgba[i], rgba[i + 2]);
    }
    return rgba;
}

bool IsNorm16(GLenum internalFormat) {
    switch (internalFormat) {
    case GL_R16:
    case GL_RG16:
    case GL_RGBA16:
    case GL_R16_SNORM:
    case GL_RG16_SNORM:
    case GL_RGBA16_SNORM: return true;
    default: return false;
    }
}

// Why the context cannot hold a texture of `format` as the format table describes it; empty
// when it can.
std::string Unsupported(const GlTextureFormat& format, const GlCapabilities& caps) {
    const GLint identity[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // Without swizzles the channels would reach the shader in the wrong places, so just formats
    // with the identity mapping pass.
    if (!caps.swizzle && !std::equal(std::begin(identity), std::end(identity), format.swizzle)) {
        return "it needs a channel swizzle";
    }
    // 8-bit BGRA is let through because the upload paths reorder its bytes themselves.
    if (!caps.bgraUploads && format.pixelFormat == GL_BGRA && !IsBgra8(format)) {
        return "it is packed in BGRA order";
    }
    if (!caps.norm16 && IsNorm16(format.internalFormat)) {
        return "16-bit normalised formats need EXT_texture_norm16";
    }
    return {};
}

// Whether the context samples the block-compressed family of `format` itself.
bool SamplesBlocks(const GlCapabilities& caps, Format format) {
    // The range tests rely on the order of the Format enumerators. Anything outside both ranges is
    // answered as BC6H or BC7, so the question makes sense for block-compressed formats alone,
    // which is how Initialise asks it.
    if (format >= Format::BC1_Typeless && format <= Format::BC3_UNorm_SRGB) {
        return caps.s3tc;
    }
    if (format >= Format::BC4_Typeless && format <= Format::BC5_SNorm) {
        return caps.rgtc;
    }
    return caps.bptc; // BC6H and BC7
}

// Starts decoding every subresource of a block-compressed texture on the worker threads, when our
// own decoder takes the format and every subresource is tightly packed; otherwise nothing, and
// each level is decoded as it is uploaded.
std::unique_ptr<BlockDecodeQueue> StartDecodes(const TextureDesc& desc, const SubresourceData* initialData) {
    if (initialData == nullptr || !CanDecodeBlocks(desc.format)) {
        return nullptr;
    }
    const unsigned blockBytes = BlockBytes(desc.format);
    std::vector<BlockDecodeQueue::Image> images;
    for (std::uint32_t slice = 0; slice < desc.arraySize; ++slice) {
        for (std::uint32_t level = 0; level < desc.mipLevels; ++level) {
            const SubresourceData& data = initialData[slice * desc.mipLevels + level];
            const std::uint32_t width = MipExtent(desc.width, level);
            const std::uint32_t height = MipExtent(desc.height, level);
            // Blocks cover 4x4 texels and a partial one is stored whole: a width of 5 gives (5 +
            // 3) / 4 = 2 blocks, or 16 bytes at 8 bytes a block.
            const std::uint32_t rowBytes = std::max(1u, (width + 3) / 4) * blockBytes;
            // One missing or padded subresource gives up the queue for the whole texture. Upload
            // then tightens padded rows level by level, and refuses a null pointer with
            // kInvalidArg.
            if (data.data == nullptr || (data.rowPitch != 0 && data.rowPitch != rowBytes)) {
                return nullptr;
            }
            // Images are added slice by slice, level by level, so their positions equal the
            // subresource index that Initialise waits on. They are given the caller's pointers,
            // with no copy made here.
            images.push_back({desc.format, static_cast<const std::uint8_t*>(data.data), width, height});
        }
    }
    return std::make_unique<BlockDecodeQueue>(std::move(images));
}

} // namespace

GlTexture::GlTexture(GlCore* core, const TextureDesc& desc) : m_core(core), m_desc(desc) {}

GlTexture::~GlTexture() {
    // The last release may come while another context is current, and the names mean something
    // just in this one.
    m_core->MakeCurrent();
    m_core->NoteDeletion();
    // Textures and renderbuffers have separate name spaces, so deleting with the wrong call would
    // hit an unrelated object.
    if (m_renderbuffer) {
        glDeleteRenderbuffers(1, &m_name);
    } else {
        glDeleteTextures(1, &m_name);
    }
}

// Has to succeed before the texture is used. The checks come first, so a refusal for format or
// target makes no OpenGL object; a failure after creation leaves the name for the destructor to
// delete.
Result GlTexture::Initialise(const SubresourceData* initialData) {
    // A reference, not a copy: what CompleteTextureDesc settles here is what Upload, Update and
    // the views work with later.
    TextureDesc& d = m_desc;
    if (!CompleteTextureDesc(d, initialData != nullptr)) {
        return kInvalidArg;
    }
    const GlCapabilities& caps = m_core->Capabilities();
    m_format = TextureFormatOf(d.format);
    if (m_format.internalFormat == 0) {
        return kNotSupported;
    }
    if (m_format.compressed && d.sampleDesc.count > 1) {
        return kInvalidArg;
    }
    const std::string unsupported = Unsupported(m_format, caps);
    if (!unsupported.empty()) {
        platform::DebugOutput("graphics: this context cannot hold a texture of format " +
                              std::to_string(static_cast<unsigned>(d.format)) + ": " + unsupported + "\n");
        return kNotSupported;
    }
    const bool sampled = m_format.compressed && SamplesBlocks(caps, d.format);
    // Blocks are decoded when a decoded format exists and the context either is a software
    // renderer or does not sample the family. A family sampled in hardware keeps its blocks.
    m_decoded = m_format.compressed && m_format.decodedInternalFormat != 0 && (caps.software || !sampled);
    // Formats our own decoder lacks are decoded by the driver, which needs to sample them.
    if (m_format.compressed && (m_decoded ? !CanDecodeBlocks(d.format) && !sampled : !sampled)) {
        // Two cases end here: blocks that are neither decoded nor sampled, and blocks to be
        // decoded that neither our decoder nor the driver can read.
        return kNotSupported;
    }
    if (m_format.compressed && d.dimension != TextureDimension::Texture2D) {
        // OpenGL keeps block compression to 2D images and arrays of them.
        return kNotSupported;
    }
    // The format the storage really has, which for decoded textures is not the block format of the
    // description; views are compared with it.
    m_internalFormat = m_decoded ? m_format.decodedInternalFormat : m_format.internalFormat;
    m_target = NaturalTarget(d, caps);
    if (m_target == 0) {
        platform::DebugOutput("graphics: this context has no 1D textures, cube-map arrays or multisampled textures "
                              "to sample\n");
        return kNotSupported;
    }
    // Decoding starts before the storage is made, so it overlaps the driver's allocation and then
    // each level's upload.
    const std::unique_ptr<BlockDecodeQueue> decodes = m_decoded ? StartDecodes(d, initialData) : nullptr;

    m_core->MakeCurrent();
    // Errors left by earlier calls would otherwise be taken for a failure of this texture at the
    // glGetError below.
    ClearGlErrors();
    const auto width = static_cast<GLsizei>(d.width);
    const auto height = static_cast<GLsizei>(d.height);
    const auto levels = static_cast<GLsizei>(d.mipLevels);
    const auto layers = static_cast<GLsizei>(d.arraySize);
    // The same condition under which NaturalTarget lets a multisampled texture through without the
    // capability. A renderbuffer takes no client data and no views, which Update and the view's
    // Initialise check.
    if (d.sampleDesc.count > 1 && (d.bindFlags & kBindShaderResource) == 0) {
        m_renderbuffer = true;
        glCreateRenderbuffers(1, &m_name);
        glNamedRenderbufferStorageMultisample(m_name, static_cast<GLsizei>(d.sampleDesc.count), m_internalFormat,
                                              width, height);
    } else {
        glCreateTextures(m_target, 1, &m_name);
        switch (m_target) {
        case GL_TEXTURE_1D: glTextureStorage1D(m_name, levels, m_internalFormat, width); break;
        // In a 1D array the layers take the place of the height, here and in Upload.
        case GL_TEXTURE_1D_ARRAY: glTextureStorage2D(m_name, levels, m_internalFormat, width, layers); break;
        case GL_TEXTURE_2D:
        case GL_TEXTURE_CUBE_MAP: glTextureStorage2D(m_name, levels, m_internalFormat, width, height); break;
        case GL_TEXTURE_2D_ARRAY:
        case GL_TEXTURE_CUBE_MAP_ARRAY:
            // For cube-map arrays the layers count faces, not cubes. Layers stay the same at every
            // level, while the depth of a 3D texture shrinks with it.
            glTextureStorage3D(m_name, levels, m_internalFormat, width, height, layers);
            break;
        case GL_TEXTURE_3D:
            glTextureStorage3D(m_name, levels, m_internalFormat, width, height, static_cast<GLsizei>(d.depth));
            break;
        case GL_TEXTURE_2D_MULTISAMPLE:
            glTextureStorage2DMultisample(m_name, static_cast<GLsizei>(d.sampleDesc.count), m_internalFormat, width,
                                          height, GL_TRUE);
            break;
        default: break;
        }
        // A context without swizzles needs nothing here, since Unsupported has already refused
        // formats that are not in identity order.
        if (caps.swizzle) {
            glTextureParameteriv(m_name, GL_TEXTURE_SWIZZLE_RGBA, m_format.swizzle);
        }
    }
    if (glGetError() != GL_NO_ERROR) {
        return kInvalidArg;
    }
    if (decodes) {
        for (std::uint32_t slice = 0; slice < d.arraySize; ++slice) {
            for (std::uint32_t level = 0; level < d.mipLevels; ++level) {
                const std::size_t index = slice * d.mipLevels + level;
                UploadDecoded(level, slice, decodes->Wait(index));
                // Released after the upload, because UploadDecoded reads the texels that Wait
                // returned.
                decodes->Release(index);
                // UploadDecoded returns nothing, so its errors are picked up here, level by level.
                if (glGetError() != GL_NO_ERROR) {
                    return kInvalidArg;
                }
            }
        }
    } else if (initialData != nullptr) {
        for (std::uint32_t slice = 0; slice < d.arraySize; ++slice) {
            for (std::uint32_t level = 0; level < d.mipLevels; ++level) {
                // With 3 levels, slice 2 level 1 is element 2 * 3 + 1 = 7.
                const Result result = Upload(level, slice, initialData[slice * d.mipLevels + level]);
                if (Failed(result)) {
                    return result;
                }
            }
        }
    }
    return kOk;
}

// Writes one whole level of one slice, or all depth slices of the level for a 3D texture. Both
// callers make the context current first. A pitch of 0 means tightly packed rows.
Result GlTexture::Upload(std::uint32_t level, std::uint32_t slice, const SubresourceData& data) {
    if (data.data == nullptr) {
        return kInvalidArg;
    }
    const std::uint32_t width = MipExtent(m_desc.width, level);
    const std::uint32_t height = MipExtent(m_desc.height, level);
    const std::uint32_t depth = MipExtent(m_desc.depth, level);
    const auto glLevel = static_cast<GLint>(level);
    const auto w = static_cast<GLsizei>(width);
    const auto h = static_cast<GLsizei>(height);
    const auto z = static_cast<GLint>(slice);
    if (m_format.compressed) {
        const unsigned blockBytes = BlockBytes(m_desc.format);
        const std::uint32_t rowBytes = std::max(1u, (width + 3) / 4) * blockBytes;
        // Rows of blocks, not of texels: a 10x6 level with 16-byte blocks has 3 blocks a row (48
        // bytes) and 2 rows, 96 bytes in all.
        const std::uint32_t rows = std::max(1u, (height + 3) / 4);
        const std::uint32_t pitch = data.rowPitch == 0 ? rowBytes : data.rowPitch;
        if (pitch < rowBytes) {
            return kInvalidArg;
        }
        std::vector<std::uint8_t> tight;
        const void* blocks = data.data;
        // Neither the decoders nor the compressed uploads below are told a pitch, so padding
        // between block rows has to be removed first.
        if (pitch != rowBytes) {
            tight = Tighten(data.data, rowBytes, pitch, rows);
            blocks = tight.data();
        }
        const auto size = static_cast<GLsizei>(rowBytes * rows);
        if (m_decoded) {
            // The blocks are decoded once here; sampling the decoded texels is then as cheap as
            // any 8-bit texture. Formats our own decoder lacks go through the driver.
            std::vector<std::uint8_t> texels;
            if (CanDecodeBlocks(m_desc.format)) {
                // Sized by the level itself, not by its blocks: 10x6 texels of 4 bytes take 240
                // bytes, although the blocks cover 12x8.
                texels.resize(static_cast<std::size_t>(DecodedTexelBytes(m_desc.format)) * width * height);
                DecodeBlocks(m_desc.format, static_cast<const std::uint8_t*>(blocks), static_cast<std::size_t>(size),
                             width, height, texels.data());
            } else {
                texels = DecodeBlocksWithDriver(m_format, blocks, static_cast<std::size_t>(size), width, height);
                // An empty result is how the driver path reports failure.
                if (texels.empty()) {
                    return kInvalidArg;
                }
            }
            UploadDecoded(level, slice, texels.data());
        } else if (m_target == GL_TEXTURE_2D) {
            glCompressedTextureSubImage2D(m_name, glLevel, 0, 0, w, h, m_format.internalFormat, size, blocks);
        } else {
            // Arrays and cubes alike are addressed by layer here; for a cube map the layer is the
            // face.
            glCompressedTextureSubImage3D(m_name, glLevel, 0, 0, z, w, h, 1, m_format.internalFormat, size, blocks);
        }
        return glGetError() == GL_NO_ERROR ? kOk : kInvalidArg;
    }
    const unsigned texelBytes = TexelBytes(m_desc.format);
    const std::uint32_t rowBytes = width * texelBytes;
    const std::uint32_t pitch = data.rowPitch == 0 ? rowBytes : data.rowPitch;
    // A texel size of 0 has to be refused before the divisions below, and a pitch shorter than a
    // row would make rows overlap.
    if (texelBytes == 0 || pitch < rowBytes) {
        return kInvalidArg;
    }
    std::vector<std::uint8_t> tight;
    const void* pixels = data.data;
    // OpenGL wants the pitch in texels: 512 bytes at 4 bytes a texel is a row length of 128, even
    // if the level is 100 wide.
    GLint rowLength = static_cast<GLint>(pitch / texelBytes);
    GLint imageHeight = 0;
    if (m_target == GL_TEXTURE_3D) {
        // The distance between depth slices can be given to OpenGL just as a number of rows. With
        // a pitch of 256 and a height of 64, a slice pitch of 20480 becomes 80 rows, while one
        // that is no multiple of 256 is refused.
        const std::uint32_t slicePitch = data.slicePitch == 0 ? pitch * height : data.slicePitch;
        if (slicePitch % pitch != 0 || slicePitch < pitch * height) {
            return kInvalidArg;
        }
        imageHeight = static_cast<GLint>(slicePitch / pitch);
    }
    GLenum format = m_format.pixelFormat;
    if (IsBgra8(m_format) && !m_core->Capabilities().bgraUploads) {
        // The conversion covers `height` rows, a single slice, so it cannot serve a volume.
        if (m_target == GL_TEXTURE_3D) {
            return kNotSupported;
        }
        tight = BgraToRgba(data.data, width, pitch, height);
        pixels = tight.data();
        // The converted rows are tight, so the client's pitch no longer applies.
        rowLength = 0;
        format = GL_RGBA;
    } else if (pitch % texelBytes != 0) {
        // A pitch of 10 bytes with 4-byte texels has no whole row length; rounded down to 2
        // texels, each row would start 2 bytes too early. Rows are tightened instead, which again
        // handles one slice and so excludes 3D.
        if (m_target == GL_TEXTURE_3D) {
            return kInvalidArg;
        }
        tight = Tighten(data.data, rowBytes, pitch, height);
        pixels = tight.data();
        rowLength = 0;
    }
    UnpackRows unpack(rowLength, imageHeight);
    const GLenum type = m_format.pixelType;
    switch (m_target) {
    case GL_TEXTURE_1D: glTextureSubImage1D(m_name, glLevel, 0, w, format, type, pixels); break;
    // The slice is the y offset of a one-row upload.
    case GL_TEXTURE_1D_ARRAY: glTextureSubImage2D(m_name, glLevel, 0, z, w, 1, format, type, pixels); break;
    case GL_TEXTURE_2D: glTextureSubImage2D(m_name, glLevel, 0, 0, w, h, format, type, pixels); break;
    case GL_TEXTURE_3D:
        glTextureSubImage3D(m_name, glLevel, 0, 0, 0, w, h, static_cast<GLsizei>(depth), format, type, pixels);
        break;
    default: glTextureSubImage3D(m_name, glLevel, 0, 0, z, w, h, 1, format, type, pixels); break;
    }
    return glGetError() == GL_NO_ERROR ? kOk : kInvalidArg;
}

// Takes tightly packed texels of the whole level. Just 2D textures, their arrays and cubes get
// here, as Initialise refuses other compressed ones. Errors are left for the caller's glGetError.
void GlTexture::UploadDecoded(std::uint32_t level, std::uint32_t slice, const std::uint8_t* texels) {
    const auto glLevel = static_cast<GLint>(level);
    const auto w = static_cast<GLsizei>(MipExtent(m_desc.width, level));
    const auto h = static_cast<GLsizei>(MipExtent(m_desc.height, level));
    UnpackRows unpack(0, 0);
    if (m_target == GL_TEXTURE_2D) {
        glTextureSubImage2D(m_name, glLevel, 0, 0, w, h, m_format.decodedPixelFormat, m_format.decodedPixelType,
                            texels);
    } else {
        glTextureSubImage3D(m_name, glLevel, 0, 0, static_cast<GLint>(slice), w, h, 1, m_format.decodedPixelFormat,
                            m_format.decodedPixelType, texels);
    }
}

// Returns no result: calls it cannot carry out are dropped, and so is a failure of Upload.
void GlTexture::Update(std::uint32_t subresource, const Box* box, const void* data, std::uint32_t rowPitch,
                       std::uint32_t depthPitch) {
    if (m_renderbuffer || data == nullptr || subresource >= m_desc.mipLevels * m_desc.arraySize) {
        return;
    }
    // The inverse of slice * mipLevels + level: with 4 levels, subresource 9 is level 1 of slice
    // 2.
    const std::uint32_t level = subresource % m_desc.mipLevels;
    const std::uint32_t slice = subresource / m_desc.mipLevels;
    m_core->MakeCurrent();
    if (box == nullptr) {
        Upload(level, slice, {data, rowPitch, depthPitch});
        return;
    }
    // A part of a level: only plain formats, inside the level.
    const std::uint32_t width = MipExtent(m_desc.width, level);
    const std::uint32_t height = MipExtent(m_desc.height, level);
    const unsigned texelBytes = TexelBytes(m_desc.format);
    // The order counts: a zero texel size is caught before the remainder is taken, and empty or
    // reversed boxes before the unsigned subtractions below could wrap.
    if (m_format.compressed || texelBytes == 0 || box->left >= box->right || box->top >= box->bottom ||
        box->right > width || box->bottom > height || rowPitch % texelBytes != 0 ||
        m_target != GL_TEXTURE_2D) {
        return;
    }
    const std::uint32_t boxWidth = box->right - box->left;
    const std::uint32_t boxHeight = box->bottom - box->top;
    std::vector<std::uint8_t> rgba;
    // The data starts at the box's first texel, not at the level's, so no offset is added. A pitch
    // of 0 gives row length 0, rows as wide as the box.
    const void* pixels = data;
    GLenum format = m_format.pixelFormat;
    GLint rowLength = static_cast<GLint>(rowPitch / texelBytes);
    if (IsBgra8(m_format) && !m_core->Capabilities().bgraUploads) {
        rgba = BgraToRgba(data, boxWidth, rowPitch == 0 ? boxWidth * 4 : rowPitch, boxHeight);
        pixels = rgba.data();
        format = GL_RGBA;
        rowLength = 0;
    }
    UnpackRows unpack(rowLength, 0);
    glTextureSubImage2D(m_name, static_cast<GLint>(level), static_cast<GLint>(box->left), static_cast<GLint>(box->top),
                        static_cast<GLsizei>(boxWidth), static_cast<GLsizei>(boxHeight), format, m_format.pixelType,
                        pixels);
}

GlShaderResourceView::GlShaderResourceView(GlCore* core, GlTexture* texture, const ShaderResourceViewDesc& desc)
    : m_core(core), m_texture(texture), m_desc(desc) {
    // Keeps the texture alive as long as the view; the destructor gives the reference back after
    // deleting the view object.
    m_texture->AddRef();
}

GlShaderResourceView::~GlShaderResourceView() {
    if (m_view != 0) {
        m_core->MakeCurrent();
        m_core->NoteDeletion();
        glDeleteTextures(1, &m_view);
    }
    m_texture->Release();
}

Result GlShaderResourceView::Initialise() {
    const TextureDesc texture = m_texture->GetDesc();
    if (m_texture->IsRenderbuffer() || (texture.bindFlags & kBindShaderResource) == 0) {
        return kInvalidArg;
    }
    if (m_desc.format == Format::Unknown) {
        m_desc.format = texture.format;
    }
    if (m_desc.mipLevels == ~0u) {
        // ~0u asks for every level from mostDetailedMip down: 3 of 10 leaves 7. The minimum stops
        // a start past the end from wrapping; it gives 0 levels, which is refused below.
        m_desc.mipLevels = texture.mipLevels - std::min(m_desc.mostDetailedMip, texture.mipLevels);
    }
    const GlCapabilities& caps = m_core->Capabilities();
    const GLenum target = ViewTarget(m_desc.viewDimension, caps);
    std::uint32_t layers = 1;
    std::uint32_t firstLayer = m_desc.firstArraySlice;
    switch (m_desc.viewDimension) {
    case ViewDimension::Texture1DArray:
    case ViewDimension::Texture2DArray:
    case ViewDimension::Texture2DMSArray: layers = m_desc.arraySize; break;
    case ViewDimension::TextureCube: layers = 6; break;
    // Cubes are counted in arraySize but layers are faces, so 2 cubes are 12 layers.
    case ViewDimension::TextureCubeArray: layers = 6 * m_desc.arraySize; break;
    default: break;
    }
    // Separates a dimension the context lacks (kNotSupported) from one left unset, which falls to
    // the kInvalidArg below.
    if (target == 0 && m_desc.viewDimension != ViewDimension::Unknown) {
        platform::DebugOutput("graphics: this context has no textures of view dimension " +
                              std::to_string(static_cast<unsigned>(m_desc.viewDimension)) + " to sample\n");
        return kNotSupported;
    }
    if (target == 0 || m_desc.mipLevels == 0 || m_desc.mostDetailedMip + m_desc.mipLevels > texture.mipLevels ||
        layers == 0 || firstLayer + layers > texture.arraySize) {
        return kInvalidArg;
    }
    GlTextureFormat format = TextureFormatOf(m_desc.format);
    // The storage of a decoded texture holds plain texels, so a block format asked for by the view
    // is replaced by its decoded counterpart.
    const GLenum internal = m_texture->IsDecoded() ? format.decodedInternalFormat : format.internalFormat;
    if (internal == 0) {
        return kInvalidArg;
    }
    // A view equal to the texture needs no object of its own and leaves m_view at 0. For 3D
    // textures the layer count stays 1 and is not compared.
    const bool whole = target == m_texture->Target() && internal == m_texture->InternalFormat() &&
                       m_desc.mostDetailedMip == 0 && m_desc.mipLevels == texture.mipLevels && firstLayer == 0 &&
                       (layers == texture.arraySize || texture.dimension == TextureDimension::Texture3D);
    if (whole) {
        return kOk;
    }
    if (!caps.textureViews) {
        platform::DebugOutput("graphics: this context has no texture views; a view must show the whole texture in "
                              "its own format\n");
        return kNotSupported;
    }
    m_core->MakeCurrent();
    ClearGlErrors();
    // glTextureView needs a name that has no target yet, which glGenTextures gives; one from
    // glCreateTextures already has a target and would be rejected.
    glGenTextures(1, &m_view);
    glTextureView(m_view, target, m_texture->Name(), internal, m_desc.mostDetailedMip, m_desc.mipLevels, firstLayer,
                  layers);
    if (glGetError() != GL_NO_ERROR) {
        return kInvalidArg;
    }
    // Swizzle is kept per texture object, so the new view is given that of its own format.
    if (caps.swizzle) {
        glTextureParameteriv(m_view, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
    }
    return kOk;
}

void GlShaderResourceView::GetResource(Resource** resource) {
    if (resource != nullptr) {
        // The caller receives a reference of its own and has to release it.
        m_texture->AddRef();
        *resource = m_texture;
    }
}

} // namespace gpu
