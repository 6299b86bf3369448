// Runs in a process of its own: the id counter is process-wide and nothing may construct an object
// before this test does.
#include "scene/game_object.h"

#include <gtest/gtest.h>

namespace {

TEST(GameObjectIds, TheFirstObjectsOfTheProcessGetZeroOneTwo) {
    const GameObject first("Skybox");
    const GameObject second("DefaultCamera");
    const GameObject third("Skybox");
    EXPECT_EQ(first.m_id, 0);
    EXPECT_EQ(second.m_id, 1);
    EXPECT_EQ(third.m_id, 2);
}

} // namespace
