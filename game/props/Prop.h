#pragma once
// A prop pickup standing at a spawn point. A touch by a free actor draws a
// random effect from its side's table on "Main Camera" and grants it: a
// buff through the actor's own operation, or one of the two rule changes
// (the catch goal, the rescue time), which then leave the table. The prop
// then pops, sounds and goes back to the pool. A caged hider, a scope or
// any other collider takes nothing and the prop stays.
//
// While it waits it floats, turns, and shows the icons of the effects it
// may hold in turn; the pop shows the icon of the effect drawn.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/props/PropEffects.h"

namespace vt {

class GameScene;
class AudioManage;
class PropManage;

class Prop : public Component {
public:
    Ref<GameScene> gameScene;               // found on "GameCanvas"
    std::vector<std::string> SeekerProps;   // the table of the last draw, copied from PropManage
    std::vector<std::string> HiderProps;
    Ref<AudioManage> audioManage;           // found on "AudioManage" when unset
    Ref<GameObject> look;                   // the gift that floats and turns (child)
    Ref<GameObject> iconCard;               // child whose material shows an effect icon
    float iconInterval = 0.45f;             // seconds each icon shows while waiting
    float floatHeight = 0.08f;              // units up and down around the rest height
    float floatSpeed = 3.f;                 // radians of the float per second

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    void FindScene();
    // What the touching object is: which side draws, or nothing.
    bool SideOf(GameObject& toucher, props::Side& side) const;
    void Grant(const std::string& key, GameObject& toucher, bool byPlayer, PropManage& manage);
    bool ApplyBuff(const props::PropEffect& effect, GameObject& toucher, bool byPlayer);
    void Pop(GameObject& toucher, const std::string& key);
    const char* WaitingIcon(int step);
    void ShowIcon(const char* id);

    bool taken_ = false;  // this standing has been used: a second touch in the step is ignored
    float restY_ = 0.f;
    float age_ = 0.f;     // seconds since this standing began
    int iconIndex_ = -1;  // the icon step last shown
    Ref<PropManage> manage_;
};

}  // namespace vt
