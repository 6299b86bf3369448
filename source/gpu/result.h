#pragma once

#include <cstdint>

namespace gpu {

// Every operation of the graphics layer that can fail returns a result code: zero or positive is
// success, negative is failure. The failure values are the 32-bit codes the asset readers pass on.
using Result = std::int32_t;

inline constexpr Result kOk = 0;
inline constexpr Result kFail = static_cast<Result>(0x80004005u);
inline constexpr Result kInvalidArg = static_cast<Result>(0x80070057u);
inline constexpr Result kPointer = static_cast<Result>(0x80004003u);
inline constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kInvalidData = static_cast<Result>(0x8007000Du);
inline constexpr Result kNotSupported = static_cast<Result>(0x80070032u);
inline constexpr Result kArithmeticOverflow = static_cast<Result>(0x80070216u);
inline constexpr Result kEndOfFile = static_cast<Result>(0x80070026u);
// The output surface is gone (window destroyed, context lost).
inline constexpr Result kDeviceRemoved = static_cast<Result>(0x887A0005u);

inline constexpr bool Failed(Result result) { return result < 0; }
inline constexpr bool Succeeded(Result result) { return result >= 0; }

} // namespace gpu
