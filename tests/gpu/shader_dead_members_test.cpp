// The web build's legaliser removes the constant-buffer members a shader never reads (it has no
// SPIRV-Tools optimiser). Checked natively on glslang's own output and on hand-written modules for
// the uses HLSL does not produce; the native SPIRV-Tools validator judges every result.
#include "hlsl_to_spirv.h"

#include "gpu/shader_dead_members.h"
#include "gpu/shader_translation.h"
#include "render/fade_overlay.h"

#include <gtest/gtest.h>
#include <spirv-tools/libspirv.hpp>
#include <spirv_cross/spirv_cross.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::uint32_t>;

struct Member {
    std::string name; // empty for hand-written modules, which name nothing
    std::uint32_t offset = 0;
    // Compares name and offset, which lets whole lists of blocks be compared with EXPECT_EQ.
    bool operator==(const Member&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup and uses it to print lists that
// differ; a nameless member at offset 16 appears as ?@16.
std::ostream& operator<<(std::ostream& out, const Member& member) {
    return out << (member.name.empty() ? "?" : member.name) << "@" << member.offset;
}

// Vulkan's rules for the result, block layout included: what remains must sit where std140 puts it.
std::string ValidationErrors(const Words& words, spv_target_env environment = SPV_ENV_VULKAN_1_0) {
    spvtools::SpirvTools tools(environment);
    std::string messages;
    // The lambda holds a reference to the local string, which is sound because the tools object
    // and its Validate call do not outlive this function.
    tools.SetMessageConsumer([&messages](spv_message_level_t, const char*, const spv_position_t&,
                                         const char* message) { messages += std::string(message) + "\n"; });
    // An empty string means valid, whatever was reported on the way. A failure without a message
    // becomes "invalid", so it cannot pass for success.
    return tools.Validate(words) ? std::string() : (messages.empty() ? "invalid" : messages);
}

Words Assemble(const std::string& text) {
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_0);
    Words words;
    // A non-fatal check, since GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value. The caller goes on with whatever words there are.
    EXPECT_TRUE(tools.Assemble(text, &words)) << text;
    return words;
}

Words CompilePixelShader(const std::string& hlsl) {
    std::string errors;
    Words words = gpu_test::CompileHlslToSpirv(hlsl, true, &errors);
    EXPECT_FALSE(words.empty()) << errors;
    return words;
}

// The members of each uniform block, in the order of the module's variables.
std::vector<std::vector<Member>> BlockMembers(const Words& words) {
    spirv_cross::Compiler compiler(words);
    std::vector<std::vector<Member>> blocks;
    // The resources are returned by value; binding the loop to their member keeps the temporary
    // alive until the loop ends.
    for (const spirv_cross::Resource& buffer : compiler.get_shader_resources().uniform_buffers) {
        // Names and offsets belong to the struct type itself, hence base_type_id and not the id of
        // the variable's pointer type.
        const spirv_cross::SPIRType& type = compiler.get_type(buffer.base_type_id);
        // This reference holds only until blocks grows again, which happens no earlier than the
        // next turn of the loop.
        std::vector<Member>& members = blocks.emplace_back();
        for (std::uint32_t i = 0; i < type.member_types.size(); ++i) {
            members.push_back({compiler.get_member_name(buffer.base_type_id, i),
                               compiler.type_struct_member_offset(type, i)});
        }
    }
    return blocks;
}

// The fourth word of a SPIR-V header is the id bound, which is greater than every id in the
// module. A pass that needs a new id takes it from there and raises the bound.
std::uint32_t Bound(const Words& words) { return words.at(3); }

// Member types differ throughout, so an access chain left pointing at the wrong member gives a
// result type the validator refuses.
TEST(ShaderDeadMembers, UnreadMembersOfGlslangsConstantBuffersGoAndTheRestKeepTheirOffsets) {
    struct Case {
        const char* what;
        std::string hlsl;
        std::vector<std::vector<Member>> blocks;
        // How many index constants the pass has to add, because a member's new index has no
        // constant in the module yet.
        std::uint32_t newConstants;
    };
    // In the second case base, scale and shift have indices 0, 2 and 3 and become 0, 1 and 2; the
    // module has no constant 1, so one is added. In the third, tint moves from index 2 to 0, which
    // nothing used before, so again one. In the last, kept moves from 1 to 0, and the reads of
    // first and second already brought both constants.
    const Case cases[] = {
        {"the fade overlay: padding after the opacity",
         std::string(kFadePixelShaderText),
         {{{"alpha", 0}}},
         0},
        {"a later member read past an unread one",
         "cbuffer Tint : register(b0) { float4 base; float3 unused; float scale; float2 shift; };\n"
         "float4 main() : SV_Target { return base * scale + float4(shift, 0.0f, 0.0f); }\n",
         {{{"base", 0}, {"scale", 28}, {"shift", 32}}},
         1},
        {"only the last member read",
         "cbuffer Tint : register(b1) { float3 unused; float unusedToo; float4 tint; };\n"
         "float4 main() : SV_Target { return tint; }\n",
         {{{"tint", 16}}},
         1},
        {"two buffers, one read in full",
         "cbuffer A : register(b0) { float4 first; float4 second; };\n"
         "cbuffer B : register(b1) { float2 unused; float2 kept; };\n"
         "float4 main() : SV_Target { return first + second + kept.xyxy; }\n",
         {{{"first", 0}, {"second", 16}}, {{"kept", 8}}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Words input = CompilePixelShader(c.hlsl);
        const Words output = gpu::RemoveUnreadBlockMembers(input);
        // Stops the case on an invalid module, so that SPIRV-Cross below is only given modules the
        // validator accepts.
        ASSERT_EQ(ValidationErrors(output), "");
        // The exact bound shows that existing constants are reused and that no further ids are
        // spent. It does not shrink when members go.
        EXPECT_EQ(Bound(output), Bound(input) + c.newConstants);
        // Indices close up but offsets do not: scale is still at 28 although the 12 bytes before
        // it no longer belong to any member. The application can therefore go on filling the
        // buffer in its old layout.
        EXPECT_EQ(BlockMembers(output), c.blocks);
    }
}

TEST(ShaderDeadMembers, FadeShaderPassesTheWebTranslationOnlyWithoutItsPadding) {
    const Words input = CompilePixelShader(std::string(kFadePixelShaderText));
    // The same input goes through the translation twice, so the removal is the only difference
    // between the refusal and the success.
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "members removed" : "as glslang wrote it");
        gpu::bytecode::Shader shader;
        std::string errors;
        const bool translated = gpu::TranslateToGlsl(removed ? gpu::RemoveUnreadBlockMembers(input) : input,
                                                     gpu::bytecode::Stage::Pixel, gpu::GlslTarget::Es300, "fade",
                                                     &shader, &errors);
        // The padding is a float3 at byte 4, where std140 would put it at 16. GLSL ES 3.00 has no
        // way to state a member's offset, so the block cannot be expressed, and the error has to
        // name the member at fault.
        if (!removed) {
            EXPECT_FALSE(translated);
            EXPECT_NE(errors.find("'padding'"), std::string::npos) << errors;
            continue;
        }
        ASSERT_TRUE(translated) << errors;
        EXPECT_NE(shader.glsl.find("#version 300 es"), std::string::npos);
        EXPECT_NE(shader.glsl.find("alpha"), std::string::npos) << shader.glsl;
        // The removed member must not come back in the text, not even as a filler declaration
        // under its old name.
        EXPECT_EQ(shader.glsl.find("padding"), std::string::npos) << shader.glsl;
        ASSERT_EQ(shader.constantBuffers.size(), 1u);
        EXPECT_EQ(shader.constantBuffers[0].slot, 0u);
    }
}

TEST(ShaderDeadMembers, GlslangModulesWhoseBlocksAreFullyReadComeBackWordForWord) {
    // The first source reads both members of its buffer; the second has no constant buffer at all.
    const char* const sources[] = {
        "cbuffer Fade : register(b0) { float alpha; float3 padding; };\n"
        "float4 main() : SV_Target { return float4(padding, alpha); }\n",
        "float4 main(float4 colour : COLOR0) : SV_Target { return colour; }\n",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        const Words input = CompilePixelShader(source);
        // Equality of all words covers the header too, so even an unchanged module may not get a
        // higher bound.
        EXPECT_EQ(gpu::RemoveUnreadBlockMembers(input), input);
    }
}

// A module with one uniform block type of three vec4 members at 0, 16 and 32 and a variable %cb of
// it; further `capabilities` (with extensions), `decorations`, `declarations` and the entry point's
// `body` (before its return) vary.
std::string HandWrittenModule(const std::string& capabilities, const std::string& decorations,
                              const std::string& declarations, const std::string& body) {
    // SPIR-V prescribes the order of a module's sections, so each argument has its fixed place:
    // capabilities before the memory model, decorations before the types, declarations after the
    // types they use and before %main. A whole function may therefore stand among the
    // declarations. There is no OpName, so members read back with empty names.
    return R"(
               OpCapability Shader
)" + capabilities + R"(
               OpMemoryModel Logical GLSL450
               OpEntryPoint Fragment %main "main" %out
               OpExecutionMode %main OriginUpperLeft
               OpMemberDecorate %Block 0 Offset 0
               OpMemberDecorate %Block 1 Offset 16
               OpMemberDecorate %Block 2 Offset 32
               OpDecorate %Block Block
               OpDecorate %cb DescriptorSet 0
               OpDecorate %cb Binding 0
               OpDecorate %out Location 0
)" + decorations + R"(
       %void = OpTypeVoid
     %voidFn = OpTypeFunction %void
      %float = OpTypeFloat 32
    %v4float = OpTypeVector %float 4
        %int = OpTypeInt 32 1
      %int_0 = OpConstant %int 0
      %int_1 = OpConstant %int 1
      %int_2 = OpConstant %int 2
      %Block = OpTypeStruct %v4float %v4float %v4float
  %ptrBlock = OpTypePointer Uniform %Block
         %cb = OpVariable %ptrBlock Uniform
     %ptrVec = OpTypePointer Uniform %v4float
     %ptrOut = OpTypePointer Output %v4float
        %out = OpVariable %ptrOut Output
)" + declarations + R"(
       %main = OpFunction %void None %voidFn
      %entry = OpLabel
)" + body + R"(
               OpReturn
               OpFunctionEnd
)";
}

