#pragma once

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
};
