#pragma once
// The starting buff offered in the main menu: once the advert for it has
// paid, draws one of the stored role's buffs and stores its key under
// "buff", where the next level's role start picks it up.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/props/PropEffects.h"

namespace vt {

class StartBuff : public Component {
public:
    std::vector<std::string> SeekerBuff = props::SideBuffs(props::Side::Seeker);
    std::vector<std::string> HiderBuff = props::SideBuffs(props::Side::Hider);

    // Draws from the stored role's list and stores the key; with no stored
    // role (or an unknown one) nothing is drawn and "buff" is left alone.
    void PlayerGetBuff();
};

}  // namespace vt
