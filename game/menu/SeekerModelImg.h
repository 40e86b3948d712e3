#pragma once
// The menu's character display: the skin in use, walking on the spot and
// turning to a new random heading every 4 s.

#include <array>
#include <string>

#include "engine/core/object.h"

namespace vt {

class SeekerModelImg : public Component {
public:
    Ref<GameObject> model;                 // the shown instance
    std::array<std::string, 18> modelPath;  // "Prefabs/RoleModels/<name>", skin order

    SeekerModelImg();
    void Start() override;

    // Shows skin i at the display's place, scale and heading, walking.
    void CreateModel(int i);
    void DestoryModel();
    // Turns to a random heading over 3 s, the short way round.
    void RotateSeeker();
};

// Builds the skin template at a point's place, rotation and local scale, as
// the point's child; shared by the menu's display and the shop's preview.
GameObject* PlaceSkinModel(Engine& engine, const std::string& path, GameObject& point, const char* animBool);

}  // namespace vt
