#include "scene/game_object.h"

#include <utility>

GameObject::GameObject(std::string name) : m_id(s_nextId++), m_name(std::move(name)) {}

void GameObject::AddComponent(std::shared_ptr<Component> component) {
    // An empty entry would be called every frame; there is nothing to add.
    if (component) {
        m_components.push_back(std::move(component));
    }
}

void GameObject::UpdateComponents(float deltaTime, float demoTime) {
    for (const std::shared_ptr<Component>& component : m_components) {
        component->Update(deltaTime, demoTime);
    }
}

namespace {

// The components the object pass draws: the planet and the spaceships.
DrawComponent* DrawnInObjectPass(const std::shared_ptr<Component>& component) {
    const ComponentKind kind = component->Kind();
    if (kind != ComponentKind::Mars && kind != ComponentKind::Spaceship) {
        return nullptr;
    }
    return dynamic_cast<DrawComponent*>(component.get());
}

} // namespace

void GameObject::DrawComponents(float deltaTime, float demoTime) {
    for (const std::shared_ptr<Component>& component : m_components) {
        if (DrawComponent* drawable = DrawnInObjectPass(component)) {
            drawable->Draw(deltaTime, demoTime);
        }
    }
}

void GameObject::SkipDrawComponents(float deltaTime, float demoTime) {
    for (const std::shared_ptr<Component>& component : m_components) {
        if (DrawComponent* drawable = DrawnInObjectPass(component)) {
            drawable->SkipDraw(deltaTime, demoTime);
        }
    }
}

void GameObject::ClearComponents() {
    // A component may hold the last reference to this object; its release can then destroy the
    // object, so the list is emptied first and released from a local.
    std::vector<std::shared_ptr<Component>> released;
    released.swap(m_components);
}
