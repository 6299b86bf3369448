#pragma once

#include <any>

// The component classes the scene graph itself must tell apart: the object pass draws only the
// planet and the spaceships, and the log's object table names each component's class. The
// classes live in different parts of the program, so each one states its kind instead of the
// scene graph depending on all of them.
enum class ComponentKind {
    Unknown,
    Camera,
    Mars,
    Spaceship,
    Transform,
    Skybox,
};

// A piece of behaviour owned by a game object. Every component is updated once per frame, before
// any object is drawn.
class Component {
public:
    virtual ~Component() = default;

    // `deltaTime`: seconds of demo time since the previous frame (0 while the clock stands still);
    // `demoTime`: seconds since the demo clock started.
    virtual void Update(float deltaTime, float demoTime) = 0;

    // Each class of the list above returns its own kind, so that classes derived from it count as
    // that kind; every other component is Unknown.
    virtual ComponentKind Kind() const { return ComponentKind::Unknown; }

    // What the frames change in this component, to bring it back to an earlier moment: going back
    // means running the frames from the start again, from what was saved there. Empty (and
    // nothing restored) for a component that no frame changes.
    virtual std::any SaveMoment() const { return {}; }
    virtual void RestoreMoment(const std::any& saved) { (void)saved; }

protected:
    Component() = default;
    Component(const Component&) = default;
    Component& operator=(const Component&) = default;
};

// A component that also draws, in the object pass after all updates.
class DrawComponent : public Component {
public:
    // True when the component drew successfully.
    virtual bool Draw(float deltaTime, float demoTime) = 0;
    // For a frame run through its updates only: what Draw leaves behind, without drawing.
    virtual void SkipDraw(float deltaTime, float demoTime) {
        (void)deltaTime;
        (void)demoTime;
    }
};
