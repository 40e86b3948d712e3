/*
 * Assembles the game's actors: a common body with its label, bar, scope and footprints, then the
 * parts and behaviour of each role. The shared step returns raw pointers to the pieces it made,
 * and each role builder uses them to fill the references its behaviour needs. Hider and seeker are
 * registered as prefab builders under their paths, while the player is built directly at a given
 * position. A behaviour is attached after the parts it refers to.
 */
#include "content/prefabs/actors.h"

#include "content/prefabs/parts.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "game/ai/ConeOfSight.h"
#include "game/ai/HiderAI.h"
#include "game/ai/RangeDetection.h"
#include "game/ai/SeekerAI.h"
#include "game/player/Footstep.h"
#include "game/player/PlayerControler.h"
#include "game/player/RescueSlider.h"
#include "game/shared/profile.h"

namespace vt::content {

namespace {

// Scratch pointers for wiring during a single build; the objects do not depend on this struct
// afterwards. The last three stay null for an actor without a cone of sight, as with the hider.
struct ActorParts {
    GameObject* root = nullptr;
    GameObject* label = nullptr;
    GameObject* bar = nullptr;
    Slider* barSlider = nullptr;
    GameObject* scope = nullptr;
    GameObject* footprints = nullptr;
    GameObject* conePoint = nullptr;
    GameObject* cone = nullptr;
    MeshRenderer* coneRenderer = nullptr;
};

// The body, capsule and children every actor has.
ActorParts BuildActorBase(Engine& e, const char* name, const char* tag, int layer, bool kinematic,
                          const char* labelName, const char* scopeName, const char* scopeTag) {
    ActorParts a;
    a.root = e.CreateObject(name);
    a.root->SetTag(tag);
    a.root->SetLayer(layer);
    // With gravity off nothing pulls the actor down, so its height comes from where it is placed
    // or from its agent. Frozen rotation keeps collisions from tipping the capsule over.
    auto* body = a.root->AddComponent<Rigidbody>();
    body->isKinematic = kinematic;
    body->useGravity = false;
    body->constraints = kFreezeRotation;
    auto* capsule = a.root->AddComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 0.9f;

    // Offsets count from the root, which is the capsule's centre 0.45 above the floor, so the
    // label hangs at 1.35 and the bar at 1.95.
    a.label = NameLabel(e, labelName, a.root, Vec3(0, 0.9f, 0));
    a.label->SetLayer(layer);
    a.bar = WorldBar(e, "RescueCanvas", a.root, Vec3(0, 1.5f, 0), HexColor(0x4caf50), &a.barSlider);

    a.scope = e.CreateObject(scopeName);
    a.scope->transform().SetParent(&a.root->transform(), false);
    a.scope->SetTag(scopeTag);
    auto* sphere = a.scope->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    // The scope's scale is not set here, so the sphere reaches only about 0.21 until the scope is
    // scaled up.
    sphere->radius = kScopeRadius;
    a.scope->AddComponent<RangeDetection>();

    a.footprints = e.CreateObject("Footprints");
    a.footprints->transform().SetParent(&a.root->transform(), false);
    auto* ps = a.footprints->AddComponent<ParticleSystem>();
    ps->look = ParticleLook::Flat;
    ps->shape = ParticleShape::Point;
    // No burst and no starting speed, so a print does not drift from where it appears.
    ps->burstCount = 0;
    ps->startLifetime = 1.6f;
    ps->startSize = 0.16f;
    ps->endSize = 0.14f;
    ps->startSpeed = 0.f;
    // Both colours share the same brown and differ only in alpha, so a print fades out without
    // changing hue.
    ps->startColor = Color(0.25f, 0.2f, 0.15f, 0.6f);
    ps->endColor = Color(0.25f, 0.2f, 0.15f, 0.f);
    ps->maxParticles = 32;
    auto* foot = a.root->AddComponent<Footstep>();
    foot->footstepParticle = Ref<ParticleSystem>(ps);

    // The rescue component gets the bar's canvas object as well as the slider on it, since the
    // slider sits on a child of that canvas.
    auto* rescue = a.root->AddComponent<RescueSlider>();
    rescue->rescueCanvas = a.bar->ref();
    rescue->rescueSlider = Ref<Slider>(a.barSlider);
    return a;
}

// The seeker's sight: an emitter whose +X looks along the actor's facing,
// and the drawn fan. The fan node carries the (12, 12, 0) scale the seeker
// code expects, so the mesh lies in its XY plane and is flattened along Z.
void AddConeOfSight(Engine& e, ActorParts& a) {
    a.conePoint = e.CreateObject("ConeOfSightPoint");
    a.conePoint->transform().SetParent(&a.root->transform(), false);
    // A yaw of -90 takes local +X, (1, 0, 0), to the actor's +Z, (0, 0, 1), which is the way it
    // faces.
    a.conePoint->transform().SetLocalEulerAngles(Vec3(0, -90, 0));
    auto* cone = a.conePoint->AddComponent<ConeOfSight>();

    a.cone = e.CreateObject("ConeOfSight");
    a.cone->transform().SetParent(&a.root->transform(), false);
    // The root is 0.45 above the floor, so the fan lies 0.03 above it and does not flicker against
    // the ground.
    a.cone->transform().SetLocalPosition(Vec3(0, -0.42f, 0));
    a.cone->transform().SetLocalEulerAngles(Vec3(90, -90, 0));
    // Multiplied by the fan's radius of 2.5 / 12 this gives a drawn reach of 2.5 units; change the
    // scale and kConeRadius together.
    a.cone->transform().SetLocalScale(Vec3(12, 12, 0));
    GameObject* fan = e.CreateObject("Fan");
    fan->transform().SetParent(&a.cone->transform(), false);
    fan->transform().SetLocalEulerAngles(Vec3(-90, 0, 0));
    a.coneRenderer = fan->AddComponent<MeshRenderer>(Mesh::ConeFan(90.f, kConeRadius, 64),
                                                     std::make_shared<Material>(Color(1.f, 0.25f, 0.2f, 0.38f),
                                                                                kShaderSightCone));
    // The sight component lives on the emitter and the mesh on another node, so it needs this
    // reference to reach what is drawn.
    cone->m_ConeOfSightMat = Ref<MeshRenderer>(a.coneRenderer);
}

// Starts on the hidden-hider layer with a kinematic body, and has no cone of sight. Its walking
// speed is twice the seeker's.
GameObject* BuildHider(Engine& e) {
    ActorParts a = BuildActorBase(e, "Hider", profile::kTagHider, profile::kLayerHiddenHider, true, "HiderName",
                                  "HiderScope", profile::kTagHiderScope);
    auto* nav = a.root->AddComponent<NavMeshAgent>();
    nav->speed = 4.f;
    nav->radius = 0.3f;
    nav->height = 0.9f;
    // Half the agent's height, which keeps the root at the capsule's centre while the agent
    // follows the floor. Radius and height repeat the capsule's values and should change with
    // them.
    nav->baseOffset = 0.45f;
    nav->angularSpeed = 720.f;
    nav->acceleration = 20.f;
    // The hider starts walking once its hide phase begins.
    nav->SetEnabled(false);

    auto* ai = a.root->AddComponent<HiderAI>();
    ai->hiderNav = Ref<NavMeshAgent>(nav);
    ai->hiderName = a.label->ref();
    ai->rescueCanvas = a.bar->ref();
    ai->scope = a.scope->ref();
    return a.root;
}

// Follows the hider's steps with a cone added before the behaviour that refers to it. The bar is
// not passed to SeekerAI; only the rescue component holds it.
GameObject* BuildSeeker(Engine& e) {
    ActorParts a = BuildActorBase(e, "Seeker", profile::kTagSeeker, profile::kLayerDefault, true, "SeekerName",
                                  "SeekerScope", profile::kTagSeekerScope);
    AddConeOfSight(e, a);
    auto* nav = a.root->AddComponent<NavMeshAgent>();
    nav->speed = 2.f;
    nav->radius = 0.3f;
    nav->height = 0.9f;
    nav->baseOffset = 0.45f;
    nav->angularSpeed = 540.f;
    nav->acceleration = 16.f;
    // Off at first, so the agent does not move the seeker until it is enabled.
    nav->SetEnabled(false);

    auto* ai = a.root->AddComponent<SeekerAI>();
    ai->seekerNav = Ref<NavMeshAgent>(nav);
    ai->coneOfSightPoint = a.conePoint->ref();
    ai->coneOfSight = a.cone->ref();
    ai->SeekerName = a.label->ref();
    ai->scope = a.scope->ref();
    return a.root;
}

}  // namespace

// BuildPlayer is not registered: it needs a position, which these one-argument builders do not
// take.
void RegisterActorPrefabs(Engine& engine) {
    engine.RegisterPrefab(profile::kHiderPath, BuildHider);
    engine.RegisterPrefab(profile::kSeekerPath, BuildSeeker);
}

GameObject* BuildPlayer(Engine& e, const Vec3& position) {
    // Tag, layer and the scope's tag follow the stored role when the
    // controller wakes up.
    ActorParts a = BuildActorBase(e, profile::kPlayer, "Untagged", profile::kLayerDefault, false, "PlayerName",
                                  "PlayerScope", "Untagged");
    // This places the capsule's centre, so a caller wanting feet on the floor passes a y of 0.45
    // above it.
    a.root->transform().SetPosition(position);
    // Added whatever the role, because the role is not known yet at this point. Unlike the AI
    // actors, the player has a non-kinematic body and no navigation agent.
    AddConeOfSight(e, a);
    auto* pc = a.root->AddComponent<PlayerControler>();
    pc->coneOfSightPoint = a.conePoint->ref();
    pc->coneOfSight = a.cone->ref();
    pc->playerName = a.label->ref();
    pc->rescueCanvas = a.bar->ref();
    pc->scope = a.scope->ref();
    return a.root;
}

}  // namespace vt::content
