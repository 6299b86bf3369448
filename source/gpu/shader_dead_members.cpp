#include "gpu/shader_dead_members.h"

#include <glslang/SPIRV/spirv.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace gpu {
namespace {

constexpr std::size_t kHeaderWords = 5;
constexpr std::size_t kBoundWord = 3;
constexpr std::uint32_t kRemoved = 0xffffffffu;

struct Instruction {
    std::size_t first = 0; // the instruction's first word in the module
    std::size_t count = 0; // its word count
    std::uint32_t opcode = 0;
};

std::optional<std::vector<Instruction>> SplitInstructions(const std::vector<std::uint32_t>& words) {
    if (words.size() < kHeaderWords || words[0] != spv::MagicNumber) {
        return std::nullopt;
    }
    std::vector<Instruction> instructions;
    for (std::size_t at = kHeaderWords; at < words.size();) {
        const std::size_t count = words[at] >> spv::WordCountShift;
        if (count == 0 || count > words.size() - at) {
            return std::nullopt;
        }
        instructions.push_back({at, count, words[at] & spv::OpCodeMask});
        at += count;
    }
    return instructions;
}

// Calls `visit` with the position of every word of `in` that may hold an operand id (the result id
// may be among them). Instructions not listed are read as if every word were an id: a literal that
// happens to equal a block's id then only keeps that block whole, which is always correct.
template <typename Visit>
void VisitOperandIds(const Instruction& in, Visit&& visit) {
    const auto range = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < std::min(to, in.count); ++i) {
            visit(i);
        }
    };
    switch (in.opcode) {
    // Names, decorations and the entry point's interface list refer to a block without reading it.
    case spv::OpName:
    case spv::OpMemberName:
    case spv::OpDecorate:
    case spv::OpMemberDecorate:
    case spv::OpDecorateString:
    case spv::OpMemberDecorateString:
    case spv::OpEntryPoint:
    // Literals and ids that can only name strings, functions or types without operands.
    case spv::OpSource:
    case spv::OpSourceContinued:
    case spv::OpSourceExtension:
    case spv::OpString:
    case spv::OpLine:
    case spv::OpNoLine:
    case spv::OpModuleProcessed:
    case spv::OpExtension:
    case spv::OpExtInstImport:
    case spv::OpCapability:
    case spv::OpMemoryModel:
    case spv::OpExecutionMode:
    case spv::OpTypeVoid:
    case spv::OpTypeBool:
    case spv::OpTypeInt:
    case spv::OpTypeFloat:
        return;
    case spv::OpDecorateId:
        range(3, in.count);
        return;
    case spv::OpConstant:
    case spv::OpSpecConstant:
        range(1, 2);
        return;
    case spv::OpTypeVector:
    case spv::OpTypeMatrix:
    case spv::OpTypeImage:
        range(2, 3);
        return;
    case spv::OpTypePointer:
        range(3, 4);
        return;
    case spv::OpVariable:
        range(1, 2);
        range(4, in.count);
        return;
    case spv::OpFunction:
        range(1, 2);
        range(4, 5);
        return;
    case spv::OpLoad:
    case spv::OpCompositeExtract:
        range(1, 2);
        range(3, 4);
        return;
    case spv::OpStore:
    case spv::OpLoopMerge:
        range(1, 3);
        return;
    case spv::OpCompositeInsert:
    case spv::OpVectorShuffle:
        range(1, 2);
        range(3, 5);
        return;
    case spv::OpExtInst:
        range(1, 2);
        range(3, 4);
        range(5, in.count);
        return;
    case spv::OpSelectionMerge:
        range(1, 2);
        return;
    default:
        range(1, in.count);
        return;
    }
}

bool IsAccessChain(std::uint32_t opcode) {
    return opcode == spv::OpAccessChain || opcode == spv::OpInBoundsAccessChain || opcode == spv::OpPtrAccessChain ||
           opcode == spv::OpInBoundsPtrAccessChain;
}

