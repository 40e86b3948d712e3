/*
 * Carries out the scene changes that actors share: it attaches models, cages and effects to an
 * actor and sets animation, layers and body constraints. Pooled objects come from the current
 * engine's ObjectPool, and without a pool those helpers do nothing. Helpers given a weak Ref test
 * it first, so an unset object is skipped. Stored values are read from Prefs on each call rather
 * than kept here.
 */
#include "game/shared/ActorFx.h"

#include <cstdio>

#include "engine/animation/animation.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "game/shared/ActorParts.h"
#include "game/shared/profile.h"

namespace vt::fx {

GameObject* CreateActorModel(GameObject& actor, const std::array<std::string, 18>& paths) {
    Engine& e = actor.engine();
    // The index is drawn before the prefab check, so a draw is used up even when no model is
    // registered. It must stay within 0 to 17, the array's bounds.
    const std::string& path = paths[e.random().Range(0, 18)];
    if (!e.HasPrefab(path)) return nullptr;
    Transform& t = actor.transform();
    GameObject* m = e.Instantiate(path, t.position() - Vec3(0, 0.45f, 0), t.rotation());
    m->transform().SetParent(&t, true);
    // Set after parenting, so whatever local scale the parenting leaves is replaced by 7.
    m->transform().SetLocalScale(Vec3(7.f));
    return m;
}

void SetAnimBool(const Ref<GameObject>& model, const char* param, bool value) {
    if (!model) return;
    if (auto* a = model->GetComponentInChildren<Animator>()) a->SetBool(param, value);
}

void SetAnimFloat(const Ref<GameObject>& model, const char* param, float value) {
    if (!model) return;
    if (auto* a = model->GetComponentInChildren<Animator>()) a->SetFloat(param, value);
}

void PlayPooledEffect(GameObject& parent, const char* path, const Vec3& at) {
    parts::ObjectPool* pool = parts::ObjectPool::current;
    if (!pool) return;
    GameObject* fx = pool->GetObj(path);
    if (!fx) return;
    fx->transform().SetParent(&parent.transform(), true);
    fx->transform().SetPosition(at);
    if (auto* ps = fx->GetComponentInChildren<ParticleSystem>()) ps->Play();
    // Comes last because a timed return expects the object to be placed and started already.
    if (auto* r = fx->GetComponent<parts::TimedReturn>()) r->ReclaimGameobject();
}

GameObject* TakeCage(GameObject& actor) {
    parts::ObjectPool* pool = parts::ObjectPool::current;
    if (!pool) return nullptr;
    GameObject* cage = pool->GetObj(profile::kCagePath);
    if (!cage) return nullptr;
    Transform& t = actor.transform();
    cage->transform().SetParent(&t, true);
    cage->transform().SetPosition(t.position() - Vec3(0, 0.45f, 0));
    cage->transform().SetRotation(t.rotation());
    return cage;
}

void ReturnCage(const Ref<GameObject>& cage) {
    // The object's own name serves as the pool key, so a renamed cage would go back under a
    // different key.
    if (parts::ObjectPool* pool = parts::ObjectPool::current; cage && pool) pool->PushObj(cage->name(), cage.get());
}

void SetConstraints(GameObject& actor, int constraints) {
    if (auto* rb = actor.GetComponent<Rigidbody>()) rb->constraints = constraints;
}

namespace {
void SetLayerRecursive(Transform& t, int layer) {
    t.gameObject().SetLayer(layer);
    for (int i = 0; i < t.childCount(); ++i) SetLayerRecursive(*t.GetChild(i), layer);
}
}  // namespace

void SetMeshLayer(const Ref<GameObject>& model, int layer) {
    if (!model) return;
    // A procedural mesh is several parts under one node: they hide together.
    const parts::ModelMesh* g = model->GetComponentInChildren<parts::ModelMesh>();
    // Without a ModelMesh, or when its mesh is null, the whole model changes layer instead.
    GameObject* mesh = g ? g->mesh() : nullptr;
    SetLayerRecursive(mesh ? mesh->transform() : model->transform(), layer);
}

float StoredRescueTime(Engine& engine) { return Prefs::Of(engine).GetFloat(profile::kRescueTime); }

std::string StoredRole(Engine& engine) { return Prefs::Of(engine).GetString(profile::kPlayerIdentity); }

void Log(const char* message) { std::fprintf(stderr, "%s\n", message); }

bool BodyTouched(const Component& actor) {
    auto* world = actor.engine().GetModule<PhysicsWorld>();
    Collider* self = world ? world->eventSelf() : nullptr;
    // With no physics module or no reported collider the answer is true. Otherwise the collider
    // must sit on the actor's own object, so one on a child gives false.
    return !self || &self->gameObject() == &actor.gameObject();
}

}  // namespace vt::fx
