/*
 * Tests GameObject as an ordered list of shared components: lookup by type, update and draw
 * passes, and clearing. Recording components write into one shared journal, so the order and the
 * arguments of calls can be compared as text. Lookup follows the C++ type while drawing also
 * depends on Kind(), and the tests mix components where the two disagree. The last test covers the
 * start values and alignment of TransformComponent.
 */
#include "fake_components.h"
#include "scene/camera_component.h"
#include "scene/game_object.h"
#include "scene/transform_component.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

using scene_testing::DerivedShip;
using scene_testing::Journal;
using scene_testing::RecordingComponent;
using scene_testing::RecordingDrawComponent;

TEST(GameObject, IdsFollowTheProcessWideCounterWhateverTheName) {
    GameObject a("A");
    GameObject b("A");
    GameObject c("something else");
    // Compared relative to a, because other tests in this process may have used up ids already. If
    // a gets 7, then b is 8, c is 9 and s_nextId is left at 10.
    EXPECT_EQ(b.m_id, a.m_id + 1);
    EXPECT_EQ(c.m_id, a.m_id + 2);
    EXPECT_EQ(GameObject::s_nextId, a.m_id + 3);
    EXPECT_EQ(c.m_name, "something else");
    EXPECT_TRUE(c.m_components.empty());
}

TEST(GameObject, GetComponentFindsByDynamicTypeFirstAddedWins) {
    auto journal = std::make_shared<Journal>();
    GameObject object("Ship");
    EXPECT_EQ(object.GetComponent<TransformComponent>(), nullptr);
    EXPECT_EQ(object.GetComponent<DrawComponent>(), nullptr);

    auto camera = std::make_shared<CameraComponent>(nullptr);
    auto first = std::make_shared<TransformComponent>(nullptr);
    auto second = std::make_shared<TransformComponent>(nullptr);
    auto ship = std::make_shared<DerivedShip>(journal, "ship");
    // The camera goes in first, so that the lookup by the common base Component has one clear
    // answer, the head of the list.
    object.AddComponent(camera);
    object.AddComponent(first);
    object.AddComponent(second);
    object.AddComponent(ship);

    EXPECT_EQ(object.GetComponent<TransformComponent>(), first);
    EXPECT_EQ(object.GetComponent<CameraComponent>(), camera);
    // A derived class is found through its base class.
    EXPECT_EQ(object.GetComponent<DrawComponent>(), ship);
    EXPECT_EQ(object.GetComponent<RecordingDrawComponent>(), ship);
    EXPECT_EQ(object.GetComponent<Component>(), camera);
    // DerivedShip also records calls but does not derive from RecordingComponent, so nothing
    // matches.
    EXPECT_EQ(object.GetComponent<RecordingComponent>(), nullptr);

    // The found pointer shares ownership with the list entry.
    const auto found = object.GetComponent<TransformComponent>();
    EXPECT_EQ(found.use_count(), first.use_count());
    EXPECT_EQ(first.use_count(), 3);  // `first`, the list entry, `found`
}

TEST(GameObject, UpdateComponentsCallsEveryComponentInOrderWithTheSameTimes) {
    auto journal = std::make_shared<Journal>();
    GameObject object("Object");
    object.AddComponent(std::make_shared<RecordingComponent>(journal, "a"));
    object.AddComponent(std::make_shared<RecordingComponent>(journal, "b"));
    object.AddComponent(std::make_shared<RecordingComponent>(journal, "a"));  // duplicates are allowed
    object.UpdateComponents(0.5f, 12.0f);
    // std::to_string prints six decimals, hence 0.500000. The repeated label shows that a
    // component equal in content is neither merged nor skipped.
    EXPECT_EQ(*journal, (Journal{"a.Update(0.500000,12.000000)", "b.Update(0.500000,12.000000)",
                                 "a.Update(0.500000,12.000000)"}));
}

