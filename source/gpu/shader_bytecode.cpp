/*
 * Turns a Shader into a flat run of bytes and back. Serialize writes a header, the stage, three
 * counted lists and the GLSL text through Writer, and Deserialize reads the same fields in the
 * same order through Reader. The format has no field tags, so the two functions must change
 * together. A failed read only sets a flag in Reader, which the loops watch and the end of
 * Deserialize turns into an empty result.
 */
#include "gpu/shader_bytecode.h"

#include <cstring>

namespace gpu::bytecode {
namespace {

// Numbers are stored low byte first, so the code begins with the bytes 4F 56 53 48.
constexpr std::uint32_t kMagic = 0x4853564Fu; // "OVSH"
// Has to change with the field layout: Deserialize refuses other values and cannot tell layouts
// apart in another way.
constexpr std::uint32_t kVersion = 1;

class Writer {
public:
    // Writes the low byte first whatever the host's byte order: 12 becomes 0C 00 00 00.
    void U32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    // The length goes in front and no terminator follows, so "b0" becomes 02 00 00 00 62 30.
    void Text(const std::string& text) {
        U32(static_cast<std::uint32_t>(text.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    }
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Reads fields back; any read past the end marks the whole code as damaged.
class Reader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    Reader(const std::uint8_t* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}
    std::uint32_t U32() {
        // The position never passes m_size, because it moves only after a check; the subtraction
        // therefore cannot wrap.
        if (m_size - m_position < 4 || m_position > m_size) {
            m_ok = false;
            return 0;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            // Widened before the shift, since a byte would be promoted to a signed int and 24
            // places could reach its sign bit.
            value |= static_cast<std::uint32_t>(m_bytes[m_position + static_cast<std::size_t>(i)]) << (8 * i);
        }
        m_position += 4;
        return value;
    }
    std::string Text() {
        const std::uint32_t length = U32();
        // Compares with what is left instead of adding length to the position, so a huge length
        // cannot wrap around.
        if (!m_ok || length > m_size - m_position) {
            m_ok = false;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(m_bytes + m_position), length);
        m_position += length;
        return text;
    }
    // A count of records that each take at least `minimumBytes`; refuses counts the data cannot hold.
    std::uint32_t Count(std::size_t minimumBytes) {
        const std::uint32_t count = U32();
        // With 40 bytes left and records of at least 12, a count of 3 passes (36) and 4 is refused
        // (48), before a loop starts on it.
        if (m_ok && static_cast<std::size_t>(count) * minimumBytes > m_size - m_position) {
            m_ok = false;
            return 0;
        }
        return count;
    }
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_position == m_size; }

private:
    const std::uint8_t* m_bytes;
    std::size_t m_size;
    std::size_t m_position = 0;
    // Never set back to true, so one check after many reads covers them all.
    bool m_ok = true;
};

} // namespace

std::vector<std::uint8_t> Serialize(const Shader& shader) {
    Writer out;
    out.U32(kMagic);
    out.U32(kVersion);
    out.U32(static_cast<std::uint32_t>(shader.stage));
    out.U32(static_cast<std::uint32_t>(shader.constantBuffers.size()));
    for (const ConstantBuffer& buffer : shader.constantBuffers) {
        out.Text(buffer.name);
        out.U32(buffer.slot);
        out.U32(buffer.size);
    }
    out.U32(static_cast<std::uint32_t>(shader.textureSamplers.size()));
    for (const TextureSampler& pair : shader.textureSamplers) {
        out.Text(pair.uniformName);
        out.U32(pair.textureSlot);
        // The -1 of a texture without a sampler is stored as FFFFFFFF, and the cast in Deserialize
        // restores it.
        out.U32(static_cast<std::uint32_t>(pair.samplerSlot));
    }
    out.U32(static_cast<std::uint32_t>(shader.inputs.size()));
    for (const VertexInput& input : shader.inputs) {
        out.Text(input.semanticName);
        out.U32(input.semanticIndex);
        out.U32(input.location);
        out.U32(input.components);
        out.U32(input.isInteger ? 1u : 0u);
    }
    out.Text(shader.glsl);
    return out.Take();
}

std::optional<Shader> Deserialize(const void* code, std::size_t size) {
    if (code == nullptr) {
        return std::nullopt;
    }
    Reader in(static_cast<const std::uint8_t*>(code), size);
    // Code too short for a header fails here too, as a failed read returns 0, which matches
    // neither constant.
    if (in.U32() != kMagic || in.U32() != kVersion) {
        return std::nullopt;
    }
    Shader shader;
    const std::uint32_t stage = in.U32();
    // Checked before the cast, so that shader.stage only holds a declared enumerator.
    if (stage > 1) {
        return std::nullopt;
    }
    shader.stage = static_cast<Stage>(stage);
    // 12 is the smallest record: an empty name's 4-byte length, then slot and size.
    const std::uint32_t buffers = in.Count(12);
    for (std::uint32_t i = 0; i < buffers && in.Ok(); ++i) {
        ConstantBuffer buffer;
        buffer.name = in.Text();
        buffer.slot = in.U32();
        buffer.size = in.U32();
        shader.constantBuffers.push_back(std::move(buffer));
    }
    const std::uint32_t pairs = in.Count(12);
    for (std::uint32_t i = 0; i < pairs && in.Ok(); ++i) {
        TextureSampler pair;
        pair.uniformName = in.Text();
        pair.textureSlot = in.U32();
        pair.samplerSlot = static_cast<std::int32_t>(in.U32());
        shader.textureSamplers.push_back(std::move(pair));
    }
    // 20 is an empty name's length plus four numbers.
    const std::uint32_t inputs = in.Count(20);
    for (std::uint32_t i = 0; i < inputs && in.Ok(); ++i) {
        VertexInput input;
        input.semanticName = in.Text();
        input.semanticIndex = in.U32();
        input.location = in.U32();
        input.components = in.U32();
        input.isInteger = in.U32() != 0;
        shader.inputs.push_back(std::move(input));
    }
    shader.glsl = in.Text();
    // Catches a failed read in any field above, and bytes left over after the GLSL text.
    if (!in.Ok() || !in.AtEnd()) {
        return std::nullopt;
    }
    return shader;
}

} // namespace gpu::bytecode