// The word holding an access chain's first index into the base's own type: the pointer forms
// step over their element operand first.
std::size_t FirstIndexWord(std::uint32_t opcode) {
    return opcode == spv::OpPtrAccessChain || opcode == spv::OpInBoundsPtrAccessChain ? 5 : 4;
}

struct Block {
    std::vector<bool> read;
    bool keepAll = false;
    std::vector<std::uint32_t> newIndex; // kRemoved for members that go; empty when nothing changes
};

struct IntConstant {
    std::uint32_t type = 0;
    std::uint32_t value = 0;
};

class DeadMemberRemoval {
public:
    DeadMemberRemoval(const std::vector<std::uint32_t>& words, std::vector<Instruction> instructions)
        : m_words(words), m_instructions(std::move(instructions)) {}

    // The rewritten module, or nothing when no block loses a member.
    std::optional<std::vector<std::uint32_t>> Run() {
        FindBlocks();
        FindReads();
        if (!DecideRemovals()) {
            return std::nullopt;
        }
        PlanIndexConstants();
        return Write();
    }

private:
    std::uint32_t Word(const Instruction& in, std::size_t i) const { return m_words[in.first + i]; }

    // Block-decorated structs, the pointers to them and the variables of those pointer types. Only
    // uniform variables are understood; any other storage keeps the block whole.
    void FindBlocks() {
        std::unordered_set<std::uint32_t> blockDecorated;
        std::unordered_map<std::uint32_t, std::size_t> memberCounts;
        std::unordered_set<std::uint32_t> int32Types;
        for (std::size_t i = 0; i < m_instructions.size(); ++i) {
            const Instruction& in = m_instructions[i];
            switch (in.opcode) {
            case spv::OpDecorate:
                if (in.count >= 3 && Word(in, 2) == spv::DecorationBlock) {
                    blockDecorated.insert(Word(in, 1));
                }
                break;
            case spv::OpTypeStruct:
                if (in.count >= 2) {
                    memberCounts[Word(in, 1)] = in.count - 2;
                }
                break;
            case spv::OpTypeInt:
                if (in.count == 4 && Word(in, 2) == 32) {
                    int32Types.insert(Word(in, 1));
                    m_intTypeDeclaration[Word(in, 1)] = i;
                }
                break;
            case spv::OpConstant:
                if (in.count == 4 && int32Types.count(Word(in, 1)) != 0) {
                    m_constants[Word(in, 2)] = {Word(in, 1), Word(in, 3)};
                    m_constantIds.emplace(std::make_pair(Word(in, 1), Word(in, 3)), Word(in, 2));
                }
                break;
            case spv::OpTypePointer:
                if (in.count == 4) {
                    const auto found = blockDecorated.find(Word(in, 3));
                    if (found != blockDecorated.end() && memberCounts.count(*found) != 0) {
                        Block& block = m_blocks[*found];
                        block.read.assign(memberCounts[*found], false);
                        block.keepAll = block.keepAll || Word(in, 2) != spv::StorageClassUniform;
                        m_pointerBlocks[Word(in, 1)] = *found;
                    }
                }
                break;
            case spv::OpVariable:
                if (in.count >= 4) {
                    const auto found = m_pointerBlocks.find(Word(in, 1));
                    if (found != m_pointerBlocks.end()) {
                        Block& block = m_blocks[found->second];
                        block.keepAll = block.keepAll || in.count != 4 || Word(in, 3) != spv::StorageClassUniform;
                        m_variableBlocks[Word(in, 2)] = found->second;
                    }
                }
                break;
            default:
                break;
            }
        }
    }

    // The block that `id` names (its struct, a pointer to it or one of its variables), if any.
    Block* BlockNamedBy(std::uint32_t id) {
        if (const auto block = m_blocks.find(id); block != m_blocks.end()) {
            return &block->second;
        }
        if (const auto pointer = m_pointerBlocks.find(id); pointer != m_pointerBlocks.end()) {
            return &m_blocks[pointer->second];
        }
        if (const auto variable = m_variableBlocks.find(id); variable != m_variableBlocks.end()) {
            return &m_blocks[variable->second];
        }
        return nullptr;
    }

