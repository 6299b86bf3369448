/*
 * Rewrites one shader's SPIR-V as GLSL through SPIRV-Cross and records the reflection that goes
 * with it. TranslateToGlsl creates a Translation, whose Run picks the dialect, then checks and
 * renames constant buffers, texture-sampler pairs and stage variables. The text is compiled last,
 * since it takes in the names and decorations set before. Each step fills its part of the same
 * bytecode::Shader, so a refusal can leave that object partly filled. Refusals and exceptions both
 * reach the caller as false with an error text.
 */
#include "gpu/shader_translation.h"

#include "gpu/shader_layout_check.h"

#include <spirv_cross/spirv_glsl.hpp>

#include <cctype>

namespace gpu {
namespace {

using bytecode::Stage;

constexpr std::uint32_t kTextureSlots = 16;
constexpr std::uint32_t kSamplerSlots = 16;

// Every stage but Vertex gets the pixel prefix. It keeps the block and sampler names of the two
// stages apart in one linked program.
std::string StagePrefix(Stage stage) { return stage == Stage::Vertex ? "vs_" : "ps_"; }

// "TEXCOORD1" -> ("TEXCOORD", 1); "position" -> ("POSITION", 0). Semantics compare in upper case.
void SplitSemantic(const std::string& semantic, std::string* name, std::uint32_t* index) {
    // Walks back over the trailing digits only: for "TEXCOORD12" it stops at 8, so the name is the
    // first 8 characters and the index is 12. Without digits the index is 0. A number too large
    // for stoul throws, which TranslateToGlsl catches.
    std::size_t digits = semantic.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1])) != 0) {
        --digits;
    }
    *name = semantic.substr(0, digits);
    for (char& c : *name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    *index = digits < semantic.size() ? static_cast<std::uint32_t>(std::stoul(semantic.substr(digits))) : 0u;
}

// Inter-stage variables are linked by name: both stages call a semantic by the same name, so a
// pixel shader finds the vertex shader's output with the same semantic whatever their order.
std::string VaryingName(const std::string& semantic) {
    // The index is written out even when it is 0, so "TEXCOORD" in one stage and "texcoord0" in
    // the other both become "v_TEXCOORD0" and link.
    std::string name;
    std::uint32_t index = 0;
    SplitSemantic(semantic, &name, &index);
    return "v_" + name + std::to_string(index);
}

// Holds one shader's compiler while it is edited. The steps overwrite binding decorations in
// m_compiler, so a second Run on the same object would read the new binding points where it
// expects registers.
class Translation {
public:
    Translation(const std::vector<std::uint32_t>& spirv, Stage stage, GlslTarget target, std::string sourceName)
        : m_compiler(spirv), m_stage(stage), m_target(target), m_sourceName(std::move(sourceName)) {}

    bool Run(bytecode::Shader* shader) {
        shader->stage = m_stage;
        spirv_cross::CompilerGLSL::Options options = m_compiler.get_common_options();
        options.vulkan_semantics = false;
        options.separate_shader_objects = false;
        if (m_target == GlslTarget::Es300) {
            options.version = 300;
            options.es = true;
            options.enable_420pack_extension = false;
            // HLSL computes in 32-bit floats and integers; ES would otherwise let a fragment
            // shader work in medium precision.
            options.fragment.default_float_precision = spirv_cross::CompilerGLSL::Options::Highp;
            options.fragment.default_int_precision = spirv_cross::CompilerGLSL::Options::Highp;
            // Adds z = 2z - w to the end of the vertex shader: with w = 1, depth 0 becomes -1 and
            // depth 1 stays 1.
            options.vertex.fixup_clipspace = true;
        } else {
            options.version = 450;
            options.es = false;
            options.enable_420pack_extension = true;
        }
        m_compiler.set_common_options(options);

        const spirv_cross::ShaderResources resources = m_compiler.get_shader_resources();
        if (!resources.storage_buffers.empty() || !resources.storage_images.empty() ||
            !resources.atomic_counters.empty() || !resources.push_constant_buffers.empty()) {
            return Refuse("the shader uses unordered-access or other resources this layer does not offer");
        }
        // The first refusal stops the steps after it, and nothing is compiled. CheckTextureSlots
        // has to come before PairTexturesWithSamplers, which replaces the registers of combined
        // samplers with texture units.
        if (!BindConstantBuffers(resources, shader) || !CheckTextureSlots(resources) ||
            !PairTexturesWithSamplers(shader) || !NameStageInterface(resources, shader)) {
            return false;
        }
        shader->glsl = m_compiler.compile();
        return true;
    }

    const std::string& Errors() const { return m_errors; }

private:
    bool Refuse(const std::string& message) {
        m_errors += m_sourceName + ": error: " + message + "\n";
        return false;
    }

    // An id without a binding decoration reads as 0, that is, as register 0.
    std::uint32_t Binding(spirv_cross::ID id) const { return m_compiler.get_decoration(id, spv::DecorationBinding); }

