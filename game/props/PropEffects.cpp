/*
 * Keeps one constant row per effect and answers questions about it by scanning the rows in order.
 * The side flags, the rule and the member function pointers all sit in the row, so a search by key
 * hands back everything needed to grant the effect. The two list builders copy keys out, so a
 * caller may shrink its list without touching the rows.
 */
#include "game/props/PropEffects.h"

#include "game/ai/HiderAI.h"
#include "game/ai/SeekerAI.h"
#include "game/shared/profile.h"
#include "game/player/PlayerControler.h"

namespace vt::props {

namespace {
using P = PlayerControler;
using S = SeekerAI;
using H = HiderAI;
}  // namespace

const std::array<PropEffect, 7>& Effects() {
    // Built on the first call and kept until the program ends, so row pointers from FindEffect
    // stay valid.
    static const std::array<PropEffect, 7> table = {{
        {profile::kBuffSpeedUp, true, true, Rule::None, 0, 5.f, TextId::BuffSpeedUp, &P::PlayerSpeedUp, &S::SeekerSpeedUp,
         &H::HiderSpeedUp},
        {profile::kBuffVisionUp, true, false, Rule::None, 1, 5.f, TextId::BuffVisionUp, &P::PlayerVisionUp,
         &S::SeekerVisionUp, nullptr},
        {profile::kBuffPenetrate, true, false, Rule::None, 2, 5.f, TextId::BuffPenetrate, &P::PlayerPenetrate,
         &S::SeekerPenetrate, nullptr},
        {profile::kBuffGoalDown, true, false, Rule::GoalDown, -1, 0.f, TextId::Count, nullptr, nullptr, nullptr},
        {profile::kBuffInvincible, false, true, Rule::None, 3, 5.f, TextId::BuffInvincible, &P::PlayerInvincible, nullptr,
         &H::HiderInvincible},
        {profile::kBuffCounter, false, true, Rule::None, 4, 5.f, TextId::BuffCounter, &P::PlayerCounter, nullptr,
         &H::HiderCounter},
        {profile::kBuffRescueTimeDown, false, true, Rule::RescueTimeDown, -1, 0.f, TextId::Count, nullptr, nullptr, nullptr},
    }};
    return table;
}

const PropEffect* FindEffect(std::string_view key) {
    for (const PropEffect& e : Effects())
        if (key == e.key) return &e;
    return nullptr;
}

std::vector<std::string> InitialTable(Side side) {
    std::vector<std::string> keys;
    for (const PropEffect& e : Effects())
        if (side == Side::Seeker ? e.seekerSide : e.hiderSide) keys.emplace_back(e.key);
    return keys;
}

std::vector<std::string> SideBuffs(Side side) {
    std::vector<std::string> keys;
    // Rule changes have no operation to run, so they are left out: a hider gets three keys here
    // against four from InitialTable.
    for (const PropEffect& e : Effects())
        if ((side == Side::Seeker ? e.seekerSide : e.hiderSide) && e.rule == Rule::None) keys.emplace_back(e.key);
    return keys;
}

}  // namespace vt::props