    void KeepWholeWhereNamed(const Instruction& in, std::size_t from) {
        VisitOperandIds(in, [&](std::size_t i) {
            if (i >= from) {
                if (Block* block = BlockNamedBy(Word(in, i))) {
                    block->keepAll = true;
                }
            }
        });
    }

    // Marks the members named by constant first indices of access chains on block variables. Any
    // other mention of a block's struct, pointer type or variable keeps the whole block.
    void FindReads() {
        for (const Instruction& in : m_instructions) {
            if (in.opcode == spv::OpTypeStruct) {
                KeepWholeWhereNamed(in, 2); // word 1 declares the struct itself
            } else if (in.opcode == spv::OpTypePointer && in.count >= 2 && m_pointerBlocks.count(Word(in, 1)) != 0) {
                continue; // the declaration of a pointer to a block
            } else if (in.opcode == spv::OpVariable && in.count >= 3 && m_variableBlocks.count(Word(in, 2)) != 0) {
                KeepWholeWhereNamed(in, 3); // words 1 and 2: its pointer type and itself
            } else if (IsAccessChain(in.opcode) && in.count >= 4 && m_variableBlocks.count(Word(in, 3)) != 0) {
                NoteAccessChain(in);
            } else {
                KeepWholeWhereNamed(in, 1);
            }
        }
    }

    void NoteAccessChain(const Instruction& in) {
        Block& block = m_blocks[m_variableBlocks[Word(in, 3)]];
        KeepWholeWhereNamed(in, 4);
        // The result type (word 1) points to a member's type; a pointer to a block itself means the
        // chain aliases a whole block.
        if (Block* named = BlockNamedBy(Word(in, 1))) {
            named->keepAll = true;
            block.keepAll = true;
        }
        const std::size_t indexWord = FirstIndexWord(in.opcode);
        if (in.count <= indexWord) {
            block.keepAll = true;
            return;
        }
        const auto constant = m_constants.find(Word(in, indexWord));
        if (constant == m_constants.end() || constant->second.value >= block.read.size()) {
            block.keepAll = true;
            return;
        }
        block.read[constant->second.value] = true;
    }

    // True when some block loses members. A block none of whose members is read stays as it is:
    // an empty block cannot be declared in GLSL.
    bool DecideRemovals() {
        bool any = false;
        for (auto& [id, block] : m_blocks) {
            const auto kept = static_cast<std::uint32_t>(std::count(block.read.begin(), block.read.end(), true));
            if (block.keepAll || kept == 0 || kept == block.read.size()) {
                continue;
            }
            std::uint32_t next = 0;
            for (const bool read : block.read) {
                block.newIndex.push_back(read ? next++ : kRemoved);
            }
            any = true;
        }
        return any;
    }

    const Block* Shrunk(std::uint32_t structId) const {
        const auto found = m_blocks.find(structId);
        return found != m_blocks.end() && !found->second.newIndex.empty() ? &found->second : nullptr;
    }

    // Access chains into shrunk blocks name their renumbered member through a constant of the same
    // type: an existing one when the module has it, otherwise a new one declared after its type.
    void PlanIndexConstants() {
        m_bound = m_words[kBoundWord];
        for (std::size_t i = 0; i < m_instructions.size(); ++i) {
            const Instruction& in = m_instructions[i];
            if (!IsAccessChain(in.opcode) || in.count < 4) {
                continue;
            }
            const auto variable = m_variableBlocks.find(Word(in, 3));
            const Block* block = variable == m_variableBlocks.end() ? nullptr : Shrunk(variable->second);
            if (block == nullptr) {
                continue;
            }
            const std::uint32_t oldIndexId = Word(in, FirstIndexWord(in.opcode));
            const IntConstant& oldIndex = m_constants.at(oldIndexId);
            const std::uint32_t newValue = block->newIndex[oldIndex.value];
            if (newValue == oldIndex.value) {
                continue;
            }
            const auto key = std::make_pair(oldIndex.type, newValue);
            auto found = m_constantIds.find(key);
            if (found == m_constantIds.end()) {
                found = m_constantIds.emplace(key, m_bound).first;
                m_newConstants[m_intTypeDeclaration.at(oldIndex.type)].push_back({m_bound, newValue});
                ++m_bound;
            }
            m_indexRewrites[i] = found->second;
        }
    }