    bool BindConstantBuffers(const spirv_cross::ShaderResources& resources, bytecode::Shader* shader) {
        for (const spirv_cross::Resource& buffer : resources.uniform_buffers) {
            // Read first, because the same decoration is replaced with the GL binding point at the
            // end of the loop body.
            const std::uint32_t slot = Binding(buffer.id);
            // The type's name is preferred and the variable's is the fallback. The copy is taken
            // before the renaming below, so errors and reflection carry the name the shader came
            // with.
            const std::string name = m_compiler.get_name(buffer.base_type_id).empty()
                                         ? buffer.name
                                         : m_compiler.get_name(buffer.base_type_id);
            if (slot >= bytecode::kConstantBuffersPerStage) {
                return Refuse("constant buffer '" + name + "' uses register b" + std::to_string(slot) +
                              "; b0 to b" + std::to_string(bytecode::kConstantBuffersPerStage - 1) + " exist");
            }
            const spirv_cross::SPIRType& type = m_compiler.get_type(buffer.base_type_id);
            std::uint32_t glSize = 0;
            const std::string problem = CheckConstantBufferLayout(m_compiler, type, name, &glSize);
            if (!problem.empty()) {
                return Refuse(problem);
            }
            const std::uint32_t hlslSize = static_cast<std::uint32_t>(m_compiler.get_declared_struct_size(type));
            // The larger size is kept: with a declared size of 20 bytes and a glSize of 32, the
            // reflection says 32. OpenGL needs the bound buffer range to cover the whole block.
            shader->constantBuffers.push_back({name, slot, std::max(hlslSize, glSize)});
            // Blocks are renamed per stage and slot: two stages may both call a buffer
            // "ConstantBuffer" without becoming one block in the linked program.
            const std::string glName = UniformBlockName(m_stage, slot);
            // The type's name becomes the GLSL block name and the variable's the instance name.
            // The trailing underscore keeps the two different, as in "vs_cb2" and "vs_cb2_".
            m_compiler.set_name(buffer.base_type_id, glName);
            m_compiler.set_name(buffer.id, glName + "_");
            m_compiler.unset_decoration(buffer.id, spv::DecorationDescriptorSet);
            m_compiler.set_decoration(buffer.id, spv::DecorationBinding, bytecode::UniformBinding(m_stage, slot));
        }
        return true;
    }

    // Checks the shader's registers, not texture units: t15 passes and t16 is refused. SPIRV-Cross
    // lists separate textures, separate samplers and combined samplers apart, so each list has its
    // own loop.
    bool CheckTextureSlots(const spirv_cross::ShaderResources& resources) {
        for (const spirv_cross::Resource& image : resources.separate_images) {
            if (Binding(image.id) >= kTextureSlots) {
                return Refuse("texture '" + image.name + "' uses register t" + std::to_string(Binding(image.id)) +
                              "; t0 to t" + std::to_string(kTextureSlots - 1) + " exist");
            }
        }
        for (const spirv_cross::Resource& sampler : resources.separate_samplers) {
            if (Binding(sampler.id) >= kSamplerSlots) {
                return Refuse("sampler '" + sampler.name + "' uses register s" +
                              std::to_string(Binding(sampler.id)) + "; s0 to s" +
                              std::to_string(kSamplerSlots - 1) + " exist");
            }
        }
        for (const spirv_cross::Resource& combined : resources.sampled_images) {
            if (Binding(combined.id) >= kTextureSlots) {
                return Refuse("sampler '" + combined.name + "' uses register " + std::to_string(Binding(combined.id)) +
                              "; 0 to " + std::to_string(kTextureSlots - 1) + " exist");
            }
        }
        return true;
    }

    // OpenGL samples through texture-sampler pairs: each pair the shader uses becomes one sampler
    // uniform on a texture unit of its own, and the device binds slot t's texture and slot s's
    // sampler object to that unit.
    bool PairTexturesWithSamplers(bytecode::Shader* shader) {
        // Has to come before the pairing. It supplies a sampler for textures that are read without
        // one, as a texel fetch does, and returns 0 when none is needed. Pairs that use it are
        // recorded with sampler slot -1.
        const spirv_cross::VariableID dummy = m_compiler.build_dummy_sampler_for_combined_images();
        m_compiler.build_combined_image_samplers();
        std::uint32_t unit = 0;
        for (const spirv_cross::CombinedImageSampler& pair : m_compiler.get_combined_image_samplers()) {
            bytecode::TextureSampler entry;
            entry.textureSlot = Binding(pair.image_id);
            entry.samplerSlot = (dummy != 0 && pair.sampler_id == dummy) ? -1
                                                                          : static_cast<std::int32_t>(Binding(pair.sampler_id));
            // In a pixel shader, texture slot 3 with sampler slot 1 becomes "ps_t3_s1", and
            // "ps_t3_snone" without a sampler. One texture used with two samplers gives two names
            // and takes two units.
            entry.uniformName = StagePrefix(m_stage) + "t" + std::to_string(entry.textureSlot) + "_s" +
                                (entry.samplerSlot < 0 ? std::string("none") : std::to_string(entry.samplerSlot));
            AssignUnit(pair.combined_id, entry, &unit, shader);
        }
        // Shader-model-3 style samplers already combine a texture and a sampler under one register.
        const spirv_cross::ShaderResources resources = m_compiler.get_shader_resources();
        for (const spirv_cross::Resource& combined : resources.sampled_images) {
            // Pairs named by the loop above start with this prefix and already have a unit, so
            // they are passed over.
            if (m_compiler.get_name(combined.id).rfind(StagePrefix(m_stage) + "t", 0) == 0) {
                continue;
            }
            bytecode::TextureSampler entry;
            // Read before AssignUnit replaces it. The unit counter carries on from the first loop,
            // so the two kinds of sampler do not share a unit.
            entry.textureSlot = Binding(combined.id);
            entry.samplerSlot = static_cast<std::int32_t>(entry.textureSlot);
            entry.uniformName = StagePrefix(m_stage) + "t" + std::to_string(entry.textureSlot) + "_s" +
                                std::to_string(entry.samplerSlot);
            AssignUnit(combined.id, entry, &unit, shader);
        }
        if (unit > bytecode::kTextureUnitsPerStage) {
            return Refuse("the shader samples " + std::to_string(unit) + " texture-sampler pairs; at most " +
                          std::to_string(bytecode::kTextureUnitsPerStage) + " are supported");
        }
        return true;
    }

