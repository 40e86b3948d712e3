/*
 * Builds skin models under a point and keeps one on the menu's display; the display object itself
 * is turned, so its child model follows and a swapped-in skin takes over the current heading.
 */
#include "game/menu/SeekerModelImg.h"

#include "engine/animation/animation.h"
#include "engine/random/random.h"
#include "engine/tween/tween.h"
#include "game/shared/profile.h"
#include "game/menu/Shop.h"

namespace vt {

GameObject* PlaceSkinModel(Engine& engine, const std::string& path, GameObject& point, const char* animBool) {
    if (!engine.HasPrefab(path)) return nullptr;
    Transform& p = point.transform();
    GameObject* m = engine.Instantiate(path, p.position(), p.rotation());
    m->transform().SetLocalScale(p.localScale());
    // The scale is set before parenting and kept in world terms; otherwise a point scaled 2 would
    // show its model at 4.
    m->transform().SetParent(&p, /*keepWorld=*/true);
    if (auto* anim = m->GetComponentInChildren<Animator>()) anim->SetBool(animBool, true);
    return m;
}

SeekerModelImg::SeekerModelImg() {
    for (int i = 0; i < 18; ++i) modelPath[static_cast<size_t>(i)] = profile::RoleModelPath(i);
}

void SeekerModelImg::Start() {
    CreateModel(Shop::SkinInUse(engine()));
    InvokeRepeating(&SeekerModelImg::RotateSeeker, 4.f, 4.f);
}

// Overwrites the handle without destroying the old instance, so call DestoryModel first when
// swapping.
void SeekerModelImg::CreateModel(int i) {
    if (i < 0 || i >= 18) i = 0;
    if (GameObject* m = PlaceSkinModel(engine(), modelPath[static_cast<size_t>(i)], gameObject(), "isMove"))
        model = m->ref();
}

void SeekerModelImg::DestoryModel() {
    if (GameObject* m = model.get()) engine().Destroy(m);
    model.reset();
}

void SeekerModelImg::RotateSeeker() {
    const float y = engine().random().Range(0.f, 360.f);
    // The tween's Euler target turns the short way from where it stands.
    DoRotate(transform(), Vec3(0, y, 0), 3.f);
}

}  // namespace vt
