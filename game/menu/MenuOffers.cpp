/*
 * Routes a reward kind to the component that pays it, looked up by scene object name at the moment
 * of the call, so a payee absent from the scene means nothing is paid.
 */
#include "game/menu/MenuOffers.h"

#include "engine/core/engine.h"
#include "game/shared/profile.h"
#include "game/menu/MainMenu.h"
#include "game/menu/Shop.h"

namespace vt::menu_offers {

namespace {
template <class T>
T* Payee(Engine& engine, const char* objectName) {
    GameObject* o = engine.Find(objectName);
    return o ? o->GetComponent<T>() : nullptr;
}
}  // namespace

void ShowRewardedAd(Engine& engine, RewardADType type) {
    switch (type) {
        case RewardADType::addMoney:
            if (Shop* s = Payee<Shop>(engine, profile::kShopContent)) s->AddMoney();
            break;
        case RewardADType::buy:
            if (Shop* s = Payee<Shop>(engine, profile::kShopContent)) s->ADBuy();
            break;
        case RewardADType::randomBuffStart:
            if (MainMenu* m = Payee<MainMenu>(engine, profile::kMainCanvas)) m->RandomBuff();
            break;
        default: break;  // the result screens' offers are not the menu's
    }
}

// Matches ShowRewardedAd, which pays within the same call and so has no loading to wait for.
bool RewardIsLoaded(Engine&) { return true; }

}  // namespace vt::menu_offers
