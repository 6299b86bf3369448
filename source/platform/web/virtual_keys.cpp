/*
 * Turns the text and number a browser gives for a key into one Windows virtual-key code, keeping
 * no state between calls. VirtualKeyFromBrowser picks the source: the number when there is no
 * position, otherwise the character first and the position after it. Each helper answers 0 for
 * "not mine", which lets the next one try, so no real key may be given the code 0.
 */
#include "platform/web/virtual_keys.h"

#include <array>
#include <utility>

namespace platform {
namespace {

// Keys that carry no character of their own, by position (KeyboardEvent.code).
constexpr std::array<std::pair<std::string_view, int>, 57> kPositionalKeys{{
    {"Backspace", 0x08},    {"Tab", 0x09},           {"Enter", 0x0D},          {"NumpadEnter", 0x0D},
    {"ShiftLeft", 0x10},    {"ShiftRight", 0x10},    {"ControlLeft", 0x11},    {"ControlRight", 0x11},
    {"AltLeft", 0x12},      {"AltRight", 0x12},      {"Pause", 0x13},          {"CapsLock", 0x14},
    {"Escape", 0x1B},       {"Space", 0x20},         {"PageUp", 0x21},         {"PageDown", 0x22},
    {"End", 0x23},          {"Home", 0x24},          {"ArrowLeft", 0x25},      {"ArrowUp", 0x26},
    {"ArrowRight", 0x27},   {"ArrowDown", 0x28},     {"PrintScreen", 0x2C},    {"Insert", 0x2D},
    {"Delete", 0x2E},       {"MetaLeft", 0x5B},      {"MetaRight", 0x5C},      {"ContextMenu", 0x5D},
    {"Numpad0", 0x60},      {"Numpad1", 0x61},       {"Numpad2", 0x62},        {"Numpad3", 0x63},
    {"Numpad4", 0x64},      {"Numpad5", 0x65},       {"Numpad6", 0x66},        {"Numpad7", 0x67},
    {"Numpad8", 0x68},      {"Numpad9", 0x69},       {"NumpadMultiply", 0x6A}, {"NumpadAdd", 0x6B},
    {"NumpadSubtract", 0x6D}, {"NumpadDecimal", 0x6E}, {"NumpadDivide", 0x6F}, {"NumLock", 0x90},
    {"ScrollLock", 0x91},   {"Semicolon", 0xBA},     {"Equal", 0xBB},          {"Comma", 0xBC},
    {"Minus", 0xBD},        {"Period", 0xBE},        {"Slash", 0xBF},          {"Backquote", 0xC0},
    {"BracketLeft", 0xDB},  {"Backslash", 0xDC},     {"BracketRight", 0xDD},   {"Quote", 0xDE},
    {"IntlBackslash", 0xE2},
}};

constexpr int kMaxVirtualKey = 0xFE;

// "NumLock" does not match this prefix; its multi-letter key name fails the character test
// instead, and the table finds it.
bool IsNumpad(std::string_view code) { return code.starts_with("Numpad"); }

// The number in "F1" .. "F24"; 0 for any other text.
int FunctionKeyNumber(std::string_view code) {
    // At most two digits get past this check, so the sum below cannot overflow; a bare "F" is
    // turned away.
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') {
        return 0;
    }
    int number = 0;
    for (const char digit : code.substr(1)) {
        if (digit < '0' || digit > '9') {
            return 0;
        }
        number = number * 10 + (digit - '0');
    }
    return number >= 1 && number <= 24 ? number : 0;
}

// A letter or digit by the character the layout gives the key (Shift's capitals included).
int FromCharacter(std::string_view key) {
    // Named keys such as "Enter" are longer than one byte, and so is a Cyrillic letter in UTF-8;
    // both are left to the position.
    if (key.size() != 1) {
        return 0;
    }
    const char c = key[0];
    if (c >= 'a' && c <= 'z') {
        return 0x41 + (c - 'a');
    }
    if (c >= 'A' && c <= 'Z') {
        return 0x41 + (c - 'A');
    }
    if (c >= '0' && c <= '9') {
        return 0x30 + (c - '0');
    }
    return 0;
}

int FromPosition(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return 0x41 + (code[3] - 'A');
    }
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
        return 0x30 + (code[5] - '0');
    }
    if (const int number = FunctionKeyNumber(code)) {
        // The two ranges join without a gap: F12 gives 0x7B, F13 gives 0x7C and F24 gives 0x87.
        return number <= 12 ? 0x70 + (number - 1) : 0x7C + (number - 13);
    }
    for (const auto& [position, virtualKey] : kPositionalKeys) {
        if (position == code) {
            return virtualKey;
        }
    }
    return 0;
}

} // namespace

int VirtualKeyFromBrowser(std::string_view key, std::string_view code, unsigned keyCode) {
    if (code.empty()) {
        return keyCode > 0 && keyCode <= kMaxVirtualKey ? static_cast<int>(keyCode) : 0;
    }
    // The keypad's digits give the same characters as the top row but keep codes of their own.
    if (!IsNumpad(code)) {
        // On an AZERTY layout "a" arrives with the position "KeyQ" and gives 0x41, not 0x51. Were
        // the keypad let in here, "Numpad1" typing "1" would give 0x31 instead of 0x61.
        if (const int fromCharacter = FromCharacter(key)) {
            return fromCharacter;
        }
    }
    // An unshifted AZERTY "&" on "Digit1" ends here as 0x31.
    return FromPosition(code);
}

} // namespace platform