    // Gives one pair its final name and unit. Entries are appended in the order units are handed
    // out, so in a list that started empty, entry i belongs to the stage's unit i.
    void AssignUnit(spirv_cross::ID id, const bytecode::TextureSampler& entry, std::uint32_t* unit,
                    bytecode::Shader* shader) {
        m_compiler.set_name(id, entry.uniformName);
        m_compiler.unset_decoration(id, spv::DecorationDescriptorSet);
        m_compiler.set_decoration(id, spv::DecorationBinding, bytecode::TextureUnit(m_stage, *unit));
        shader->textureSamplers.push_back(entry);
        ++*unit;
    }

    std::string SemanticOf(spirv_cross::ID id) const {
        return m_compiler.get_decoration_string(id, spv::DecorationHlslSemanticGOOGLE);
    }

    // Vertex inputs keep their location, which the reflection records, while variables passed
    // between the stages lose theirs and are matched by name. Pixel shader outputs are not
    // touched.
    bool NameStageInterface(const spirv_cross::ShaderResources& resources, bytecode::Shader* shader) {
        if (m_stage == Stage::Vertex) {
            for (const spirv_cross::Resource& input : resources.stage_inputs) {
                const std::string semantic = SemanticOf(input.id);
                if (semantic.empty()) {
                    return Refuse("vertex input '" + input.name + "' has no semantic");
                }
                const spirv_cross::SPIRType& type = m_compiler.get_type(input.type_id);
                bytecode::VertexInput entry;
                SplitSemantic(semantic, &entry.semanticName, &entry.semanticIndex);
                entry.location = m_compiler.get_decoration(input.id, spv::DecorationLocation);
                entry.components = type.vecsize;
                entry.isInteger = type.basetype == spirv_cross::SPIRType::Int ||
                                  type.basetype == spirv_cross::SPIRType::UInt;
                if (type.columns > 1 || !type.array.empty()) {
                    return Refuse("vertex input '" + semantic + "' is a matrix or array; use vectors");
                }
                shader->inputs.push_back(entry);
            }
        }
        const auto& varyings = m_stage == Stage::Vertex ? resources.stage_outputs : resources.stage_inputs;
        for (const spirv_cross::Resource& varying : varyings) {
            const std::string semantic = SemanticOf(varying.id);
            if (semantic.empty()) {
                return Refuse("stage variable '" + varying.name + "' has no semantic");
            }
            m_compiler.set_name(varying.id, VaryingName(semantic));
            // A location left in place would link the variables by number, and the numbers can
            // differ when the two stages declare them in different orders.
            m_compiler.unset_decoration(varying.id, spv::DecorationLocation);
        }
        return true;
    }

    spirv_cross::CompilerGLSL m_compiler;
    Stage m_stage;
    GlslTarget m_target;
    std::string m_sourceName;
    std::string m_errors;
};

} // namespace

std::string UniformBlockName(bytecode::Stage stage, std::uint32_t slot) {
    return StagePrefix(stage) + "cb" + std::to_string(slot);
}

bool TranslateToGlsl(const std::vector<std::uint32_t>& spirv, bytecode::Stage stage, GlslTarget target,
                     const std::string& sourceName, bytecode::Shader* shader, std::string* errors) {
    // The constructor is inside the try as well, since parsing the SPIR-V can throw. The error
    // text is written only on failure and replaces what the string held.
    try {
        Translation translation(spirv, stage, target, sourceName);
        if (translation.Run(shader)) {
            return true;
        }
        *errors = translation.Errors();
    } catch (const std::exception& error) {
        *errors = sourceName + ": error: " + error.what() + "\n";
    }
    return false;
}

} // namespace gpu
