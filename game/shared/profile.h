#pragma once
// The names every part of the game meets by: preference keys, scene names,
// object names, tags, layers, masks and resource paths. Levels, templates
// and components all use these, so a typo in one place cannot silently
// break a lookup in another.

#include <algorithm>
#include <array>
#include <string>

namespace vt::profile {

// ---- preference keys ----
inline constexpr const char* kPlayerIdentity = "playerIdentity";  // string "Seeker" | "Hider"
inline constexpr const char* kPlayerName = "playerName";          // string
inline constexpr const char* kLanguageType = "languageType";      // string "Chinese" | "English" | "Arabic" | "Hindi"
inline constexpr const char* kMoney = "money";                    // int, coin balance
inline constexpr const char* kWinStreaks = "winStreaks";          // int 0..2
inline constexpr const char* kRescueTime = "rescueTime";          // float, seconds
inline constexpr const char* kBuff = "buff";                      // string, a starting-buff key or empty
inline constexpr const char* kPlayerModel = "playerModel";        // int 0..17
inline constexpr const char* kBuyPrefix = "buy";                  // + skin index: int 1 when owned
inline constexpr const char* kLastAddTime = "lastAddTime";        // string, local date and time
inline constexpr const char* kIsMusicMute = "isMusicMute";        // int 1 muted
inline constexpr const char* kIsAudioMute = "isAudioMute";        // int 1 muted
inline constexpr const char* kIsVibrationOff = "isVibrationOff";  // int 1 off
// The bonus-level offer earned by a third collected win in a row, kept until
// it is taken or declined (also across a restart).
inline constexpr const char* kBonusLevelOffer = "bonusLevelOffer";  // int 1 pending

// "buy" followed by the skin index in decimal.
inline std::string BuyKey(int skinIndex) { return std::string(kBuyPrefix) + std::to_string(skinIndex); }

// ---- stored role values ----
inline constexpr const char* kSeeker = "Seeker";
inline constexpr const char* kHider = "Hider";

// ---- scenes ----
inline constexpr const char* kSceneMain = "Main";
inline constexpr const char* kSceneLevelPrefix = "Level";  // + 1..18
inline constexpr const char* kSceneBonusLevel = "Level0";
inline constexpr int kPlayingLevelCount = 18;
// "Level" followed by n in decimal.
inline std::string LevelSceneName(int n) { return std::string(kSceneLevelPrefix) + std::to_string(n); }

// ---- named objects ----
inline constexpr const char* kGameCanvas = "GameCanvas";
inline constexpr const char* kGameCountdown = "GameCountdown";
inline constexpr const char* kMoneyManage = "MoneyManage";
inline constexpr const char* kAudioManage = "AudioManage";
inline constexpr const char* kPlayer = "Player";
inline constexpr const char* kMainCamera = "Main Camera";
inline constexpr const char* kMoveTip = "MoveTip";
inline constexpr const char* kPauseButton = "PauseButton";
inline constexpr const char* kEscapePointManage = "EscapePointManage";
inline constexpr const char* kMainCanvas = "MainCanvas";
inline constexpr const char* kShopContent = "ShopContent";
inline constexpr const char* kPoolFather = "PoolFather";
inline constexpr const char* kAdsManager = "AdsManager";  // the advert broker and adapter, kept across loads

// ---- rewarded advert units (the adapter picks one by the broker's adIsRelease) ----
inline constexpr const char* kRewardedReleaseUnitId = "vantoro-rewarded-release-0001";
inline constexpr const char* kRewardedTestUnitId = "vantoro-rewarded-test-0000";
// AI actors are named by role word and display name with nothing between.
inline constexpr const char* kSeekerNamePrefix = "Seeker";
inline constexpr const char* kHiderNamePrefix = "Hider";

// ---- tags ----
inline constexpr const char* kTagSeeker = "Seeker";
inline constexpr const char* kTagHider = "Hider";
inline constexpr const char* kTagHiderBeCaught = "HiderBeCaught";
inline constexpr const char* kTagSeekerScope = "SeekerScope";
inline constexpr const char* kTagHiderScope = "HiderScope";
inline constexpr const char* kTagPlayerHideScope = "PlayerHideScope";
inline constexpr const char* kTagProp = "Prop";
inline constexpr const char* kTagMucus = "Mucus";
inline constexpr const char* kTagCoin = "Coin";
inline constexpr const char* kTagAreaPoint = "AreaPoint";

// ---- layers ----
inline constexpr int kLayerDefault = 0;         // also a closed timing door
inline constexpr int kLayerSeekerPlayer = 8;    // the player's actor as seeker
inline constexpr int kLayerHiddenHider = 9;     // a free, hidden hider
inline constexpr int kLayerExposedHider = 10;   // an AI hider while shown or rescuing
inline constexpr int kLayerCaughtHider = 11;    // a caught hider
inline constexpr int kLayerSceneryIgnored = 12; // level objects chosen in the scene
inline constexpr int kLayerOpenTimingDoor = 13; // an open timing door

// ---- masks ----
inline constexpr int kMaskEverything = -1;
inline constexpr int kMaskSeekerCamera = -513;   // every layer but 9
inline constexpr int kMaskCatchRay = -6401;      // every layer but 8, 11, 12

// ---- resource paths ----
inline constexpr const char* kAudioManagePath = "Prefabs/Audio/AudioManage";
inline constexpr const char* kSeekerPath = "Prefabs/Seeker";
inline constexpr const char* kHiderPath = "Prefabs/Hider";
inline constexpr const char* kRoleModelsPrefix = "Prefabs/RoleModels/";
inline constexpr const char* kPropPath = "Prefabs/Prop/Prop";
inline constexpr const char* kGetPropEffectPath = "Prefabs/Effect/GetProp/GetProp";
inline constexpr const char* kCatchSmokePath = "Prefabs/Effect/CatchSmoke/CatchSmoke";
inline constexpr const char* kRescueEffectPath = "Prefabs/Effect/Rescue";
inline constexpr const char* kGetCoinEffectPath = "Prefabs/Effect/GetCoin";
inline constexpr const char* kCagePath = "Prefabs/cage";
inline constexpr const char* kAddWaitTip = "AddWaitTip";  // pool key of the shop's wait tip

// The eighteen character models in the player's skin order ("playerModel" indexes it).
inline constexpr std::array<const char*, 18> kRoleModelNames = {
    "xiaoxuesheng", "qiufan", "yongzhuang", "maoxianjia", "nongfu", "gongren",
    "qingwa", "yisheng", "xuesheng", "zhentan", "xizhuang", "baozhatou",
    "tiaozi", "chuanzhang", "shengdanlaoren", "chushi", "fashi", "xiaochou"};
// "Prefabs/RoleModels/" followed by the model name.
inline std::string RoleModelPath(int index) { return std::string(kRoleModelsPrefix) + kRoleModelNames.at(index); }
// The paths in skin order: the player's skins.
inline std::array<std::string, 18> SkinModelPaths() {
    std::array<std::string, 18> paths;
    for (int i = 0; i < 18; ++i) paths[i] = RoleModelPath(i);
    return paths;
}
// The same paths in alphabetical order: the AI actors draw a model from these.
inline std::array<std::string, 18> AIModelPaths() {
    std::array<std::string, 18> paths = SkinModelPaths();
    std::sort(paths.begin(), paths.end());
    return paths;
}

// ---- effect keys of props and starting buffs ----
inline constexpr const char* kBuffSpeedUp = "speedUp";
inline constexpr const char* kBuffVisionUp = "visionUp";
inline constexpr const char* kBuffPenetrate = "penetrate";
inline constexpr const char* kBuffGoalDown = "goalDown";
inline constexpr const char* kBuffInvincible = "invincible";
inline constexpr const char* kBuffCounter = "counter";
inline constexpr const char* kBuffRescueTimeDown = "rescueTimeDown";

}  // namespace vt::profile