    std::vector<std::uint32_t> Write() const {
        std::vector<std::uint32_t> out(m_words.begin(), m_words.begin() + kHeaderWords);
        out[kBoundWord] = m_bound;
        out.reserve(m_words.size() + 4 * m_newConstants.size());
        for (std::size_t i = 0; i < m_instructions.size(); ++i) {
            const Instruction& in = m_instructions[i];
            const auto begin = m_words.begin() + static_cast<std::ptrdiff_t>(in.first);
            const auto end = begin + static_cast<std::ptrdiff_t>(in.count);
            const bool namesMember = in.opcode == spv::OpMemberName || in.opcode == spv::OpMemberDecorate ||
                                     in.opcode == spv::OpMemberDecorateString;
            if (in.opcode == spv::OpTypeStruct && in.count >= 2 && Shrunk(Word(in, 1)) != nullptr) {
                const Block& block = *Shrunk(Word(in, 1));
                const std::size_t header = out.size();
                out.push_back(0);
                out.push_back(Word(in, 1));
                for (std::size_t member = 0; member < block.newIndex.size(); ++member) {
                    if (block.newIndex[member] != kRemoved) {
                        out.push_back(Word(in, 2 + member));
                    }
                }
                out[header] = static_cast<std::uint32_t>(out.size() - header) << spv::WordCountShift | spv::OpTypeStruct;
            } else if (namesMember && in.count >= 3 && Shrunk(Word(in, 1)) != nullptr) {
                const Block& block = *Shrunk(Word(in, 1));
                if (Word(in, 2) >= block.newIndex.size() || block.newIndex[Word(in, 2)] == kRemoved) {
                    continue;
                }
                out.insert(out.end(), begin, end);
                out[out.size() - in.count + 2] = block.newIndex[Word(in, 2)];
            } else if (const auto rewrite = m_indexRewrites.find(i); rewrite != m_indexRewrites.end()) {
                out.insert(out.end(), begin, end);
                out[out.size() - in.count + FirstIndexWord(in.opcode)] = rewrite->second;
            } else {
                out.insert(out.end(), begin, end);
            }
            if (const auto added = m_newConstants.find(i); added != m_newConstants.end()) {
                for (const auto& [id, value] : added->second) {
                    out.insert(out.end(), {4u << spv::WordCountShift | spv::OpConstant, Word(in, 1), id, value});
                }
            }
        }
        return out;
    }

    const std::vector<std::uint32_t>& m_words;
    std::vector<Instruction> m_instructions;
    std::unordered_map<std::uint32_t, Block> m_blocks;               // by struct id
    std::unordered_map<std::uint32_t, std::uint32_t> m_pointerBlocks;  // pointer type -> struct
    std::unordered_map<std::uint32_t, std::uint32_t> m_variableBlocks; // variable -> struct
    std::unordered_map<std::uint32_t, IntConstant> m_constants;        // 32-bit integer OpConstants
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> m_constantIds; // (type, value) -> id
    std::unordered_map<std::uint32_t, std::size_t> m_intTypeDeclaration;            // type -> instruction
    std::uint32_t m_bound = 0;
    std::map<std::size_t, std::vector<std::pair<std::uint32_t, std::uint32_t>>> m_newConstants; // after instruction
    std::unordered_map<std::size_t, std::uint32_t> m_indexRewrites; // access chain -> its new first index
};

} // namespace

std::vector<std::uint32_t> RemoveUnreadBlockMembers(std::vector<std::uint32_t> words) {
    std::optional<std::vector<Instruction>> instructions = SplitInstructions(words);
    if (!instructions) {
        return words;
    }
    DeadMemberRemoval removal(words, std::move(*instructions));
    std::optional<std::vector<std::uint32_t>> result = removal.Run();
    return result ? std::move(*result) : std::move(words);
}

} // namespace gpu
