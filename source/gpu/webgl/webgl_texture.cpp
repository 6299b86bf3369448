/*
 * Creates, fills and updates textures on WebGL 2, and checks the views through which shaders
 * sample them. GlTexture::Initialise validates the description, settles format and target,
 * allocates fixed storage and passes initial data to Upload, which writes one whole level of one
 * slice. Update either calls Upload or writes a box of a 2D level itself. The format, target and
 * decoded flag chosen at creation steer the later uploads, and GlShaderResourceView::Initialise
 * compares its view with them. Scoped helpers put back the bindings and unpack settings that
 * uploads change.
 */
#include "gpu/gl/gl_objects.h"

#include "gpu/bc_decode.h"
#include "platform/console.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Textures on WebGL 2: 2D textures, arrays of them, cube maps and 3D textures, with multisampled
// render targets as renderbuffers. WebGL 2 has no 1D textures, cube-map arrays, multisampled
// textures to sample, texture views or channel swizzles, and takes no BGRA data: textures needing
// them are refused, except 8-bit BGRA, whose rows are reordered on upload. Block-compressed
// families the browser does not offer are decoded at creation by our own decoder.
namespace gpu {
namespace {

// Halves per level and stops at 1: a size of 5 gives 5, 2, 1, 1. The shift needs a level below 32,
// which the limit on mipLevels in Initialise ensures.
std::uint32_t MipSize(std::uint32_t size, std::uint32_t level) { return std::max(1u, size >> level); }

// Counts the levels down to 1x1x1 by the largest side: 256x64x1 has 9, from 256 to 1. Array layers
// do not count, as they do not shrink with the level.
std::uint32_t FullChain(std::uint32_t width, std::uint32_t height, std::uint32_t depth) {
    std::uint32_t largest = std::max({width, height, depth});
    std::uint32_t levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// Returns 0 where WebGL 2 has no matching target. A cube has 6 layers here; 12 would be an array
// of two cubes and gives 0. Initialise has already refused layer counts that are not a multiple of
// six.
GLenum NaturalTarget(const TextureDesc& desc) {
    switch (desc.dimension) {
    case TextureDimension::Texture1D: return 0;
    case TextureDimension::Texture3D: return GL_TEXTURE_3D;
    case TextureDimension::Texture2D: break;
    }
    if ((desc.miscFlags & kMiscTextureCube) != 0) {
        return desc.arraySize > 6 ? 0 : GL_TEXTURE_CUBE_MAP;
    }
    return desc.arraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
}

// Returns 0 for views WebGL 2 cannot sample. A one-layer texture has the target GL_TEXTURE_2D, so
// a Texture2DArray view of it does not match its texture in GlShaderResourceView::Initialise.
GLenum ViewTarget(ViewDimension dimension) {
    switch (dimension) {
    case ViewDimension::Texture2D: return GL_TEXTURE_2D;
    case ViewDimension::Texture2DArray: return GL_TEXTURE_2D_ARRAY;
    case ViewDimension::Texture3D: return GL_TEXTURE_3D;
    case ViewDimension::TextureCube: return GL_TEXTURE_CUBE_MAP;
    default: return 0;
    }
}

GLenum BindingQueryOf(GLenum target) {
    switch (target) {
    case GL_TEXTURE_3D: return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_CUBE_MAP: return GL_TEXTURE_BINDING_CUBE_MAP;
    case GL_TEXTURE_2D_ARRAY: return GL_TEXTURE_BINDING_2D_ARRAY;
    default: return GL_TEXTURE_BINDING_2D;
    }
}

// Binds a texture on the active unit for the lifetime of the scope; the context's record of what
// its units hold stays true.
class TextureBinding {
public:
    // The query and the bind both act on the active unit, so the unit must not change while the
    // object lives, or the destructor would restore the old texture on the wrong one.
    TextureBinding(GLenum target, GLuint texture) : m_target(target) {
        GLint previous = 0;
        glGetIntegerv(BindingQueryOf(target), &previous);
        m_previous = static_cast<GLuint>(previous);
        glBindTexture(m_target, texture);
    }
    ~TextureBinding() { glBindTexture(m_target, m_previous); }
    // A copy would restore the binding a second time, perhaps after something else had been bound.
    TextureBinding(const TextureBinding&) = delete;
    TextureBinding& operator=(const TextureBinding&) = delete;

private:
    GLenum m_target;
    GLuint m_previous = 0;
};

// Unpacking of client rows with any pitch, restored to tight defaults afterwards.
class UnpackRows {
public:
    // Row length counts texels, not bytes, and 0 means the width of the upload. Alignment 1 stops
    // GL from rounding rows up to a multiple of four bytes.
    UnpackRows(GLint rowLength, GLint imageHeight) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, imageHeight);
    }
    // These settings belong to the context and would otherwise skew the next upload that expects
    // tight rows.
    ~UnpackRows() {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
};

// Copies rows of `rowBytes` from `pitch`-spaced rows into a tight buffer.
std::vector<std::uint8_t> Tighten(const void* data, std::uint32_t rowBytes, std::uint32_t pitch, std::uint32_t rows) {
    // With rowBytes 12 and pitch 16, row 2 is read from byte 32 and written to byte 24. The
    // padding after the last row is not read, so the source may end there.
    std::vector<std::uint8_t> tight(static_cast<std::size_t>(rowBytes) * rows);
    for (std::uint32_t row = 0; row < rows; ++row) {
        std::memcpy(tight.data() + static_cast<std::size_t>(row) * rowBytes,
                    static_cast<const std::uint8_t*>(data) + static_cast<std::size_t>(row) * pitch, rowBytes);
    }
    return tight;
}

// 8-bit BGRA rows as RGBA, tightly packed.
std::vector<std::uint8_t> BgraToRgba(const void* data, std::uint32_t width, std::uint32_t pitch, std::uint32_t rows) {
    std::vector<std::uint8_t> rgba = Tighten(data, width * 4, pitch, rows);
    // Bytes 0 and 2 of a texel change places, B G R A becoming R G B A; green and alpha stay where
    // they are.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        std::swap(rgba[i], rgba[i + 2]);
    }
    return rgba;
}

bool IsBgra8(const GlTextureFormat& format) {
    return format.pixelFormat == GL_BGRA && format.pixelType == GL_UNSIGNED_BYTE;
}

// Why WebGL 2 cannot hold a texture of `format` as the shared table describes it; empty when it can.
std::string Unsupported(const GlTextureFormat& format) {
    // WebGL 2 cannot reorder channels when sampling, so a format whose table entry relies on that
    // would show its channels in the wrong places.
    const GLint identity[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    if (!std::equal(std::begin(identity), std::end(identity), format.swizzle)) {
        return "it needs a channel swizzle";
    }
    // BgraToRgba swaps whole bytes, which puts the 8-bit layout right but cannot help one whose
    // channels share bytes.
    if (format.pixelFormat == GL_BGRA && !IsBgra8(format)) {
        return "it is packed in BGRA order";
    }
    switch (format.internalFormat) {
    case GL_R16:
    case GL_RG16:
    case GL_RGBA16:
    case GL_R16_SNORM:
    case GL_RG16_SNORM:
    case GL_RGBA16_SNORM: return "16-bit normalised formats need EXT_texture_norm16";
    default: return {};
    }
}

// Meant for block-compressed formats alone, as Initialise calls it: whatever lies outside the two
// ranges counts as BC6H or BC7. The ranges rely on the order of the Format enum.
bool BrowserSamples(const GlCore& core, Format format) {
    if (format >= Format::BC1_Typeless && format <= Format::BC3_UNorm_SRGB) {
        return core.HasS3tc();
    }
    if (format >= Format::BC4_Typeless && format <= Format::BC5_SNorm) {
        return core.HasRgtc();
    }
    return core.HasBptc(); // BC6H and BC7
}

} // namespace

GlTexture::GlTexture(GlCore* core, const TextureDesc& desc) : m_core(core), m_desc(desc) {}

GlTexture::~GlTexture() {
    // GL names belong to a context, so the core's own must be current before one is deleted.
    m_core->MakeCurrent();
    m_core->NoteDeletion();
    if (m_renderbuffer) {
        glDeleteRenderbuffers(1, &m_name);
    } else {
        glDeleteTextures(1, &m_name);
    }
}

Result GlTexture::Initialise(const SubresourceData* initialData) {
    // A reference, not a copy: the mip count worked out below is stored in m_desc, where Upload
    // and Update read it.
    TextureDesc& d = m_desc;
    const bool cube = (d.miscFlags & kMiscTextureCube) != 0;
    if (d.width == 0 || d.height == 0 || d.depth == 0 || d.arraySize == 0 || d.sampleDesc.count == 0) {
        return kInvalidArg;
    }
    // Unused dimensions must be 1, a cube needs square faces in multiples of six, and a
    // multisampled texture is a single-level 2D one without initial data.
    if ((d.dimension == TextureDimension::Texture1D && (d.height != 1 || d.depth != 1)) ||
        (d.dimension == TextureDimension::Texture2D && d.depth != 1) ||
        (d.dimension == TextureDimension::Texture3D && d.arraySize != 1) ||
        (cube && (d.dimension != TextureDimension::Texture2D || d.arraySize % 6 != 0 || d.width != d.height)) ||
        (d.sampleDesc.count > 1 && (d.dimension != TextureDimension::Texture2D || d.mipLevels > 1 || cube ||
                                    initialData != nullptr))) {
        return kInvalidArg;
    }
    const std::uint32_t chain = FullChain(d.width, d.height, d.depth);
    // Zero asks for the full chain, or for one level when there are several samples.
    if (d.mipLevels == 0) {
        d.mipLevels = d.sampleDesc.count > 1 ? 1 : chain;
    }
    // A 16x16 texture has 5 levels (16, 8, 4, 2, 1), so asking for 6 is refused.
    if (d.mipLevels > chain) {
        return kInvalidArg;
    }
    m_format = TextureFormatOf(d.format);
    if (m_format.internalFormat == 0) {
        return kNotSupported;
    }
    if (m_format.compressed && d.sampleDesc.count > 1) {
        return kInvalidArg;
    }
    const std::string unsupported = Unsupported(m_format);
    if (!unsupported.empty()) {
        platform::DebugOutput("graphics: WebGL 2 cannot hold a texture of format " +
                              std::to_string(static_cast<unsigned>(d.format)) + ": " + unsupported + "\n");
        return kNotSupported;
    }
    // Decoding is the fallback when the browser lacks the block family. From here the flag decides
    // the storage format, the path through Upload and the format a view has to match.
    m_decoded = m_format.compressed && !BrowserSamples(*m_core.Get(), d.format);
    if (m_decoded && !CanDecodeBlocks(d.format)) {
        return kNotSupported;
    }
    if (m_format.compressed && d.dimension != TextureDimension::Texture2D) {
        return kNotSupported;
    }
    m_internalFormat = m_decoded ? m_format.decodedInternalFormat : m_format.internalFormat;
    m_target = NaturalTarget(d);
    const bool multisampled = d.sampleDesc.count > 1;
    // A multisampled texture becomes a renderbuffer, which shaders cannot sample, so it is refused
    // when it is to be a shader resource.
    if (m_target == 0 || (multisampled && (d.bindFlags & kBindShaderResource) != 0)) {
        platform::DebugOutput("graphics: WebGL 2 has no 1D textures, cube-map arrays or multisampled textures "
                              "to sample\n");
        return kNotSupported;
    }

    m_core->MakeCurrent();
    // Errors stay queued until read. Emptying the queue here keeps an old one from being blamed on
    // the storage calls below.
    while (glGetError() != GL_NO_ERROR) {
    }
    const auto width = static_cast<GLsizei>(d.width);
    const auto height = static_cast<GLsizei>(d.height);
    const auto levels = static_cast<GLsizei>(d.mipLevels);
    if (multisampled) {
        // Set before the name is made, since the destructor picks the matching delete call by it.
        m_renderbuffer = true;
        glCreateRenderbuffers(1, &m_name);
        glBindRenderbuffer(GL_RENDERBUFFER, m_name);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(d.sampleDesc.count), m_internalFormat,
                                         width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    } else {
        glCreateTextures(m_target, 1, &m_name);
        TextureBinding binding(m_target, m_name);
        switch (m_target) {
        case GL_TEXTURE_2D:
        // For a cube map this one call allocates the six faces.
        case GL_TEXTURE_CUBE_MAP: glTexStorage2D(m_target, levels, m_internalFormat, width, height); break;
        case GL_TEXTURE_2D_ARRAY:
            glTexStorage3D(m_target, levels, m_internalFormat, width, height, static_cast<GLsizei>(d.arraySize));
            break;
        default:
            // A 3D texture's depth shrinks with the level, whereas the layer count of an array
            // above stays the same throughout.
            glTexStorage3D(m_target, levels, m_internalFormat, width, height, static_cast<GLsizei>(d.depth));
            break;
        }
    }
    // GL has the last word on what the checks above cannot know, such as a size beyond the
    // browser's limit.
    if (glGetError() != GL_NO_ERROR) {
        return kInvalidArg;
    }
    if (initialData != nullptr) {
        // The caller supplies arraySize * mipLevels entries, the levels of slice 0 first. With 4
        // levels, level 1 of slice 2 is entry 9. One entry without data makes the whole creation
        // fail.
        for (std::uint32_t slice = 0; slice < d.arraySize; ++slice) {
            for (std::uint32_t level = 0; level < d.mipLevels; ++level) {
                const Result result = Upload(level, slice, initialData[slice * d.mipLevels + level]);
                if (Failed(result)) {
                    return result;
                }
            }
        }
    }
    return kOk;
}

// Replaces one whole level of one slice; for a 3D texture, the whole volume of that level. The
// caller must have made the context current and kept level and slice in range.
Result GlTexture::Upload(std::uint32_t level, std::uint32_t slice, const SubresourceData& data) {
    if (data.data == nullptr) {
        return kInvalidArg;
    }
    const std::uint32_t width = MipSize(m_desc.width, level);
    const std::uint32_t height = MipSize(m_desc.height, level);
    const std::uint32_t depth = MipSize(m_desc.depth, level);
    const auto glLevel = static_cast<GLint>(level);
    const auto w = static_cast<GLsizei>(width);
    const auto h = static_cast<GLsizei>(height);
    // The slice is the layer of an array or the face of a cube map, whose face targets are
    // consecutive values starting at positive X.
    const auto z = static_cast<GLint>(slice);
    TextureBinding binding(m_target, m_name);
    // Cube faces are images of their own in WebGL 2; array layers are depth offsets.
    const GLenum faceTarget =
        m_target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice : GL_TEXTURE_2D;
    const bool layered = m_target == GL_TEXTURE_2D_ARRAY;
    if (m_format.compressed) {
        const unsigned blockBytes = BlockBytes(m_desc.format);
        // Blocks cover 4x4 texels and partial ones count in full: a width of 10 takes 3 blocks, or
        // 24 bytes a row at 8 bytes a block. Rows below are block rows too.
        const std::uint32_t rowBytes = std::max(1u, (width + 3) / 4) * blockBytes;
        const std::uint32_t rows = std::max(1u, (height + 3) / 4);
        // A pitch of 0 stands for tightly packed rows.
        const std::uint32_t pitch = data.rowPitch == 0 ? rowBytes : data.rowPitch;
        if (pitch < rowBytes) {
            return kInvalidArg;
        }
        std::vector<std::uint8_t> tight;
        const void* blocks = data.data;
        // Neither the decoder nor the compressed upload is told a pitch, so padded rows have to be
        // closed up first.
        if (pitch != rowBytes) {
            tight = Tighten(data.data, rowBytes, pitch, rows);
            blocks = tight.data();
        }
        const auto size = static_cast<GLsizei>(rowBytes * rows);
        // Texels are decoded for the exact width and height of the level, without padding to whole
        // blocks, and go up as an ordinary image.
        if (m_decoded) {
            std::vector<std::uint8_t> texels(static_cast<std::size_t>(DecodedTexelBytes(m_desc.format)) * width *
                                             height);
            if (!DecodeBlocks(m_desc.format, static_cast<const std::uint8_t*>(blocks), static_cast<std::size_t>(size),
                              width, height, texels.data())) {
                return kInvalidArg;
            }
            // The decoded rows are tight, but their length need not be a multiple of four, so GL's
            // default alignment would misread them.
            UnpackRows unpack(0, 0);
            if (layered) {
                glTexSubImage3D(m_target, glLevel, 0, 0, z, w, h, 1, m_format.decodedPixelFormat,
                                m_format.decodedPixelType, texels.data());
            } else {
                glTexSubImage2D(faceTarget, glLevel, 0, 0, w, h, m_format.decodedPixelFormat, m_format.decodedPixelType,
                                texels.data());
            }
        } else if (layered) {
            glCompressedTexSubImage3D(m_target, glLevel, 0, 0, z, w, h, 1, m_format.internalFormat, size, blocks);
        } else {
            glCompressedTexSubImage2D(faceTarget, glLevel, 0, 0, w, h, m_format.internalFormat, size, blocks);
        }
        return glGetError() == GL_NO_ERROR ? kOk : kInvalidArg;
    }
    const unsigned texelBytes = TexelBytes(m_desc.format);
    const std::uint32_t rowBytes = width * texelBytes;
    const std::uint32_t pitch = data.rowPitch == 0 ? rowBytes : data.rowPitch;
    // Has to come before the division by texelBytes below.
    if (texelBytes == 0 || pitch < rowBytes) {
        return kInvalidArg;
    }
    std::vector<std::uint8_t> tight;
    const void* pixels = data.data;
    // GL takes the pitch in texels: 512 bytes at 4 bytes a texel is a row length of 128, even if
    // the level is 100 wide.
    GLint rowLength = static_cast<GLint>(pitch / texelBytes);
    GLint imageHeight = 0;
    GLenum format = m_format.pixelFormat;
    if (m_target == GL_TEXTURE_3D) {
        const std::uint32_t slicePitch = data.slicePitch == 0 ? pitch * height : data.slicePitch;
        // GL takes the distance between depth slices as a number of rows. With pitch 256 and
        // height 32, a slice pitch of 8192 is tight and 10240 gives an image height of 40; 10000
        // is not a whole number of rows and is refused.
        if (slicePitch % pitch != 0 || slicePitch < pitch * height) {
            return kInvalidArg;
        }
        imageHeight = static_cast<GLint>(slicePitch / pitch);
    }
    if (IsBgra8(m_format)) {
        // The reordering below goes through the rows of a single slice, so it cannot serve a
        // volume.
        if (m_target == GL_TEXTURE_3D) {
            return kNotSupported;
        }
        tight = BgraToRgba(data.data, width, pitch, height);
        pixels = tight.data();
        // The reordered copy is tight, so the caller's pitch no longer applies.
        rowLength = 0;
        format = GL_RGBA;
    } else if (pitch % texelBytes != 0) {
        // A row length in texels cannot express such a pitch, for example 256 bytes with 12-byte
        // texels. One slice of rows can be closed up instead; a volume is refused.
        if (m_target == GL_TEXTURE_3D) {
            return kInvalidArg;
        }
        tight = Tighten(data.data, rowBytes, pitch, height);
        pixels = tight.data();
        rowLength = 0;
    }
    UnpackRows unpack(rowLength, imageHeight);
    const GLenum type = m_format.pixelType;
    if (m_target == GL_TEXTURE_3D) {
        // The whole volume goes up in one call from depth 0, as a 3D texture has a single array
        // slice.
        glTexSubImage3D(m_target, glLevel, 0, 0, 0, w, h, static_cast<GLsizei>(depth), format, type, pixels);
    } else if (layered) {
        glTexSubImage3D(m_target, glLevel, 0, 0, z, w, h, 1, format, type, pixels);
    } else {
        glTexSubImage2D(faceTarget, glLevel, 0, 0, w, h, format, type, pixels);
    }
    return glGetError() == GL_NO_ERROR ? kOk : kInvalidArg;
}

// Returns nothing: an update it cannot carry out is dropped without a message, and the result of
// Upload is not passed on. A null box means the whole subresource.
void GlTexture::Update(std::uint32_t subresource, const Box* box, const void* data, std::uint32_t rowPitch,
                       std::uint32_t depthPitch) {
    if (m_renderbuffer || data == nullptr || subresource >= m_desc.mipLevels * m_desc.arraySize) {
        return;
    }
    // Undoes the numbering slice * mipLevels + level: with 4 levels, subresource 9 is level 1 of
    // slice 2.
    const std::uint32_t level = subresource % m_desc.mipLevels;
    const std::uint32_t slice = subresource / m_desc.mipLevels;
    m_core->MakeCurrent();
    if (box == nullptr) {
        Upload(level, slice, {data, rowPitch, depthPitch});
        return;
    }
    // A part of a level: only plain formats, inside the level.
    const std::uint32_t width = MipSize(m_desc.width, level);
    const std::uint32_t height = MipSize(m_desc.height, level);
    const unsigned texelBytes = TexelBytes(m_desc.format);
    // Box updates are for GL_TEXTURE_2D, so arrays, cube maps and 3D textures can be updated by
    // whole levels alone. An empty or inverted box is dropped too, which keeps the subtractions
    // below from wrapping around.
    if (m_format.compressed || texelBytes == 0 || box->left >= box->right || box->top >= box->bottom ||
        box->right > width || box->bottom > height || rowPitch % texelBytes != 0 || m_target != GL_TEXTURE_2D) {
        return;
    }
    const std::uint32_t boxWidth = box->right - box->left;
    const std::uint32_t boxHeight = box->bottom - box->top;
    std::vector<std::uint8_t> rgba;
    const void* pixels = data;
    GLenum format = m_format.pixelFormat;
    // A rowPitch of 0 gives a row length of 0, which GL takes as rows exactly as wide as the box.
    GLint rowLength = static_cast<GLint>(rowPitch / texelBytes);
    if (IsBgra8(m_format)) {
        // The copy steps through memory by the pitch, so here 0 must be replaced by the real row
        // size.
        rgba = BgraToRgba(data, boxWidth, rowPitch == 0 ? boxWidth * 4 : rowPitch, boxHeight);
        pixels = rgba.data();
        format = GL_RGBA;
        rowLength = 0;
    }
    TextureBinding binding(m_target, m_name);
    UnpackRows unpack(rowLength, 0);
    // The offsets place the box in the texture; the data itself starts at the box's first texel,
    // not at that of the level.
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(box->left),
                    static_cast<GLint>(box->top), static_cast<GLsizei>(boxWidth), static_cast<GLsizei>(boxHeight),
                    format, m_format.pixelType, pixels);
}

