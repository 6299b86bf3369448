/*
 * Checks which virtual-key codes count as system keys: the two keys tried with Alt held do, and
 * without it 0x12 and 0x79 do while 0x78 does not.
 */
#include "platform/system_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemKeys, AltCombinationsAltAndF10AreSystemKeys) {
    struct Case {
        int code;
        bool altHeld;
        bool system;
    };
    const Case cases[] = {
        {0x1B, false, false}, {0x41, false, false}, {0x41, true, true},  {0x1B, true, true},
        {0x12, false, true},  {0x79, false, true},  {0x78, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::IsSystemKey(c.code, c.altHeld), c.system) << c.code << " " << c.altHeld;
    }
}

} // namespace
