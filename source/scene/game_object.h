#pragma once

#include "scene/component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A named, numbered thing in a scene: an ordered list of components.
class GameObject {
public:
    // Takes the next id of the process-wide counter.
    explicit GameObject(std::string name);

    // Appends `component`; no duplicate or type check.
    void AddComponent(std::shared_ptr<Component> component);

    // The first component whose dynamic type is T or derives from T, sharing ownership with the
    // list entry; empty when there is none.
    template <class T>
    std::shared_ptr<T> GetComponent() const {
        for (const std::shared_ptr<Component>& component : m_components) {
            if (std::shared_ptr<T> match = std::dynamic_pointer_cast<T>(component)) {
                return match;
            }
        }
        return {};
    }

    // Update on every component, first to last.
    void UpdateComponents(float deltaTime, float demoTime);
    // Draw on the planet and spaceship components, first to last; results are ignored. The sky box
    // draws during its update and nothing else draws in this pass.
    void DrawComponents(float deltaTime, float demoTime);
    // What DrawComponents leaves behind besides the picture, for a frame that is not drawn.
    void SkipDrawComponents(float deltaTime, float demoTime);
    // Releases every component (shutdown; breaks the cycles of components that keep their object).
    void ClearComponents();

    // Ids are handed out once each, from 0 upwards, in construction order; never reused.
    static inline std::int32_t s_nextId = 0;

    std::int32_t m_id;
    std::string m_name;
    std::vector<std::shared_ptr<Component>> m_components;
};