// Every case but the first also reads member 0 through an access chain (after the instructions under
// test, which may start with the function's variables), so that only the use under test keeps
// members 1 and 2.
TEST(ShaderDeadMembers, BlocksUsedAsAWholeOrInWaysNotUnderstoodKeepEveryMember) {
    struct Case {
        const char* what;
        std::string decorations;
        std::string declarations;
        std::string body;
        // Whether Vulkan's validator accepts the input. The pass has to leave the refused modules
        // alone just the same, since it may meet them before they are legalised.
        bool validInput;
        bool readsFirst = true;
    };
    // With no member read, removal would leave an empty struct. The whole-block uses depend on the
    // type as it stands, and the copied pointer and the empty chain reach member 2 only through a
    // second id. The push constants share the struct, so their layout would change with it, and
    // the decoration group names member 2 by a literal index that renumbering would make wrong.
    const Case cases[] = {
        {"no member read at all", "", "", "", true, false},
        {"the whole block loaded", "", "",
         "%whole = OpLoad %Block %cb\n %v = OpCompositeExtract %v4float %whole 2\n OpStore %out %v\n", true},
        {"the whole block copied into a function variable", "", "%ptrFnBlock = OpTypePointer Function %Block\n",
         "%local = OpVariable %ptrFnBlock Function\n OpCopyMemory %local %cb\n", true},
        {"the block's pointer copied", "", "",
         "%alias = OpCopyObject %ptrBlock %cb\n %p = OpAccessChain %ptrVec %alias %int_2\n"
         "%v = OpLoad %v4float %p\n OpStore %out %v\n",
         true},
        {"an access chain without indices", "", "",
         "%p = OpAccessChain %ptrBlock %cb\n %q = OpAccessChain %ptrVec %p %int_2\n"
         "%v = OpLoad %v4float %q\n OpStore %out %v\n",
         true},
        // Vulkan refuses a uniform pointer as an argument; glslang writes one for HLSL all the same.
        {"the block handed to a function", "",
         "%readFn = OpTypeFunction %v4float %ptrBlock\n"
         "%read = OpFunction %v4float None %readFn\n %param = OpFunctionParameter %ptrBlock\n %l = OpLabel\n"
         "%pp = OpAccessChain %ptrVec %param %int_2\n %pv = OpLoad %v4float %pp\n OpReturnValue %pv\n"
         "OpFunctionEnd\n",
         "%v = OpFunctionCall %v4float %read %cb\n OpStore %out %v\n", false},
        // Not valid either: a struct is indexed by constants only.
        {"a first index that is not a constant", "", "%overridable = OpSpecConstant %int 2\n",
         "%p = OpAccessChain %ptrVec %cb %overridable\n %v = OpLoad %v4float %p\n OpStore %out %v\n", false},
        {"the block's type used for push constants too", "",
         "%ptrPush = OpTypePointer PushConstant %Block\n %push = OpVariable %ptrPush PushConstant\n"
         "%ptrPushVec = OpTypePointer PushConstant %v4float\n",
         "%p = OpAccessChain %ptrPushVec %push %int_0\n", true},
        {"a member decorated through a decoration group",
         "%group = OpDecorationGroup\n OpGroupMemberDecorate %group %Block 2\n", "", "", true},
    };
    // Without a further use, this read alone would keep member 0 and let the other two go.
    const std::string readsFirst = "%first = OpAccessChain %ptrVec %cb %int_0\n %firstValue = OpLoad %v4float %first\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Words input =
            Assemble(HandWrittenModule("", c.decorations, c.declarations, c.body + (c.readsFirst ? readsFirst : "")));
        // Nothing came out of the assembler, and an empty module would pass the comparison below
        // without testing anything.
        ASSERT_FALSE(input.empty());
        EXPECT_EQ(ValidationErrors(input).empty(), c.validInput) << ValidationErrors(input);
        EXPECT_EQ(gpu::RemoveUnreadBlockMembers(input), input);
    }
}