GlShaderResourceView::GlShaderResourceView(GlCore* core, GlTexture* texture, const ShaderResourceViewDesc& desc)
    : m_core(core), m_texture(texture), m_desc(desc) {
    // Keeps the texture alive for as long as the view exists; the destructor gives the reference
    // back.
    m_texture->AddRef();
}

GlShaderResourceView::~GlShaderResourceView() { m_texture->Release(); }

// Fills in the defaults of the description, checks it against the texture and then accepts it if
// it shows the whole texture. No GL object is made, as WebGL 2 has none for views.
Result GlShaderResourceView::Initialise() {
    const TextureDesc texture = m_texture->GetDesc();
    if (m_texture->IsRenderbuffer() || (texture.bindFlags & kBindShaderResource) == 0) {
        return kInvalidArg;
    }
    if (m_desc.format == Format::Unknown) {
        m_desc.format = texture.format;
    }
    // The value ~0u asks for the levels from mostDetailedMip to the end. The min keeps the
    // subtraction from wrapping: level 7 of a 5-level texture leaves 0 levels, which is refused
    // below.
    if (m_desc.mipLevels == ~0u) {
        m_desc.mipLevels = texture.mipLevels - std::min(m_desc.mostDetailedMip, texture.mipLevels);
    }
    const GLenum target = ViewTarget(m_desc.viewDimension);
    std::uint32_t layers = 1;
    switch (m_desc.viewDimension) {
    case ViewDimension::Texture2DArray: layers = m_desc.arraySize; break;
    case ViewDimension::TextureCube: layers = 6; break;
    default: break;
    }
    if (target == 0) {
        platform::DebugOutput("graphics: WebGL 2 samples 2D textures, arrays of them, cube maps and 3D textures "
                              "only\n");
        return kNotSupported;
    }
    // A 3D view counts as one layer, and a 3D texture has an arraySize of 1, so the same test
    // covers it.
    if (m_desc.mipLevels == 0 || m_desc.mostDetailedMip + m_desc.mipLevels > texture.mipLevels || layers == 0 ||
        m_desc.firstArraySlice + layers > texture.arraySize) {
        return kInvalidArg;
    }
    const GlTextureFormat format = TextureFormatOf(m_desc.format);
    // A decoded texture is stored in its uncompressed format, so the view's format has to be
    // translated the same way before the two are compared.
    const GLenum internal = m_texture->IsDecoded() ? format.decodedInternalFormat : format.internalFormat;
    if (internal == 0) {
        return kInvalidArg;
    }
    // Without texture views a view can only be the whole texture as it is.
    const bool whole = target == m_texture->Target() && internal == m_texture->InternalFormat() &&
                       m_desc.mostDetailedMip == 0 && m_desc.mipLevels == texture.mipLevels &&
                       m_desc.firstArraySlice == 0 &&
                       (layers == texture.arraySize || texture.dimension == TextureDimension::Texture3D);
    // A view that starts at a lower level, leaves layers out or reads the texels in another
    // internal format ends here.
    if (!whole) {
        platform::DebugOutput("graphics: WebGL 2 has no texture views; a view must show the whole texture in its "
                              "own format\n");
        return kNotSupported;
    }
    return kOk;
}

// The caller gets a reference of its own and must release it; a null pointer is ignored.
void GlShaderResourceView::GetResource(Resource** resource) {
    if (resource != nullptr) {
        m_texture->AddRef();
        *resource = m_texture;
    }
}

} // namespace gpu
