/*
 * Keeps a scene's ordered object list and its named slots, and writes log text about the objects.
 * The list and the slots are independent: adding an object fills no slot, and setting a camera
 * does not put it in the list. The getters share one helper that shows a message box for an empty
 * slot and still returns the empty pointer, so callers have to test the result. Logging goes
 * through the Application pointer, which may be null.
 */
#include "scene/scene.h"

#include "app/application.h"
#include "platform/message_box.h"
#include "scene/transform_component.h"

#include <iomanip>
#include <ostream>
#include <sstream>
#include <string_view>
#include <utility>

namespace {

void ShowError(std::string_view text) {
    platform::ShowMessage(nullptr, text, "Error");
}

// The returned copy shares ownership, so the object stays alive for the caller even if the slot is
// refilled meanwhile.
std::shared_ptr<GameObject> SlotOrReport(const std::shared_ptr<GameObject>& slot, std::string_view message) {
    if (!slot) {
        ShowError(message);
    }
    return slot;
}

// "x y z" in the stream's default floating form (six significant digits, no trailing zeros).
void WritePosition(std::ostream& out, const GameObject& object) {
    if (const auto transform = object.GetComponent<TransformComponent>()) {
        const Float4& p = transform->m_position;
        out << p.x << ' ' << p.y << ' ' << p.z;
    }
}

std::string_view TableName(ComponentKind kind) {
    switch (kind) {
    case ComponentKind::Camera: return "CameraComponent";
    case ComponentKind::Mars: return "MarsComponent";
    case ComponentKind::Spaceship: return "SpaceshipComponent";
    case ComponentKind::Transform: return "TransformComponent";
    case ComponentKind::Skybox: return "SkyboxComponent";
    // Leaves the switch for the fallback below, which also catches a value that matches no
    // enumerator.
    case ComponentKind::Unknown: break;
    }
    return "Unknown component";
}

} // namespace

Scene::Scene(Application* app, std::string name, std::int32_t sceneNo)
    : m_app(app), m_name(std::move(name)), m_sceneNo(sceneNo) {}

void Scene::AddGameObject(std::shared_ptr<GameObject> object) {
    if (!object) {
        return;
    }
    // Copied, not moved, because the log line below still reads the object.
    m_gameObjects.push_back(object);
    if (m_app == nullptr) {
        return;
    }
    std::ostringstream line;
    line << "Added GameObject with name: " << object->m_name << " and ID: " << object->m_id
         << " to Scene: " << m_name;
    // An object without a transform has no position to report; the line then ends after the scene.
    if (object->GetComponent<TransformComponent>()) {
        line << " spos: ";
        WritePosition(line, *object);
    }
    line << '\n';
    m_app->Log(line.str());
}

bool Scene::SetActiveCamera(std::shared_ptr<GameObject> camera) {
    if (!camera) {
        ShowError("Could not set active camera");
        return false;
    }
    m_activeCamera = std::move(camera);
    return true;
}

bool Scene::SetDefaultCamera(std::shared_ptr<GameObject> camObj) {
    if (!camObj) {
        ShowError("camObj is nullptr");
        return false;
    }
    m_defaultCamera = std::move(camObj);
    return true;
}

std::shared_ptr<GameObject> Scene::GetActiveCamera() const {
    return SlotOrReport(m_activeCamera, "Could not get active camera");
}

std::shared_ptr<GameObject> Scene::GetDefaultCamera() const {
    return SlotOrReport(m_defaultCamera, "m_defaultCamera is nullptr");
}

std::shared_ptr<GameObject> Scene::GetMars() const {
    return SlotOrReport(m_mars, "Could not get mars");
}

std::shared_ptr<GameObject> Scene::GetSpaceship(std::size_t index) const {
    // std::array does not check operator[], so the range is tested first; a -1 passed in converts
    // to a huge std::size_t and is caught here too.
    if (index >= m_spaceship.size()) {
        ShowError("m_spaceship is null");
        return {};
    }
    return SlotOrReport(m_spaceship[index], "m_spaceship is null");
}

std::shared_ptr<GameObject> Scene::GetSkybox() const {
    return SlotOrReport(m_skybox, "m_skybox is null");
}

bool Scene::LogGameObjects() {
    if (m_app == nullptr || !m_app->m_log.is_open()) {
        return false;
    }
    std::ostream& log = m_app->m_log;
    // Later writers to the log expect the stream's default alignment back.
    const std::ios::fmtflags savedFlags = log.flags();
    log << "\nGameObjects\n";
    // std::left stays set for the rows below, whereas each std::setw pads just the next item: the
    // 4 letters of "Name" get 28 spaces.
    log << std::left << std::setw(32) << "Name" << std::setw(12) << "ID" << std::setw(32) << "Position" << '\n';
    log << std::string(68, '-') << '\n';
    for (const std::shared_ptr<GameObject>& object : m_gameObjects) {
        log << std::setw(32) << object->m_name << std::setw(12) << object->m_id;
        // Writes nothing for an object without a transform, which leaves its position column
        // blank.
        WritePosition(log, *object);
        log << '\n';
        for (const std::shared_ptr<Component>& component : object->m_components) {
            log << "    " << TableName(component->Kind()) << '\n';
        }
    }
    log << '\n';
    log.flags(savedFlags);
    return true;
}
