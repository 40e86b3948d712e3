#include "game/props/Prop.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/core/portable_math.h"
#include "game/ai/HiderAI.h"
#include "game/ai/SeekerAI.h"
#include "game/match/GameScene.h"
#include "game/shared/profile.h"
#include "game/menu/AudioManage.h"
#include "game/player/PlayerControler.h"
#include "game/props/CreateProps.h"
#include "game/props/PoolManage.h"
#include "game/props/PropManage.h"
#include "game/props/Reclaim.h"

namespace vt {

namespace {

template <class T>
T* FindOn(Engine& e, const char* name) {
    GameObject* o = e.Find(name);
    return o ? o->GetComponent<T>() : nullptr;
}

bool Holds(const std::vector<std::string>& table, const char* key) {
    return std::find(table.begin(), table.end(), key) != table.end();
}

}  // namespace

void Prop::OnEnable() {
    // A pooled prop starts each standing afresh.
    taken_ = false;
    age_ = 0.f;
    iconIndex_ = -1;
}

void Prop::Start() {
    FindScene();
    if (!audioManage) audioManage = FindOn<AudioManage>(engine(), profile::kAudioManage);
    if (GameObject* g = look.get()) restY_ = g->transform().localPosition().y;
}

void Prop::Update() {
    age_ += engine().time().deltaTime();
    if (GameObject* g = look.get()) {
        Vec3 p = g->transform().localPosition();
        p.y = restY_ + floatHeight * vt::Sin(age_ * floatSpeed);
        g->transform().SetLocalPosition(p);
    }
    const int step = iconInterval > 0.f ? static_cast<int>(age_ / iconInterval) : 0;
    if (step != iconIndex_) {
        iconIndex_ = step;
        ShowIcon(WaitingIcon(step));
    }
}

// The icons shown in turn on a waiting prop are the effects it may still
// hold: whatever either side's live table has, so a rule change that is
// used up for the level no longer shows.
const char* Prop::WaitingIcon(int step) {
    if (!manage_) manage_ = FindOn<PropManage>(engine(), profile::kMainCamera);
    const PropManage* manage = manage_.get();
    std::array<const char*, std::tuple_size_v<std::decay_t<decltype(props::Effects())>>> keys{};
    int n = 0;
    for (const props::PropEffect& e : props::Effects())
        if (!manage || Holds(manage->SeekerProps, e.key) || Holds(manage->HiderProps, e.key)) keys[n++] = e.key;
    return n > 0 ? keys[step % n] : nullptr;
}

void Prop::OnTriggerEnter(Collider& other) {
    if (taken_) return;
    GameObject& toucher = other.gameObject();
    props::Side side;
    if (!SideOf(toucher, side)) return;
    PropManage* manage = FindOn<PropManage>(engine(), profile::kMainCamera);
    if (!manage) return;
    taken_ = true;
    if (Transform* parent = transform().parent())
        if (auto* point = parent->gameObject().GetComponent<CreateProps>()) point->isExistProp = false;
    SeekerProps = manage->SeekerProps;
    HiderProps = manage->HiderProps;
    const bool byPlayer = toucher.name() == profile::kPlayer;
    const std::string key = manage->Draw(side);
    (side == props::Side::Seeker ? manage->seekerPickups : manage->hiderPickups) += 1;
    Grant(key, toucher, byPlayer, *manage);
    if (AudioManage* audio = audioManage.get()) audio->PlayGetPropAudio();
    Pop(toucher, key);
    if (PoolManage* pool = PoolManage::instance) pool->PushObj(gameObject().name(), &gameObject());
}

void Prop::FindScene() {
    if (!gameScene) gameScene = FindOn<GameScene>(engine(), profile::kGameCanvas);
}

// Only a free actor's own body takes a prop. A caged hider is tagged
// "HiderBeCaught" and takes nothing, the player included: drawing from the
// seeker's table for it would let a caught hider lower its own team's goal.
bool Prop::SideOf(GameObject& toucher, props::Side& side) const {
    if (toucher.CompareTag(profile::kTagHider)) side = props::Side::Hider;
    else if (toucher.CompareTag(profile::kTagSeeker)) side = props::Side::Seeker;
    else return false;
    if (toucher.name() == profile::kPlayer) return toucher.GetComponent<PlayerControler>() != nullptr;
    return side == props::Side::Hider ? toucher.GetComponent<HiderAI>() != nullptr
                                      : toucher.GetComponent<SeekerAI>() != nullptr;
}

void Prop::Grant(const std::string& key, GameObject& toucher, bool byPlayer, PropManage& manage) {
    const props::PropEffect* effect = props::FindEffect(key);
    if (!effect) return;  // a level table with a key nobody knows
    FindScene();
    switch (effect->rule) {
        case props::Rule::GoalDown: {
            GameScene* scene = gameScene.get();
            // The goal never falls to nothing, whatever a level's table holds.
            if (scene && scene->catchGoal > 1) {
                scene->ChangeCatchGoal(-1);
                scene->ShowCatchGoalTip();
                ++manage.granted[key];
            }
            manage.ReplaceSeekerProps();
            break;
        }
        case props::Rule::RescueTimeDown:
            Prefs::Of(engine()).SetFloat(profile::kRescueTime,
                                         byPlayer ? props::kRescueTimeTakenByPlayer : props::kRescueTimeTakenByAI);
            if (GameScene* scene = gameScene.get()) scene->ShowRescueTimeTip();
            ++manage.granted[key];
            manage.ReplaceHiderProps();
            break;
        case props::Rule::None:
            if (ApplyBuff(*effect, toucher, byPlayer)) ++manage.granted[key];
            break;
    }
}

// Runs the actor's own operation; true when the buff took hold (an actor
// that already holds a buff refuses it, and the prop is used up anyway).
bool Prop::ApplyBuff(const props::PropEffect& effect, GameObject& toucher, bool byPlayer) {
    if (byPlayer) {
        auto* pc = toucher.GetComponent<PlayerControler>();
        if (!pc || !effect.player || pc->isBuffExist) return false;
        (pc->*effect.player)();
        return pc->isBuffExist;
    }
    if (auto* s = toucher.GetComponent<SeekerAI>()) {
        if (!effect.seeker || s->isBuffExist) return false;
        (s->*effect.seeker)();
        return s->isBuffExist;
    }
    if (auto* h = toucher.GetComponent<HiderAI>()) {
        if (!effect.hider || h->isBuffExist) return false;
        (h->*effect.hider)();
        return h->isBuffExist;
    }
    return false;
}

// The pickup burst on the toucher, showing the icon of what was drawn.
void Prop::Pop(GameObject& toucher, const std::string& key) {
    PoolManage* pool = PoolManage::instance;
    GameObject* fx = pool ? pool->GetObj(profile::kGetPropEffectPath) : nullptr;
    if (!fx) return;
    fx->transform().SetParent(&toucher.transform(), true);
    fx->transform().SetPosition(toucher.transform().position());
    if (auto* ps = fx->GetComponentInChildren<ParticleSystem>()) ps->Play();
    if (!key.empty())
        if (auto* card = fx->GetComponentInChildren<MeshRenderer>())
            if (Material* m = card->material()) m->mainTexture = ProceduralIcon(key);
    if (auto* r = fx->GetComponent<Reclaim>()) r->ReclaimGameobject();
}

void Prop::ShowIcon(const char* id) {
    if (!id) return;
    GameObject* card = iconCard.get();
    auto* r = card ? card->GetComponent<MeshRenderer>() : nullptr;
    if (Material* m = r ? r->material() : nullptr) m->mainTexture = ProceduralIcon(id);
}

}  // namespace vt
