/*
 * Runs the shop row, from the press on a skin button to the stored purchase. Start collects the
 * buttons and finds the coin and sound objects; after that a press sets selectingButtonNum, and
 * the preview, the buy buttons and the purchase handlers all work from that number. Ownership, the
 * skin in use and the cooldown are read back from the engine's stored state rather than cached, so
 * a handler writes there first and then repaints. Advert rewards come in two steps: a handler
 * files the request, and AddMoney or ADBuy grants the reward when called later.
 */
#include "game/menu/Shop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/match/GetNumManager.h"
#include "game/match/MoneyManage.h"
#include "game/shared/ActorRules.h"
#include "game/shared/RefSteps.h"
#include "game/shared/profile.h"
#include "game/menu/AudioManage.h"
#include "game/menu/Localization.h"
#include "game/menu/MainUIState.h"
#include "game/ads/AdsManager.h"
#include "game/menu/SeekerModelImg.h"
#include "game/menu/TextTable.h"
#include "game/props/PoolManage.h"
#include "game/props/Reclaim.h"

namespace vt {

namespace {

// Gives null when the button has too few children, so a row button without an icon or a mark is
// skipped by the callers instead of failing.
GameObject* Child(GameObject& o, int i) {
    Transform* c = o.transform().childCount() > i ? o.transform().GetChild(i) : nullptr;
    return c ? &c->gameObject() : nullptr;
}

// Guards the array lookups: a negative index cast to size_t would become a huge one.
bool ValidSkin(int i) { return i >= 0 && i < kSkinCount; }

void RefreshAdverts() {
    if (MainUIState* ui = MainUIState::instance) ui->UpdateADUI();
}

}  // namespace

Shop::Shop() {
    for (int i = 0; i < kSkinCount; ++i) modelPath[static_cast<size_t>(i)] = profile::RoleModelPath(i);
}

void Shop::Start() {
    Engine& e = engine();
    Prefs& prefs = Prefs::Of(e);
    // Button i must stay skin i, so the list starts empty and is filled in child order.
    modelButtonList.clear();
    for (int i = 0; i < transform().childCount(); ++i) {
        GameObject& b = transform().GetChild(i)->gameObject();
        modelButtonList.push_back(b.ref());
        // A row longer than the icon list keeps the textures its extra buttons already have.
        if (i < static_cast<int>(skinImg.size()))
            if (GameObject* icon = Child(b, 0))
                if (auto* img = icon->GetComponent<Image>()) img->texture = skinImg[static_cast<size_t>(i)];
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        if (auto* button = b.GetComponent<Button>()) button->onClick.AddListener([this, i] { ModelButtonOnclick(i); });
    }
    selectingButtonNum = SkinInUse(e);
    // A reference set beforehand wins over the lookup. If neither gives a ledger, MoneyAni writes
    // the balance itself.
    if (!moneyManage)
        if (GameObject* m = e.Find(profile::kMoneyManage))
            if (auto* mm = m->GetComponent<MoneyManage>()) moneyManage = mm->ref<MoneyManage>();
    if (!audioManage)
        if (GameObject* a = e.Find(profile::kAudioManage))
            if (auto* am = a->GetComponent<AudioManage>()) audioManage = am->ref<AudioManage>();
    SetMoneyTexts(prefs.GetInt(profile::kMoney));
    CreateModel(selectingButtonNum);
    // Ownership of skin 0 is stored before the row and the tags below are worked out from it.
    prefs.SetInt(profile::BuyKey(0), 1);
    UpdateShopState();
    ShowBuyButtons(false, false);
    UpdatePage();
}

void Shop::Update() {
#ifndef NDEBUG
    if (Input* in = Input::Of(engine()); in && in->GetKeyDown(KeyCode::M)) {
        UiModule* ui = engine().GetModule<UiModule>();
        if (!ui || !ui->focusedInputField()) CheatBtnOnclick();  // not while typing a name
    }
#endif
}

// The row moves by drags and the page arrows during Update; the dots follow.
void Shop::LateUpdate() { UpdatePage(); }

// ------------------------------------------------------------ the row

void Shop::ModelButtonOnclick(int i) {
    Click();
    if (!ValidSkin(i)) return;
    Prefs& prefs = Prefs::Of(engine());
    // Set before ShowBuyButtons, which reads this number to choose the owned and in-use tags.
    selectingButtonNum = i;
    if (Text* price = buyPriceText.get()) price->SetText(std::to_string(modelPrice[static_cast<size_t>(i)]));
    if (IsOwned(engine(), i)) {
        // Stored before the tags are refreshed: ShowBuyButtons and UpdateShopState both compare
        // against the stored skin to decide what is in use.
        prefs.SetInt(profile::kPlayerModel, i);
        ShowBuyButtons(false, false);
        if (auto* display = ComponentOn<SeekerModelImg>(seekModel)) {
            display->DestoryModel();
            display->CreateModel(i);
        }
    } else if (i <= kLastAdvertSkin) {
        // Skin 4 still lands here, skin 5 is the first to get the coin button.
        ShowBuyButtons(false, true);
    } else {
        ShowBuyButtons(true, false);
    }
    // The old preview goes first, because CreateModel overwrites the reference and the earlier
    // instance would stay standing in the scene.
    DestoryModel();
    CreateModel(selectingButtonNum);
    if (i < static_cast<int>(modelButtonList.size()))
        if (GameObject* b = modelButtonList[static_cast<size_t>(i)].get()) {
            // The scale is set outright before the tween, so the button pops from 1.2 back to 1 on
            // each press.
            b->transform().SetLocalScale(Vec3(1.2f));
            DoScale(b->transform(), 1.f, 0.5f);
        }
    UpdateShopState();
}

// Repaints the whole row from stored ownership, so callers need not say which skin changed. Child
// 0 of a button is its icon and child 1 its in-use mark; the selection frame is found by name,
// wherever it sits.
void Shop::UpdateShopState() {
    const int inUse = SkinInUse(engine());
    for (size_t i = 0; i < modelButtonList.size(); ++i) {
        GameObject* b = modelButtonList[i].get();
        if (!b) continue;
        const int skin = static_cast<int>(i);
        const bool owned = IsOwned(engine(), skin);
        if (auto* frame = b->GetComponent<Image>()) frame->texture = skinBtnImg[owned ? 1 : 0];
        if (GameObject* icon = Child(*b, 0))
            if (auto* img = icon->GetComponent<Image>())
                img->color = owned ? Color(1, 1, 1, 1) : Color(0.6f, 0.6f, 0.6f, 1.f);
        if (GameObject* mark = Child(*b, 1)) mark->SetActive(skin == inUse);
        for (int c = 0; c < b->transform().childCount(); ++c)
            if (GameObject& child = b->transform().GetChild(c)->gameObject(); child.name() == kSelectedFrameName)
                child.SetActive(skin == selectingButtonNum);
    }
}

// The dots follow how far the row is scrolled, in thirds of its travel.
void Shop::UpdatePage() {
    // The first dot stays lit when the row has no parent rect or is no wider than its view.
    int page = 0;
    auto* rect = GetComponent<RectTransform>();
    RectTransform* view = rect ? rect->parentRect() : nullptr;
    if (rect && view) {
        const float travel = rect->size().x - view->size().x;
        // A row laid out right to left hangs from its right end and scrolls the other way.
        const float scrolled = rect->pivot.value().x > 0.5f ? rect->anchoredPosition().x : -(rect->anchoredPosition().x);
        // With a travel of 1200, a scroll of 500 gives 1.25 and so page 1. The far end gives
        // exactly 3, which the clamp brings back to page 2, and a pull beyond either end stays on
        // the nearest page.
        if (travel > 0.f) page = std::clamp(static_cast<int>(scrolled / travel * 3.f), 0, 2);
    }
    for (int i = 0; i < 3; ++i)
        if (Image* dot = pageDot[static_cast<size_t>(i)].get()) dot->texture = pageDotImg[i == page ? 1 : 0];
}

// ------------------------------------------------------------ buying

void Shop::BuyButtonOnclick() {
    Click();
    const int i = selectingButtonNum;
    // Only a coin skin the player lacks can be bought; a second press must not charge twice.
    if (!ValidSkin(i) || i <= kLastAdvertSkin || IsOwned(engine(), i)) return;
    Prefs& prefs = Prefs::Of(engine());
    const int money = prefs.GetInt(profile::kMoney);
    const int price = modelPrice[static_cast<size_t>(i)];
    // An exact balance is enough: 800 coins buy a skin priced at 800.
    if (money < price) {
        ShowNoEnoughPanel();
        return;
    }
    if (AudioManage* a = audioManage.get()) {
        a->DoVibration();
        a->PlayBuyAudio();
    }
    // The price and the skin land together: a kill between them must not take one without the other.
    prefs.Batch([&] {
        MoneyAni(money, -price);
        prefs.SetInt(profile::BuyKey(i), 1);
    });
    // Buying does not put the skin in use; the owned tag appears now, and another press on the
    // button wears it.
    ShowBuyButtons(false, false);
    UpdateShopState();
}

void Shop::ADBuyButtonOnclick() {
    Click();
    // The advert pays the skin chosen now, even if another is pressed while it runs.
    adBuySkin_ = selectingButtonNum;
    // The skin is noted before the request goes out, so ADBuy finds it however soon the reward
    // comes.
    AdsManager::Request(engine(), RewardADType::buy);
    RefreshAdverts();
}

void Shop::ADBuy() {
    // Without a noted skin the reward goes to the one now selected. The note is cleared at once so
    // that it cannot decide a later reward.
    const int skin = adBuySkin_ >= 0 ? adBuySkin_ : selectingButtonNum;
    adBuySkin_ = -1;
    if (!ValidSkin(skin)) return;
    if (AudioManage* a = audioManage.get()) a->PlayBuyAudio();
    Prefs::Of(engine()).SetInt(profile::BuyKey(skin), 1);
    ShowBuyButtons(false, false);
    UpdateShopState();
}

void Shop::CheatBtnOnclick() {
#ifndef NDEBUG
    MoneyAni(Prefs::Of(engine()).GetInt(profile::kMoney), 500);
#endif
}

// Changes the balance at once while the shown total takes 2 s to catch up. The from argument must
// be the balance before the change, and a negative change is a payment.
void Shop::MoneyAni(int from, int change) {
    if (AudioManage* a = audioManage.get()) a->PlayEarnMoneyAudio();
    // The callback holds a weak reference and the tween is linked to this object, so a shop that
    // goes away during the count is not touched.
    DoValue(engine(), static_cast<float>(from), static_cast<float>(MoneyManage::AddCoins(from, change)), 2.f,
            [w = ref<Shop>()](float v) {
                // float(INT_MAX) rounds up past the int range.
                if (Shop* s = w.get()) s->SetMoneyTexts(v >= 2147483647.f ? std::numeric_limits<int>::max() : static_cast<int>(v));
            })
        .SetUpdate(true)
        .SetLink(gameObject());
    // Exactly one branch applies the change; running both would risk counting it twice.
    if (MoneyManage* m = moneyManage.get()) {
        m->MoneyChange(change);
    } else {
        // No ledger in this scene: the store is still the balance.
        Prefs& prefs = Prefs::Of(engine());
        prefs.SetInt(profile::kMoney, MoneyManage::AddCoins(prefs.GetInt(profile::kMoney), change));
    }
}

void Shop::SetMoneyTexts(int amount) {
    const std::string s = GetNumManager::GetNum(static_cast<float>(amount));
    if (Text* t = moneySumText.get()) t->SetText(s);
    if (Text* t = ShopMoneySumText.get()) t->SetText(s);
}

// ------------------------------------------------------------ coins for an advert

void Shop::AddBtnOnclick() {
    Click();
    if (JudgeCouldAddMoney()) ShowAddPanel();
    else ShowAddTip();
}

void Shop::AddWatchBtnOnclick() {
    Click();
    HideAddPanel();
    AdsManager::Request(engine(), RewardADType::addMoney);
    RefreshAdverts();
}

void Shop::AddCloseBtnOnclick() {
    Click();
    HideAddPanel();
}

void Shop::AddMoney() {
    // The coins and the cooldown's start land together or not at all.
    Prefs::Of(engine()).Batch([&] {
        MoneyAni(Prefs::Of(engine()).GetInt(profile::kMoney), 500);
        // The cooldown starts when the reward is paid, so an advert that pays nothing does not use
        // up the offer.
        SaveAddTimeData();
    });
}

void Shop::SaveAddTimeData() {
    lastAddTime = wallClock();
    Prefs::Of(engine()).SetString(profile::kLastAddTime, FormatLocalTime(lastAddTime));
}

// A stored time that cannot be read back (another format, garbage, empty)
// counts as long ago: a broken value must never lock the offer for good.
bool Shop::JudgeCouldAddMoney() {
    Prefs& prefs = Prefs::Of(engine());
    // With no stored time, no reward has been recorded yet and the offer is open.
    if (!prefs.HasKey(profile::kLastAddTime)) return true;
    std::time_t then = 0;
    if (!ParseLocalTime(prefs.GetString(profile::kLastAddTime), then)) return true;
    lastAddTime = then;
    const long long diff = static_cast<long long>(wallClock()) - static_cast<long long>(then);
    // The distance counts in both directions, so a clock turned back cannot block the offer for
    // long: a stored time 1000 s ahead gives 1000, which is over 300 and opens it.
    addTimeDuration = diff < 0 ? -diff : diff;
    return addTimeDuration > addInterval;
}

int Shop::CooldownSecondsLeft() {
    // This call also refreshes addTimeDuration, so it must come before the subtraction: 120 s
    // after a reward, 300 - 120 leaves 180.
    if (JudgeCouldAddMoney()) return 0;
    return static_cast<int>(addInterval - addTimeDuration);
}

void Shop::ShowAddPanel() {
    ShowPanel(addPanel.get());
    addOpen_ = true;
}

void Shop::HideAddPanel() {
    HidePanel(addPanel.get());
    addOpen_ = false;
}

void Shop::ShowNoEnoughPanel() {
    ShowPanel(noEnoughPanel.get());
    noEnoughOpen_ = true;
}

bool Shop::CloseTopPanel() {
    // One call closes one panel, the not-enough panel first. It goes through the close handlers,
    // which also play the click and clear the open flag.
    if (noEnoughOpen_) {
        NoEnoughCloseOnclick();
        return true;
    }
    if (addOpen_) {
        AddCloseBtnOnclick();
        return true;
    }
    return false;
}

void Shop::NoEnoughWatchOnclick() {
    Click();
    // This panel opens for lack of coins, whatever the cooldown, so the cooldown is checked here.
    // While it runs, the tip shows and the panel stays open.
    if (!JudgeCouldAddMoney()) {
        ShowAddTip();
        return;
    }
    HidePanel(noEnoughPanel.get());
    noEnoughOpen_ = false;
    AdsManager::Request(engine(), RewardADType::addMoney);
    RefreshAdverts();
}

void Shop::NoEnoughCloseOnclick() {
    Click();
    HidePanel(noEnoughPanel.get());
    noEnoughOpen_ = false;
}

void Shop::ShowPanel(GameObject* panel) {
    if (GameObject* bg = settingBG.get()) {
        dimmerFade_.Kill();  // a closing fade must not switch the dimmer off under this panel
        bg->SetActive(true);
        if (auto* img = bg->GetComponent<Image>()) dimmerFade_ = DoFade(*img, 0.5f, 0.5f);
    }
    // Only the scale opens and closes a panel, 1 for shown and 0 for hidden; its active state is
    // not touched here.
    if (panel) DoScale(panel->transform(), 1.f, 0.5f).SetEase(Ease::OutBack);
}

void Shop::HidePanel(GameObject* panel) {
    // The dimmer is switched off only when its fade has finished, otherwise it would vanish at
    // once. The tween is kept so that ShowPanel can cancel it.
    if (GameObject* bg = settingBG.get())
        if (auto* img = bg->GetComponent<Image>())
            dimmerFade_ = DoFade(*img, 0.f, 0.5f).OnComplete([w = settingBG] {
                if (GameObject* o = w.get()) o->SetActive(false);
            });
    // Closing with the opening's overshoot would carry the scale past zero and
    // show the panel mirrored for a few frames: in-back stays at or above it.
    if (panel) DoScale(panel->transform(), 0.f, 0.5f).SetEase(Ease::InBack);
}

void Shop::ShowAddTip() {
    PoolManage* pool = PoolManage::instance;
    GameObject* parent = addCanvas.get();
    if (!pool || !parent) return;
    GameObject* tip = pool->GetObj(profile::kAddWaitTip);
    if (!tip) return;
    // A pooled tip may come back raised and faded out from its last showing, so position, scale
    // and alpha are reset before it animates again.
    tip->transform().SetParent(&parent->transform(), false);
    tip->transform().SetLocalPosition(Vec3(0));
    tip->transform().SetLocalScale(Vec3(1));
    const int left = CooldownSecondsLeft();
    if (Text* t = tip->GetComponentInChildren<Text>()) {
        t->SetAlpha(1.f);
        t->SetText(WaitTipText(engine(), Localization::Current(), left));
        DoFade(*t, 0.f, 1.f);
    }
    // A fifth of the way up the canvas, whatever the window's size.
    const float rise = 0.15f * 1080.f;
    DoLocalMoveY(tip->transform(), rise, 1.f);
    if (auto* r = tip->GetComponent<Reclaim>()) r->ReclaimGameobject();
}

std::string Shop::WaitTipText(Engine& engine, LanguageType lang, int seconds) {
    return TextTable::Of(engine).Format(TextId::ShopWaitTip, lang, seconds);
}

// ------------------------------------------------------------ helpers

void Shop::ShowBuyButtons(bool coins, bool advert) {
    // With both arguments false there is nothing to buy, and the tags may show if the selected
    // skin is owned. Selection and stored state must be up to date before the call.
    SetActiveOf(buyButton, coins);
    SetActiveOf(ADBuyButton, advert);
    SetActiveOf(priceTag, coins);
    const bool owned = !coins && !advert && IsOwned(engine(), selectingButtonNum);
    SetActiveOf(ownedTag, owned);
    SetActiveOf(inUseText, owned && selectingButtonNum == SkinInUse(engine()));
}

void Shop::Click() {
    if (AudioManage* a = audioManage.get()) a->PlayClickAudio();
}

void Shop::CreateModel(int skin) {
    GameObject* point = modelPointTransform.get();
    // Without a stand or with a bad index the model reference is left as it was.
    if (!point || !ValidSkin(skin)) return;
    if (GameObject* m = PlaceSkinModel(engine(), modelPath[static_cast<size_t>(skin)], *point, "isDance"))
        model = m->ref();
}

void Shop::DestoryModel() {
    if (GameObject* m = model.get()) engine().Destroy(m);
    model.reset();
}

int Shop::SkinInUse(Engine& engine) { return rules::SkinInUse(engine); }

bool Shop::IsOwned(Engine& engine, int skin) { return rules::OwnsSkin(engine, skin); }

std::string Shop::FormatLocalTime(std::time_t t) {
    std::tm tm{};
    // The text carries no time zone, so it is read back in whatever zone the device then uses.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

bool Shop::ParseLocalTime(const std::string& text, std::time_t& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // Both tests are needed: a one-digit month with a stray letter at the end also has 19
    // characters, but the letter fills tail and the count becomes 7.
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return false;
    // Day 31 passes for any month; mktime then carries the excess over, so 31 April becomes 1 May.
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 ||
        mi < 0 || s < 0)
        return false;
    std::tm tm{};
    // The tm structure counts years from 1900 and months from 0.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving applied at that time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    // Written only after all checks have passed, so a failed parse leaves the caller's value
    // alone.
    out = t;
    return true;
}

}  // namespace vt
