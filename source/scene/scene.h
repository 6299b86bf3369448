#pragma once

#include "scene/game_object.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Application;

// What the frame updates and draws: an ordered list of game objects plus named slots for the
// objects other parts must find quickly. Empty slots are reported by a message box when read.
class Scene {
public:
    static constexpr std::size_t kSpaceshipCount = 6;

    Scene(Application* app, std::string name, std::int32_t sceneNo);

    // Appends `object` (its list position is its update and draw position) and logs a line with
    // its name, id and position. An empty pointer is not added.
    void AddGameObject(std::shared_ptr<GameObject> object);

    // Fill the camera slots; an empty pointer is reported, leaves the slot as it was and gives false.
    bool SetActiveCamera(std::shared_ptr<GameObject> camera);
    bool SetDefaultCamera(std::shared_ptr<GameObject> camObj);

    // The slots; an empty slot is reported and gives the empty pointer.
    std::shared_ptr<GameObject> GetActiveCamera() const;
    std::shared_ptr<GameObject> GetDefaultCamera() const;
    std::shared_ptr<GameObject> GetMars() const;
    // `index` 0 to 5 is "Spaceship 01" to "Spaceship 06"; any other index counts as an empty slot.
    std::shared_ptr<GameObject> GetSpaceship(std::size_t index) const;
    std::shared_ptr<GameObject> GetSkybox() const;

    // Writes the table of objects and their components to the open log file; false when the log
    // file is not open.
    bool LogGameObjects();

    Application* m_app;
    std::shared_ptr<GameObject> m_activeCamera;
    std::shared_ptr<GameObject> m_defaultCamera;
    std::shared_ptr<GameObject> m_mars;
    std::array<std::shared_ptr<GameObject>, kSpaceshipCount> m_spaceship;
    std::shared_ptr<GameObject> m_skybox;
    std::string m_name;
    std::vector<std::shared_ptr<GameObject>> m_gameObjects;
    std::int32_t m_sceneNo;
};
