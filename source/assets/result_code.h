#pragma once

#include <cstdint>

// 32-bit result codes with the values the Windows platform gives them: 0 is success, every failure is
// negative. Device failures are passed on with their own codes.
using ResultCode = std::int32_t;

namespace result {

constexpr ResultCode FromBits(std::uint32_t bits) {
    return static_cast<ResultCode>(bits);
}

inline constexpr ResultCode kOk = 0;
inline constexpr ResultCode kFail = FromBits(0x80004005);               // E_FAIL
inline constexpr ResultCode kInvalidArgument = FromBits(0x80070057);    // E_INVALIDARG
inline constexpr ResultCode kPointer = FromBits(0x80004003);            // E_POINTER
inline constexpr ResultCode kOutOfMemory = FromBits(0x8007000E);        // E_OUTOFMEMORY
inline constexpr ResultCode kInvalidData = FromBits(0x8007000D);        // ERROR_INVALID_DATA
inline constexpr ResultCode kNotSupported = FromBits(0x80070032);       // ERROR_NOT_SUPPORTED
inline constexpr ResultCode kArithmeticOverflow = FromBits(0x80070216); // ERROR_ARITHMETIC_OVERFLOW
inline constexpr ResultCode kEndOfFile = FromBits(0x80070026);          // ERROR_HANDLE_EOF

constexpr bool Failed(ResultCode code) {
    return code < 0;
}

} // namespace result
