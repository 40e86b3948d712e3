#pragma once
// Marks the mesh object inside a character model, so an actor can move just
// the visible mesh between layers.

#include "engine/core/object.h"
#include "game/shared/ActorParts.h"

namespace vt {

class GetModel : public Component, public parts::ModelMesh {
public:
    Ref<GameObject> model;  // the mesh object inside the skin model

    GameObject* mesh() const override { return model.get(); }
};

}  // namespace vt
