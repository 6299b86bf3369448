#include "app/start_options.h"

#include <cmath>
#include <cstdint>

namespace {

// Plain decimal seconds: digits with at most one point, nothing negative, no sign or exponent, at
// most 15 digits (so that the digits and their power of ten are exact, and their quotient the
// double nearest to the text).
std::optional<double> ParseSeconds(std::string_view text) {
    constexpr int kMostDigits = 15;
    std::int64_t digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9' || ++count > kMostDigits) {
            return std::nullopt;
        }
        digits = digits * 10 + (c - '0');
        decimals += point ? 1 : 0;
    }
    if (count == 0) {
        return std::nullopt;
    }
    return static_cast<double>(digits) / std::pow(10.0, decimals);
}

} // namespace

StartOptions ParseStartOptions(const std::vector<std::string_view>& arguments) {
    StartOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        std::optional<std::string_view> value;
        if (argument.starts_with("--at=")) {
            value = argument.substr(5);
        } else if (argument == "--at") {
            if (i + 1 >= arguments.size()) {
                options.error = "--at needs a time in seconds (for example 28.5)";
                return options;
            }
            value = arguments[++i];
        } else {
            options.error = "unknown argument '" + std::string(argument) + "' (only --at SECONDS is known)";
            return options;
        }
        if (options.at) {
            options.error = "--at is given twice";
            return options;
        }
        options.at = ParseSeconds(*value);
        if (!options.at) {
            options.error = "--at: '" + std::string(*value) + "' is not a time in seconds (for example 28.5)";
            return options;
        }
    }
    return options;
}
