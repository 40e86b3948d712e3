#pragma once
// What a rewarded advert pays for, and the one door the menu's offer
// buttons go through. Until the advert broker is in, an offer pays at once
// (the broker's own behaviour when no advert is ready): the paying
// component is found by its scene object's name, as the broker finds it.

namespace vt {

class Engine;

enum class RewardADType { addMoney = 0, buy = 1, winBonus = 2, rewardBonus = 3, moneyBack = 4, randomBuffStart = 5,
                          extraTime = 6 };

namespace menu_offers {

// Asks for a rewarded advert of that kind and pays its reward to the menu
// ("MainCanvas") or the shop ("ShopContent").
void ShowRewardedAd(Engine& engine, RewardADType type);

// True when an advert is ready to show (always, while offers pay at once).
bool RewardIsLoaded(Engine& engine);

}  // namespace menu_offers
}  // namespace vt