TEST(ShaderDeadMembers, HandWrittenBlocksLoseWhatNoVariableOrChainReads) {
    struct Case {
        const char* what;
        // The rules that input and output are both validated against; plain SPIR-V admits a chain
        // that Vulkan refuses.
        spv_target_env environment;
        std::string capabilities;
        std::string decorations;
        std::string declarations;
        std::string body;
        std::vector<std::vector<Member>> blocks;
    };
    // The second case reads member 1 through %cb and member 2 through %cb2. Both variables share
    // one struct, so both keep 16 and 32 and only member 0 goes. In the third, the first index of
    // each chain selects an element and the second a member, so members 2 and 0 are read; taking
    // the element for the member would keep 0 and 16 instead of 0 and 32.
    const Case cases[] = {
        {"the middle member unread, the last read through the module's constant 1", SPV_ENV_VULKAN_1_0, "", "", "",
         "%p = OpAccessChain %ptrVec %cb %int_0\n %q = OpInBoundsAccessChain %ptrVec %cb %int_2\n"
         "%a = OpLoad %v4float %p\n %b = OpLoad %v4float %q\n %v = OpFAdd %v4float %a %b\n OpStore %out %v\n",
         {{{"", 0}, {"", 32}}}},
        {"two variables of one type: what either reads stays", SPV_ENV_VULKAN_1_0, "",
         "OpDecorate %cb2 DescriptorSet 0\n OpDecorate %cb2 Binding 1\n", "%cb2 = OpVariable %ptrBlock Uniform\n",
         "%p = OpAccessChain %ptrVec %cb %int_1\n %q = OpAccessChain %ptrVec %cb2 %int_2\n"
         "%a = OpLoad %v4float %p\n %b = OpLoad %v4float %q\n %v = OpFAdd %v4float %a %b\n OpStore %out %v\n",
         {{{"", 16}, {"", 32}}, {{"", 16}, {"", 32}}}},
        // Vulkan allows these chains on storage buffers only; plain SPIR-V on uniform blocks too.
        {"a pointer access chain, its element operand before the member index", SPV_ENV_UNIVERSAL_1_0,
         "OpCapability VariablePointers\n OpExtension \"SPV_KHR_variable_pointers\"\n",
         "OpDecorate %ptrBlock ArrayStride 48\n", "",
         "%p = OpPtrAccessChain %ptrVec %cb %int_0 %int_2\n %q = OpPtrAccessChain %ptrVec %cb %int_1 %int_0\n"
         "%a = OpLoad %v4float %p\n %b = OpLoad %v4float %q\n %v = OpFAdd %v4float %a %b\n OpStore %out %v\n",
         {{{"", 0}, {"", 32}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Words input = Assemble(HandWrittenModule(c.capabilities, c.decorations, c.declarations, c.body));
        // A valid input first, so that an error after the pass can only come from the pass.
        ASSERT_EQ(ValidationErrors(input, c.environment), "");
        const Words output = gpu::RemoveUnreadBlockMembers(input);
        ASSERT_EQ(ValidationErrors(output, c.environment), "");
        EXPECT_EQ(BlockMembers(output), c.blocks);
    }
}

TEST(ShaderDeadMembers, WhatIsNotAModuleComesBackAsItIs) {
    // Shows that the intact module does change. Without this, getting the damaged copies back
    // unchanged would prove nothing.
    ASSERT_NE(gpu::RemoveUnreadBlockMembers(CompilePixelShader(std::string(kFadePixelShaderText))),
              CompilePixelShader(std::string(kFadePixelShaderText)));
    // The fade shader, which would lose its padding, with its last instruction (OpFunctionEnd)
    // claiming more words than there are, or none.
    const auto withLastWord = [](std::uint32_t last) {
        Words words = CompilePixelShader(std::string(kFadePixelShaderText));
        // An instruction's first word holds its word count in the upper 16 bits and its opcode in
        // the lower 16. OpFunctionEnd is a single word, so the last word of the module is the
        // whole instruction.
        words.back() = last;
        return words;
    };
    // Nothing at all, two words where a header takes five, six words that do not begin with
    // SPIR-V's magic number, then the fade shader with a count of 2 where one word is left, and
    // with a count of 0, which would never advance a reader.
    const Words cases[] = {{}, {0x07230203u, 0x00010000u}, {1, 2, 3, 4, 5, 6}, withLastWord(2u << 16 | 56u),
                           withLastWord(56u)};
    for (const Words& words : cases) {
        EXPECT_EQ(gpu::RemoveUnreadBlockMembers(words), words);
    }
}

} // namespace
