#pragma once

// Components for tests: each one writes "<label>.<call>" into a shared journal when called, and
// can claim any kind, so the scene graph's kind-based rules can be exercised without the demo's
// content classes.

#include "scene/component.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scene_testing {

using Journal = std::vector<std::string>;

class RecordingComponent : public Component {
public:
    RecordingComponent(std::shared_ptr<Journal> journal, std::string label, ComponentKind kind = ComponentKind::Unknown)
        : m_journal(std::move(journal)), m_label(std::move(label)), m_kind(kind) {}

    void Update(float deltaTime, float demoTime) override {
        m_journal->push_back(m_label + ".Update(" + std::to_string(deltaTime) + "," + std::to_string(demoTime) + ")");
    }
    ComponentKind Kind() const override { return m_kind; }

private:
    std::shared_ptr<Journal> m_journal;
    std::string m_label;
    ComponentKind m_kind;
};

class RecordingDrawComponent : public DrawComponent {
public:
    RecordingDrawComponent(std::shared_ptr<Journal> journal, std::string label, ComponentKind kind)
        : m_journal(std::move(journal)), m_label(std::move(label)), m_kind(kind) {}

    void Update(float, float) override { m_journal->push_back(m_label + ".Update"); }
    bool Draw(float deltaTime, float demoTime) override {
        m_journal->push_back(m_label + ".Draw(" + std::to_string(deltaTime) + "," + std::to_string(demoTime) + ")");
        return false;
    }
    ComponentKind Kind() const override { return m_kind; }

private:
    std::shared_ptr<Journal> m_journal;
    std::string m_label;
    ComponentKind m_kind;
};

// A drawable kind derived from another class that states a kind: it keeps its base's kind.
class DerivedShip : public RecordingDrawComponent {
public:
    DerivedShip(std::shared_ptr<Journal> journal, std::string label)
        : RecordingDrawComponent(std::move(journal), std::move(label), ComponentKind::Spaceship) {}
};

} // namespace scene_testing
