/*
 * Picks a list by the stored role and overwrites the stored buff key with a random entry of it.
 */
#include "game/props/StartBuff.h"

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/shared/profile.h"

namespace vt {

void StartBuff::PlayerGetBuff() {
    Prefs& prefs = Prefs::Of(engine());
    const std::string role = prefs.GetString(profile::kPlayerIdentity);
    const std::vector<std::string>* list = role == profile::kSeeker ? &SeekerBuff
                                           : role == profile::kHider ? &HiderBuff
                                                                     : nullptr;
    if (!list || list->empty()) return;
    // Range must leave out its upper end: a list of three gives index 0, 1 or 2.
    prefs.SetString(profile::kBuff, (*list)[static_cast<size_t>(engine().random().Range(0, static_cast<int>(list->size())))]);
}

}  // namespace vt
