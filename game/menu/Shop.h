#pragma once
// The skin shop on "ShopContent", the scrolling row of the eighteen skin
// buttons: pressing an owned skin puts it in use ("playerModel"), skins 1
// to 4 unlock by advert and 5 to 17 are bought with coins at their price;
// a purchase short of coins opens the not-enough panel. Coins for an advert
// are offered at most once every 300 s, measured against the stored
// "lastAddTime". The advert broker pays AddMoney and ADBuy here.

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "game/menu/Localization.h"

namespace vt {

class Texture;
class Text;
class Image;
class MoneyManage;
class AudioManage;
class SeekerModelImg;

inline constexpr int kSkinCount = 18;
// Coins per skin; skins 1 to 4 show their price but unlock only by advert.
inline constexpr std::array<int, kSkinCount> kSkinPrices = {0,    800,  500,  800,  500,  800,  1500, 2000, 1500,
                                                            2500, 2000, 2500, 3000, 4000, 3000, 5000, 4000, 5000};
// Skins up to this index unlock by advert instead of coins.
inline constexpr int kLastAdvertSkin = 4;

class Shop : public Component {
public:
    // The child of a skin button shown while it is the one last pressed.
    static constexpr const char* kSelectedFrameName = "Selected";

    std::vector<Ref<GameObject>> modelButtonList;  // the row's buttons; button i is skin i
    int selectingButtonNum = 0;                    // the skin last pressed
    Ref<Text> moneySumText;                        // the menu's coin total
    Ref<Text> ShopMoneySumText;                    // the shop's coin total
    Ref<MoneyManage> moneyManage;                  // on "MoneyManage"
    Ref<AudioManage> audioManage;                  // on "AudioManage" when unset
    Ref<GameObject> buyButton;                     // buy with coins
    Ref<GameObject> ADBuyButton;                   // unlock by advert
    Ref<Text> buyPriceText;
    // The price beside the buy button (shown only with it), and what an owned
    // skin shows there instead: a tick, with "in use" when it is worn.
    Ref<GameObject> priceTag, ownedTag, inUseText;
    Ref<GameObject> modelPointTransform;           // where the preview stands
    Ref<GameObject> model;                         // the preview instance
    Ref<GameObject> seekModel;                     // the menu's display (SeekerModelImg)
    std::array<std::shared_ptr<Texture>, 2> skinBtnImg;  // frame: 0 locked, 1 owned
    std::vector<std::shared_ptr<Texture>> skinImg;       // icon per skin
    std::array<Ref<Image>, 3> pageDot;
    std::array<std::shared_ptr<Texture>, 2> pageDotImg;  // 0 inactive, 1 active
    std::time_t lastAddTime = 0;                   // seconds since the epoch, local clock
    long long addTimeDuration = 0;                 // |now - lastAddTime| as last computed, whole seconds
    int addInterval = 300;                         // seconds between coins-for-advert rewards
    Ref<GameObject> addCanvas;                     // parent of the cooldown tip
    Ref<GameObject> settingBG;                     // dimmer behind the two panels (has an Image)
    Ref<GameObject> addPanel;
    Ref<GameObject> noEnoughPanel;
    std::array<int, kSkinCount> modelPrice = kSkinPrices;
    std::array<std::string, kSkinCount> modelPath;  // "Prefabs/RoleModels/<name>"
    // The wall clock, seconds since the epoch; tests and tools replace it.
    std::function<std::time_t()> wallClock = [] { return std::time(nullptr); };

    Shop();
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // ---- control handlers ----
    // Bound with its index when the row is built: toolkits leave the "just
    // selected" object empty or stale for a clicked button.
    void ModelButtonOnclick(int index);
    void BuyButtonOnclick();
    void ADBuyButtonOnclick();
    void AddBtnOnclick();
    void AddWatchBtnOnclick();
    void AddCloseBtnOnclick();
    void NoEnoughWatchOnclick();
    void NoEnoughCloseOnclick();
    // Developer shortcut: 500 coins (debug builds only; M key too).
    void CheatBtnOnclick();

    // ---- paid by the advert broker ----
    void AddMoney();
    void ADBuy();

    void UpdateShopState();
    void UpdatePage();
    void ShowNoEnoughPanel();
    // The back key inside the shop: closes its open panel; false when none was.
    bool CloseTopPanel();
    // True when the coins-for-advert offer may open now.
    bool JudgeCouldAddMoney();
    // Seconds until it may, 0 when it may now.
    int CooldownSecondsLeft();

    // The skin shown as in use: the stored "playerModel" when it is a skin
    // the player owns, else skin 0 (the stored value and ownership stay).
    static int SkinInUse(Engine& engine);
    // True when the skin is owned (skin 0 always is).
    static bool IsOwned(Engine& engine, int skin);
    // "lastAddTime" as stored: local date and time, "YYYY-MM-DD HH:MM:SS".
    static std::string FormatLocalTime(std::time_t t);
    // Reads that form back; false for anything else (left unchanged).
    static bool ParseLocalTime(const std::string& text, std::time_t& out);
    // The rising cooldown tip: "Please wait N seconds to cooldown" and its kin.
    static std::string WaitTipText(Engine& engine, LanguageType lang, int seconds);

private:
    int adBuySkin_ = -1;  // the skin an unlock advert was asked for, until it pays
    void CreateModel(int skin);
    void DestoryModel();
    void MoneyAni(int from, int change);
    void SetMoneyTexts(int amount);
    void SaveAddTimeData();
    void ShowAddPanel();
    void HideAddPanel();
    void HidePanel(GameObject* panel);
    void ShowPanel(GameObject* panel);
    void ShowAddTip();
    void ShowBuyButtons(bool coins, bool advert);
    void Click();
    Tween dimmerFade_;
    bool addOpen_ = false, noEnoughOpen_ = false;  // the dimmer's running fade; a panel opened meanwhile cancels its hide
};

}  // namespace vt
