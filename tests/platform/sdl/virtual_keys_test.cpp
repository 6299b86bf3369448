/*
 * Checks the mapping from an SDL key, given as a keycode and a scancode, to a Windows virtual-key
 * code. The first table takes keys whose two values agree, as on a US keyboard; the second takes
 * pairs that disagree, which settles whether the character or the position decides.
 */
#include "platform/sdl/virtual_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(VirtualKeys, KeysTheDemoReadsGetTheirWindowsCodes) {
    struct Case {
        SDL_Keycode keycode;
        SDL_Scancode scancode;
        int code;
    };
    // Letters are expected as the code of their capital, so SDLK_a (0x61) becomes 0x41. Left shift
    // and right control give 0x10 and 0x11, the codes that do not tell the sides apart.
    const Case cases[] = {
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B}, {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},
        {SDLK_0, SDL_SCANCODE_0, 0x30},           {SDLK_1, SDL_SCANCODE_1, 0x31},
        {SDLK_9, SDL_SCANCODE_9, 0x39},           {SDLK_a, SDL_SCANCODE_A, 0x41},
        {SDLK_d, SDL_SCANCODE_D, 0x44},           {SDLK_r, SDL_SCANCODE_R, 0x52},
        {SDLK_z, SDL_SCANCODE_Z, 0x5A},           {SDLK_F1, SDL_SCANCODE_F1, 0x70},
        {SDLK_F2, SDL_SCANCODE_F2, 0x71},         {SDLK_F3, SDL_SCANCODE_F3, 0x72},
        {SDLK_F12, SDL_SCANCODE_F12, 0x7B},       {SDLK_F13, SDL_SCANCODE_F13, 0x7C},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D}, {SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},     {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},   {SDLK_KP_5, SDL_SCANCODE_KP_5, 0x65},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::VirtualKeyFromSdl(c.keycode, c.scancode), c.code) << SDL_GetKeyName(c.keycode);
    }
}

TEST(VirtualKeys, LettersFollowTheLayoutAndFallBackToThePosition) {
    struct Case {
        const char* layout;
        SDL_Keycode keycode;
        SDL_Scancode scancode;
        int code;
    };
    // The keycode decides in the first row, the scancode in the next two, and with both unknown
    // the result has to be 0.
    const Case cases[] = {
        // AZERTY: the key where QWERTY has Q types 'a' and is A, as on Windows.
        {"AZERTY letter", SDLK_a, SDL_SCANCODE_Q, 0x41},
        // AZERTY top row types '&' without shift; Windows still calls the key 1.
        {"AZERTY digit row", SDLK_AMPERSAND, SDL_SCANCODE_1, 0x31},
        // Cyrillic letters carry no Latin character: the position names them.
        {"Cyrillic letter", 0x0444, SDL_SCANCODE_A, 0x41},
        {"unknown key", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::VirtualKeyFromSdl(c.keycode, c.scancode), c.code) << c.layout;
    }
}

} // namespace