TEST(GameObject, DrawComponentsDrawsOnlyPlanetsAndShipsInOrder) {
    auto journal = std::make_shared<Journal>();
    GameObject object("Object");
    object.AddComponent(std::make_shared<TransformComponent>(nullptr));
    object.AddComponent(std::make_shared<CameraComponent>(nullptr));
    // Drawable by class, but its kind is not one that this pass draws; the same goes for the
    // Unknown one below.
    object.AddComponent(std::make_shared<RecordingDrawComponent>(journal, "sky", ComponentKind::Skybox));
    object.AddComponent(std::make_shared<RecordingDrawComponent>(journal, "ship", ComponentKind::Spaceship));
    object.AddComponent(std::make_shared<RecordingDrawComponent>(journal, "other", ComponentKind::Unknown));
    object.AddComponent(std::make_shared<RecordingDrawComponent>(journal, "mars", ComponentKind::Mars));
    object.AddComponent(std::make_shared<DerivedShip>(journal, "derived"));
    // Claiming a drawable kind without being drawable draws nothing (and must not crash).
    object.AddComponent(std::make_shared<RecordingComponent>(journal, "liar", ComponentKind::Mars));
    // These components return false from Draw and the pass still goes on to the next one. It does
    // not call Update either, which would add entries to the journal.
    object.DrawComponents(0.25f, 3.0f);
    EXPECT_EQ(*journal, (Journal{"ship.Draw(0.250000,3.000000)", "mars.Draw(0.250000,3.000000)",
                                 "derived.Draw(0.250000,3.000000)"}));
}

TEST(GameObject, AddComponentIgnoresAnEmptyPointer) {
    GameObject object("Object");
    object.AddComponent(nullptr);
    EXPECT_TRUE(object.m_components.empty());
    // Had the null been stored, this loop would call through it.
    object.UpdateComponents(0.0f, 0.0f);
}

// A component that keeps its own object alive, as the spaceship does.
class KeepsItsObject : public Component {
public:
    // Adding this component to the object it holds closes an ownership cycle. The flag must
    // outlive the component, since the destructor writes through the pointer.
    explicit KeepsItsObject(std::shared_ptr<GameObject> object, bool* destroyed)
        : m_object(std::move(object)), m_destroyed(destroyed) {}
    ~KeepsItsObject() override { *m_destroyed = true; }
    void Update(float, float) override {}
    std::shared_ptr<GameObject> m_object;
    bool* m_destroyed;
};

TEST(GameObject, ClearComponentsEmptiesTheListAndBreaksOwnershipCycles) {
    // Declared outside the block, so it can still be read after the object and its component are
    // gone.
    bool destroyed = false;
    std::weak_ptr<GameObject> watch;
    {
        auto object = std::make_shared<GameObject>("Ship");
        watch = object;
        object->AddComponent(std::make_shared<TransformComponent>(nullptr));
        object->AddComponent(std::make_shared<KeepsItsObject>(object, &destroyed));
        // A plain pointer reaches the object without adding an owner. A locked weak pointer would
        // keep it alive through the clearing and hide the case under test.
        GameObject* raw = object.get();
        // Owners drop from two to one: only the component inside the object's own list is left.
        // ClearComponents then takes the count to zero while it is still running, so it must not
        // touch the object after that release, and raw dangles once it returns.
        object.reset();
        ASSERT_FALSE(watch.expired());  // the cycle keeps it
        // The component's release destroys the object while it clears its own list.
        raw->ClearComponents();
    }
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(watch.expired());

    // Without a cycle the object survives the call, so its emptied list can be inspected.
    GameObject plain("Plain");
    plain.AddComponent(std::make_shared<TransformComponent>(nullptr));
    plain.ClearComponents();
    EXPECT_TRUE(plain.m_components.empty());
}

TEST(TransformComponent, StartsAtZeroWithAlignedVectors) {
    // The address is only stored and compared, so it need not point at a real Application.
    Application* const app = reinterpret_cast<Application*>(0x1000);
    auto transform = std::make_shared<TransformComponent>(app);
    EXPECT_EQ(transform->m_app, app);
    EXPECT_EQ(transform->m_yaw, 0.0f);
    EXPECT_EQ(transform->m_spin, 0.0f);
    // Scale starts at 0 as well, not at 1, so it has to be set before use or it would shrink
    // everything to a point.
    for (const Float4* v : {&transform->m_scale, &transform->m_rotation, &transform->m_position}) {
        EXPECT_EQ(v->x, 0.0f);
        EXPECT_EQ(v->y, 0.0f);
        EXPECT_EQ(v->z, 0.0f);
        EXPECT_EQ(v->w, 0.0f);
        // Aligned SIMD loads of four floats need addresses divisible by 16: 0x1010 passes, 0x1008
        // leaves 8.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v) % 16, 0u);
    }
    EXPECT_EQ(transform->Kind(), ComponentKind::Transform);
    transform->Update(1.0f, 2.0f);  // does nothing
    EXPECT_EQ(transform->m_position.x, 0.0f);
}

} // namespace
