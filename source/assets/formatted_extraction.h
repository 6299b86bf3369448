#pragma once

#include <cstddef>
#include <string_view>

// Number reading that accepts and yields exactly what `stream >> value` does on a character stream in
// the classic locale: leading white space is skipped, the longest prefix that the stream's number
// grammar takes is consumed, and the value is the correctly rounded conversion of that prefix. The
// readers work on a string view with a position instead of a stream, which makes them an order of
// magnitude faster on large model files.
//
// Each returns false exactly when the stream extraction would set failbit (no number, an incomplete
// number such as "-" or "1e+", or a value out of range); `position` then still moves past whatever the
// stream would have consumed.
namespace formatted {

// The characters that formatted extraction skips before a number.
inline bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool ExtractInt(std::string_view text, std::size_t& position, int& value);
bool ExtractFloat(std::string_view text, std::size_t& position, float& value);

} // namespace formatted
