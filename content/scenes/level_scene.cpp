#include "content/scenes/level_scene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "content/pieces/registry.h"
#include "content/prefabs/actors.h"
#include "content/prefabs/parts.h"
#include "content/prefabs/props.h"
#include "content/ui/kit.h"
#include "content/ui/row_stack.h"
#include "content/ui/save_notice.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/match/GameCountdown.h"
#include "game/match/GameScene.h"
#include "game/match/GameUIState.h"
#include "game/match/GetNumManager.h"
#include "game/match/HudClearance.h"
#include "game/match/IdentityManage.h"
#include "game/match/MoneyManage.h"
#include "game/menu/Localization.h"
#include "game/menu/TextTable.h"
#include "game/player/CameraFollow.h"
#include "game/player/PlayerControler.h"
#include "game/props/CreateProps.h"
#include "game/props/EscapePointManage.h"
#include "game/props/PoolManage.h"
#include "game/props/PropManage.h"
#include "game/shared/profile.h"

namespace vt::content {

namespace {

// Actors' centres stand this far above the floor.
constexpr float kActorCentre = 0.45f;
// The camera's follow offset from the player.
const Vec3 kCameraOffset(0, 7.5f, -3.5f);

// The language the scene is built in: the survivor's if there is one, else
// what the store says (the scene's own Localization has not woken yet).
LanguageType BuildLanguage(Engine& e) {
    // A missing key gives English without going through Parse. The choice has to be right before
    // the first widget is made, because captions and fonts are picked while building.
    if (Localization::instance) return Localization::instance->thisLanguageType;
    Prefs& prefs = Prefs::Of(e);
    if (!prefs.HasKey(profile::kLanguageType)) return LanguageType::English;
    return Localization::Parse(prefs.GetString(profile::kLanguageType));
}

// ------------------------------------------------------------- geometry

GameObject* SolidBox(Engine& e, const std::string& name, const LevelBox& b) {
    // With no parent, the level's centre and rotation are world values. The size goes into the
    // scale, and the collider, left at unit size, follows from it; setting a size on the collider
    // as well would count it twice.
    GameObject* o = Solid(e, name, nullptr, UnitBox(), b.color, b.center, b.size, b.rotation);
    o->SetLayer(b.layer);
    o->AddComponent<BoxCollider>();  // unit box, scaled with the object
    return o;
}

GameObject* Point(Engine& e, const std::string& name, const Vec3& pos, float yaw = 0.f) {
    GameObject* p = e.CreateObject(name);
    p->transform().SetPosition(pos);
    p->transform().SetEulerAngles(Vec3(0, yaw, 0));
    return p;
}

// ------------------------------------------------------------- pictures

// A rounded bar picture: dark cells, and a bright mark where the goal is.
std::shared_ptr<Texture> CatchBarBack(int goal, int cells) {
    // One pixel per layout unit, since the bar is 400 by 64 as well. cells must not be 0. With a
    // goal of 3 out of 8, markX is 400 * 3 / 8 = 150 and the dividers stand at 50, 100 and so on.
    // A goal equal to cells puts markX at 400, one past the last column, so just the mark's left
    // edge at 397 to 399 remains.
    const int w = 400, h = 64;
    auto t = std::make_shared<Texture>(w, h);
    auto& px = t->pixels();
    const int markX = w * goal / cells;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color c(0.13f, 0.16f, 0.27f, 0.85f);
            if (x >= markX) c = Color(0.22f, 0.2f, 0.12f, 0.85f);  // beyond the goal: a warmer shade
            // Later tests override earlier ones: shade, divider, goal mark. A goal between 1 and
            // cells - 1 falls exactly on a divider, so the mark, 7 pixels wide against 3, has to
            // come last to hide it.
            for (int i = 1; i < cells; ++i)
                if (std::abs(x - w * i / cells) <= 1) c = Color(1, 1, 1, 0.3f);
            if (std::abs(x - markX) <= 3) c = Color(1.f, 0.85f, 0.2f, 1.f);
            // Four bytes per pixel, row after row: x 2 in row 1 begins at (400 + 2) * 4 = 1608.
            // Channels must lie in 0 to 1, as the cast truncates and does not clamp: 0.85 becomes
            // 216.
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(c.r * 255);
            p[1] = static_cast<uint8_t>(c.g * 255);
            p[2] = static_cast<uint8_t>(c.b * 255);
            p[3] = static_cast<uint8_t>(c.a * 255);
        }
    // Comes after the last write, as the pixels were changed through a bare reference that the
    // texture cannot notice.
    t->MarkChanged();
    return t;
}

// The fill: a top-to-bottom shade of one colour.
std::shared_ptr<Texture> BarFill(const Color& top, const Color& bottom) {
    const int w = 8, h = 64;
    auto t = std::make_shared<Texture>(w, h);
    auto& px = t->pixels();
    for (int y = 0; y < h; ++y) {
        // Row 0 is the top. Dividing by h - 1 brings the last row, 63, to exactly 1, the full
        // bottom colour. The pixels of a row are equal, so 8 columns are enough to stretch; alpha
        // is fixed at 255 whatever the two colours hold.
        const Color c = Lerp(top, bottom, static_cast<float>(y) / (h - 1));
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(c.r * 255);
            p[1] = static_cast<uint8_t>(c.g * 255);
            p[2] = static_cast<uint8_t>(c.b * 255);
            p[3] = 255;
        }
    }
    t->MarkChanged();
    return t;
}

// ------------------------------------------------------------- the HUD

// The HUD's top row holds within kNarrowestWidth: catch bar on the left,
// clock in the middle, coins and pause on the right. The big texts sit in
// the upper third, clear of the player's name label over the screen centre.
constexpr float kCatchBarWidth = 400.f;
constexpr float kBigTextHeight = 0.76f;  // of the screen's height, from the bottom

// ---- result panels ----

// The result screen sits below the HUD's top row (which ends 170 below the
// screen's top: the clock and its bar) and keeps clear of the balance badge
// on the right, at every width from 4:3 up, all in canvas units:
//   top row          0 .. 170 from the top
//   title ribbon   180 .. 330   (centred on the panel's top edge)
//   balance badge  140 .. 224, right of the ribbon, above the panel
//   panel          255 .. 1055
//   rows           365 .. 833   (five at most)
//   main button    860 .. 980
constexpr float kResultPanelWidth = 1040.f;
constexpr float kResultPanelHeight = 800.f;
constexpr float kResultRowWidth = 900.f;
constexpr float kPanelY = -115.f;          // the result panels' centre below the screen's
constexpr float kResultContentHeight = 580.f;  // centred on the panel: the rows start at its top
constexpr float kResultButtonY = -265.f;   // the main button's centre, from the panel's
constexpr float kOfferY = -200.f;          // the bonus-level offer button's, from the screen's centre

// A result row: a light pill, a coin at the reading start, one line of text
// (its number is part of the words, so each language orders it its own way).
GameObject* ResultRow(Engine& e, const std::string& name, GameObject* content, const char* icon, LanguageType lang,
                      bool total) {
    constexpr float kHeight = 84.f;
    GameObject* row = UiBox(e, name, content, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(kResultRowWidth, kHeight), Vec2(0));
    UiPanel(row, total ? HexColor(0xffc83d, 0.9f) : Color(0.13f, 0.16f, 0.27f, 0.09f), kHeight * 0.5f)->raycastTarget = false;
    // Arabic reads from the right, so the icon's anchor, the sign of both offsets and the text
    // alignment flip together. Left to right, the icon covers 22.6 to 81.4, and the caption, 900 -
    // 2 * (84 + 16) = 700 wide and shifted by 30, covers 130 to 830.
    const bool rtl = lang == LanguageType::Arabic;
    GameObject* ic = UiBox(e, "Icon", row, Vec2(rtl ? 1.f : 0.f, 0.5f), Vec2(0.5f), Vec2(kHeight * 0.7f), Vec2((rtl ? -1 : 1) * 52.f, 0));
    auto* img = ic->AddComponent<Image>();
    img->icon = icon;
    img->raycastTarget = false;
    GameObject* cap = UiBox(e, "Caption", row, Vec2(0.5f), Vec2(0.5f), Vec2(kResultRowWidth - 2 * (kHeight + 16), kHeight),
                            Vec2((rtl ? -1 : 1) * 30.f, 0));
    Text* t = UiLabel(e, cap, "", total ? 52 : 44, total ? HexColor(0x5a3a00) : Color(0.17f, 0.19f, 0.31f, 1), FontFor(lang));
    t->alignment = rtl ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
    t->bestFit = true;
    t->bestFitMinSize = 26;
    t->wrap = false;
    return row;
}

// Two handles into one panel, owning neither object: panel is what gets scaled into view, content
// is the box the rows are built into.
struct ResultPanel {
    GameObject* panel = nullptr;
    GameObject* content = nullptr;
};

ResultPanel MakeResultPanel(Engine& e, GameObject* root, const char* name, std::string_view title, const Color& titleColor,
                            LanguageType lang) {
    ResultPanel r;
    r.panel = UiBox(e, name, root, Vec2(0.5f), Vec2(0.5f), Vec2(kResultPanelWidth, kResultPanelHeight), Vec2(0, kPanelY));
    Panel(r.panel);
    GameObject* ribbon = UiBox(e, "Title", r.panel, Vec2(0.5f, 1), Vec2(0.5f, 0.5f), Vec2(720, 150), Vec2(0, 0));
    UiPanel(ribbon, titleColor, 56, true)->raycastTarget = false;
    Text* t = Caption(e, ribbon, title, 96, lang);
    t->bestFit = true;
    t->bestFitMinSize = 50;
    // Centred, so that putting it back at its origin keeps it in place.
    r.content = UiBox(e, std::string(name) + "Content", r.panel, Vec2(0.5f), Vec2(0.5f), Vec2(kResultRowWidth, kResultContentHeight), Vec2(0));
    r.content->AddComponent<RowStack>();
    r.panel->transform().SetLocalScale(Vec3(0));
    return r;
}

// The offers share the bottom row with the collect or decline button, the
// offer first in reading order; the back button takes the row's middle.
constexpr float kPairButtonX = 250.f;
const Vec2 kPairButtonSize(460, 120);

// An advert button: the kit's advert look, a spinner shown while no advert
// is ready, and the pieces GameUIState greys.
GameUIState::AdvertButton OfferButton(Engine& e, const std::string& name, GameObject* parent, Vec2 pos, TextId caption,
                                      LanguageType lang, std::function<void()> onClick, GameObject** made,
                                      Vec2 size = kPairButtonSize) {
    GameObject* b = TextButton(e, name, parent, pos, ButtonKind::Advert, TextTable::Of(e).Get(caption, lang), lang,
                               std::move(onClick), size);
    Image* film = nullptr;
    std::vector<Image*> images;
    b->GetComponentsInChildren<Image>(images);
    for (Image* img : images)
        if (img->icon == "film") film = img;
    GameObject* wait = UiBox(e, "WaitImg", b, Vec2(1, 0.5f), Vec2(0.5f), Vec2(56, 56), Vec2(-44, 0));
    auto* spinner = wait->AddComponent<Image>();
    spinner->icon = "arrow_right";
    spinner->raycastTarget = false;
    wait->SetActive(false);
    *made = b;
    Text* t = b->GetComponentInChildren<Text>();
    return {b->GetComponent<Button>()->ref<Button>(), film ? film->ref<Image>() : Ref<Image>(), wait->ref(),
            t ? t->ref<Text>() : Ref<Text>()};
}

// The get-back panel: the question, the coins-back advert and the refusal.
void BuildGetBackPanel(Engine& e, GameObject* root, GameScene& gs, GameUIState& ui, LanguageType lang) {
    const TextTable& texts = TextTable::Of(e);
    GameObject* panel = UiBox(e, "GetBackPanel", root, Vec2(0.5f), Vec2(0.5f), Vec2(1040, 620), Vec2(0, kPanelY));
    Panel(panel);
    GameObject* question = UiBox(e, "Question", panel, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(900, 240), Vec2(0, -50));
    Text* q = UiLabel(e, question, std::string(texts.Get(TextId::GetBackQuestion, lang)), 50, Color(0.17f, 0.19f, 0.31f, 1),
                      FontFor(lang));
    q->bestFit = true;
    q->bestFitMinSize = 30;
    GameObject* watch = nullptr;
    ui.getBackBtn = OfferButton(e, "GetBackButton", panel, Vec2(0, -70), TextId::GetCoinsBack, lang,
                                [&gs] { gs.GetBackButtonOnclick(); }, &watch, Vec2(640, 130));
    gs.getBackButton = watch->ref();
    GameObject* close = TextButton(e, "GetBackCloseBtn", panel, Vec2(0, -220), ButtonKind::Back,
                                   texts.Get(TextId::NoThanks, lang), lang, [&gs] { gs.GetBackCloseBtnOnclick(); },
                                   Vec2(460, 104));
    gs.getBackCloseBtn = close->ref();
    panel->transform().SetLocalScale(Vec3(0));
    gs.getBackPanel = panel->ref();
}

void BuildResultPanels(Engine& e, GameObject* root, GameScene& gs, LanguageType lang) {
    const TextTable& texts = TextTable::Of(e);
    auto say = [&](TextId id) { return texts.Get(id, lang); };
    const Color winColor = HexColor(0xffb300);
    const Color loseColor = HexColor(0x8e9bb0);
    const Vec2 mainButton(0, kResultButtonY);
    const float first = lang == LanguageType::Arabic ? kPairButtonX : -kPairButtonX;
    const Vec2 offerButton(first, mainButton.y), pairedButton(-first, mainButton.y);
    GameUIState& ui = *root->AddComponent<GameUIState>();
    GameObject* made = nullptr;

    // Win.
    ResultPanel win = MakeResultPanel(e, root, "WinPanel", say(TextId::WinTitle), winColor, lang);
    gs.winPanel = win.panel->ref();
    gs.winResultContent = win.content->ref();
    gs.winGetMoneyUI = ResultRow(e, "WinGetMoney", win.content, "coin", lang, true)->ref();
    gs.winBonusMoneyUI = ResultRow(e, "WinBonusMoney", win.content, "star", lang, false)->ref();
    gs.winPickRewardUI = ResultRow(e, "WinPickReward", win.content, "coin", lang, false)->ref();
    gs.winCatchRewardUI = ResultRow(e, "WinCatchReward", win.content, "lock", lang, false)->ref();
    gs.winOverfulfillRewardUI = ResultRow(e, "WinOverfulfillReward", win.content, "star", lang, false)->ref();
    gs.winRescueRewardUI = ResultRow(e, "WinRescueReward", win.content, "check", lang, false)->ref();
    gs.winAllSafeRewardUI = ResultRow(e, "WinAllSafeReward", win.content, "star", lang, false)->ref();
    ui.winBonusBtn = OfferButton(e, "WinBonusBtn", win.panel, offerButton, TextId::DoubleBonus, lang,
                                 [&gs] { gs.WinBonusBtnOnclick(); }, &made);
    gs.winBonusBtn = made->ref();
    GameObject* winSingle = TextButton(e, "WinSingleBtn", win.panel, pairedButton, ButtonKind::Primary, say(TextId::NoThanks),
                                       lang, [&gs] { gs.WinSingleBtnOnclick(); }, kPairButtonSize);
    winSingle->transform().SetLocalScale(Vec3(0));
    gs.winSingleBtn = winSingle->ref();
    GameObject* winBack = TextButton(e, "WinBackBtn", win.panel, mainButton, ButtonKind::Back, say(TextId::ResultBack), lang,
                                     [&gs] { gs.BackBtnOnclick(); });
    winBack->SetActive(false);
    gs.winBackBtn = winBack->ref();

    // Lose.
    ResultPanel lose = MakeResultPanel(e, root, "LosePanel", say(TextId::LoseTitle), loseColor, lang);
    gs.losePanel = lose.panel->ref();
    gs.loseResultContent = lose.content->ref();
    GameObject* loseTotal = ResultRow(e, "LoseGetMoney", lose.content, "close", lang, true);
    // A seeker's loss keeps this; a hider's loss writes its own.
    loseTotal->GetComponentInChildren<Text>()->SetText(std::string(say(TextId::ResultGoalMissed)));
    gs.loseGetMoneyUI = loseTotal->ref();
    gs.losePickRewardUI = ResultRow(e, "LosePickReward", lose.content, "coin", lang, false)->ref();
    gs.loseCatchRewardUI = ResultRow(e, "LoseCatchReward", lose.content, "lock", lang, false)->ref();
    gs.loseRescueRewardUI = ResultRow(e, "LoseRescueReward", lose.content, "check", lang, false)->ref();
    ui.loseExtraTimeBtn = OfferButton(e, "LoseExtraTimeBtn", lose.panel, offerButton, TextId::ExtraTimeOffer, lang,
                                      [&gs] { gs.ExtraTimeBtnOnClick(); }, &made);
    made->SetActive(false);
    gs.loseExtraTimeBtn = made->ref();
    GameObject* noExtra = TextButton(e, "LoseNoExtraTimeBtn", lose.panel, pairedButton, ButtonKind::Back,
                                     say(TextId::NoThanks), lang, [&gs] { gs.NoExtraBtnOnclick(); }, kPairButtonSize);
    noExtra->transform().SetLocalScale(Vec3(0));
    gs.loseNoExtraTimeBtn = noExtra->ref();
    GameObject* loseBack = TextButton(e, "LoseBackBtn", lose.panel, mainButton, ButtonKind::Back, say(TextId::ResultBack),
                                      lang, [&gs] { gs.BackBtnOnclick(); });
    loseBack->SetActive(false);
    gs.loseBackBtn = loseBack->ref();
    // Coins back: a round coin badge at the panel's far side, between the
    // rows and the bottom row of buttons, clear of the ribbon and the HUD;
    // pulsing (GameScene starts the pulse), it opens the get-back panel.
    const float side = lang == LanguageType::Arabic ? -1.f : 1.f;
    GameObject* tip = UiBox(e, "GetBackTipButton", lose.panel, Vec2(0.5f), Vec2(0.5f), Vec2(130, 130),
                            Vec2(side * (kResultPanelWidth * 0.5f - 100.f), -85.f));
    Image* disc = UiPanel(tip, HexColor(0xff8f00), 65, true);
    disc->gradient = true;
    disc->gradientColor = HexColor(0xef6c00);
    GameObject* tipCoin = UiBox(e, "Coin", tip, Vec2(0.5f), Vec2(0.5f), Vec2(72, 72), Vec2(0, 10));
    auto* tipCoinImg = tipCoin->AddComponent<Image>();
    tipCoinImg->icon = "coin";
    tipCoinImg->raycastTarget = false;
    GameObject* tipFilm = UiBox(e, "Film", tip, Vec2(0.5f), Vec2(0.5f), Vec2(42, 42), Vec2(0, -38));
    auto* tipFilmImg = tipFilm->AddComponent<Image>();
    tipFilmImg->icon = "film";
    tipFilmImg->raycastTarget = false;
    tip->AddComponent<Button>()->onClick.AddListener([&gs] { gs.GetBackTipButtonOnclick(); });
    gs.getBackTipButton = tip->ref();

    // The bonus level's reward.
    ResultPanel reward = MakeResultPanel(e, root, "RewardPanel", say(TextId::WinTitle), winColor, lang);
    gs.rewardPanel = reward.panel->ref();
    gs.rewardContent = reward.content->ref();
    gs.rewardGetMoneyUI = ResultRow(e, "RewardGetMoney", reward.content, "coin", lang, true)->ref();
    gs.rewardBonusMoneyUI = ResultRow(e, "RewardBonusMoney", reward.content, "star", lang, false)->ref();
    gs.rewardPickMoneyUI = ResultRow(e, "RewardPickMoney", reward.content, "coin", lang, false)->ref();
    ui.rewardBonusBtn = OfferButton(e, "RewardBonusBtn", reward.panel, offerButton, TextId::DoubleBonus, lang,
                                    [&gs] { gs.RewardBonusBtnOnclick(); }, &made);
    gs.rewardBonusBtn = made->ref();
    GameObject* rewardSingle = TextButton(e, "RewardSingleBtn", reward.panel, pairedButton, ButtonKind::Primary,
                                          say(TextId::NoThanks), lang, [&gs] { gs.RewardSingleBtnOnclick(); },
                                          kPairButtonSize);
    rewardSingle->transform().SetLocalScale(Vec3(0));
    gs.rewardSingleBtn = rewardSingle->ref();
    GameObject* rewardBack = TextButton(e, "RewardBackBtn", reward.panel, mainButton, ButtonKind::Back,
                                        say(TextId::ResultBack), lang, [&gs] { gs.BackBtnOnclick(); });
    rewardBack->SetActive(false);
    gs.rewardBackBtn = rewardBack->ref();

    // The bonus-level offer over everything: a dimmed screen, the portal and
    // the button that enters it.
    GameObject* dim = UiBox(e, "GetBackBG", root, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(0));
    RectOf(*dim).Stretch();
    UiPanel(dim, Color(0, 0, 0, 0), 0);
    dim->SetActive(false);
    gs.getBackBG = dim->ref();
    BuildGetBackPanel(e, root, gs, ui, lang);  // over the dim it fades in
    GameObject* hole = UiBox(e, "CoinWormHole", root, Vec2(0.5f), Vec2(0.5f), Vec2(420, 420), Vec2(0, 150));
    Image* ring = UiPanel(hole, HexColor(0x7e57c2), 210, true);
    ring->gradient = true;
    ring->gradientColor = HexColor(0x311b92);
    ring->raycastTarget = false;
    GameObject* core = UiBox(e, "Core", hole, Vec2(0.5f), Vec2(0.5f), Vec2(250, 250), Vec2(0));
    UiPanel(core, HexColor(0xffe082), 125)->raycastTarget = false;
    GameObject* coin = UiBox(e, "Coin", core, Vec2(0.5f), Vec2(0.5f), Vec2(180, 180), Vec2(0));
    auto* coinImg = coin->AddComponent<Image>();
    coinImg->icon = "coin";
    coinImg->raycastTarget = false;
    hole->transform().SetLocalScale(Vec3(0));
    hole->SetActive(false);
    gs.CoinWormHole = hole->ref();
    GameObject* offer = TextButton(e, "CoinWormHoleButton", root, Vec2(0, kOfferY), ButtonKind::Primary,
                                   say(TextId::StreakOffer), lang, [&gs] { gs.CoinWormHoleButtonOnclick(); }, Vec2(1300, 150));
    // Declining leaves for the menu as the back button would (the streak has
    // started again already); it sits right over the dimmed back button.
    TextButton(e, "CoinWormHoleDecline", offer, Vec2(0, kPanelY + mainButton.y - kOfferY), ButtonKind::Back,
               say(TextId::NoThanks), lang, [&gs] { gs.CoinWormHoleDeclineOnclick(); });
    offer->transform().SetLocalScale(Vec3(0));
    offer->SetActive(false);
    gs.CoinWormHoleButton = offer->ref();
}

void BuildHud(Engine& e, LanguageType lang) {
    const TextTable& texts = TextTable::Of(e);
    auto say = [&](TextId id) { return texts.Get(id, lang); };
    GameObject* root = &CreateCanvas(e, profile::kGameCanvas)->gameObject();
    GameScene& gs = *root->AddComponent<GameScene>();
    const int hiders = kHiderSpawnCount;

    // Catch bar, top left.
    GameObject* bar = UiBox(e, "CatchBar", root, Vec2(0, 1), Vec2(0, 1), Vec2(kCatchBarWidth, 64), Vec2(140, -48));
    Image* fillImg = nullptr;
    Image* backImg = nullptr;
    Slider* catchSlider = UiSlider(e, bar, Color::White(), Color::White(), 30, &fillImg, &backImg);
    catchSlider->interactable = false;
    catchSlider->wholeNumbers = true;
    catchSlider->SetMaxValue(static_cast<float>(hiders));
    catchSlider->SetValue(0);
    backImg->texture = CatchBarBack(gs.catchGoal, hiders);
    fillImg->texture = BarFill(HexColor(0xff7a59), HexColor(0xd8432c));
    GameObject* cageIcon = UiBox(e, "CatchIcon", root, Vec2(0, 1), Vec2(0, 1), Vec2(84, 84), Vec2(40, -38));
    UiPanel(cageIcon, HexColor(0x7d8fa6), 42, true)->raycastTarget = false;
    GameObject* lockIcon = UiBox(e, "Icon", cageIcon, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(56, 56), Vec2(0));
    auto* li = lockIcon->AddComponent<Image>();
    li->icon = "lock";
    li->raycastTarget = false;
    gs.catchSlider = Ref<Slider>(catchSlider);
    gs.catchBackground = backImg->gameObject().ref();
    gs.catchFill = fillImg->gameObject().ref();
    // The count against the goal in digits, just past the goal mark.
    GameObject* numbers = UiBox(e, "CatchNumText", bar, Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(120, 64), Vec2(10, 0));
    Text* nt = UiLabel(e, numbers, "0 / 4", 40, Color::White(), TextLanguage::English, true);
    nt->alignment = TextAnchor::MiddleLeft;
    nt->wrap = false;
    gs.catchNumbers = numbers->ref();
    gs.catchBackgroundImg1 = CatchBarBack(gs.catchGoal - 1, hiders);
    gs.catchFillImg1 = BarFill(HexColor(0xffd54f), HexColor(0xf0a500));

    // The clock, top centre: the text over a bar narrower than the gap
    // between the catch bar and the coins on a 4:3 screen.
    GameObject* clockObj = UiBox(e, profile::kGameCountdown, root, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(340, 150), Vec2(0, -20));
    GameCountdown* clock = clockObj->AddComponent<GameCountdown>();
    GameObject* clockText = UiBox(e, "CountdownText", clockObj, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(300, 90), Vec2(0, 0));
    Text* ct = UiLabel(e, clockText, "01:00", 76, Color::White(), TextLanguage::English, true);
    ct->wrap = false;
    GameObject* timeBar = UiBox(e, "CountdownSlider", clockObj, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(340, 28), Vec2(0, -100));
    Image* timeFill = nullptr;
    Slider* ts = UiSlider(e, timeBar, Color(0.1f, 0.12f, 0.2f, 0.7f), HexColor(0x5ad16b), 14, &timeFill);
    ts->interactable = false;
    clock->countdownText = Ref<Text>(ct);
    clock->countdownSlider = timeBar->ref();
    clock->countdownSliderFill = timeFill->gameObject().ref();

    // Coins earned this match, top right beside the pause button.
    GameObject* getMoney = UiBox(e, "GetMoney", root, Vec2(1, 1), Vec2(1, 1), Vec2(250, 84), Vec2(-150, -38));
    IconNumber(e, getMoney, "coin", HexColor(0xffe082));
    gs.getMoney = getMoney->ref();

    // Pause, top right corner.
    GameObject* pause = UiBox(e, profile::kPauseButton, root, Vec2(1, 1), Vec2(1, 1), Vec2(100, 100), Vec2(-30, -30));
    UiPanel(pause, HexColor(0x9fa8b8), 30, true);
    GameObject* pauseIcon = UiBox(e, "Icon", pause, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(64, 64), Vec2(0));
    auto* pi = pauseIcon->AddComponent<Image>();
    pi->icon = "pause";
    pi->raycastTarget = false;
    pause->AddComponent<Button>()->onClick.AddListener([&gs] { gs.PauseBtnOnclick(); });
    gs.pauseButton = pause->ref();

    // Tips, hidden until a prop asks for them.
    auto tip = [&](const char* name) {
        GameObject* t = UiBox(e, name, root, Vec2(0.5f, 0.7f), Vec2(0.5f, 0.5f), Vec2(1300, 100), Vec2(0));
        UiPanel(t, Color(0.1f, 0.1f, 0.2f, 0.7f), 50)->raycastTarget = false;
        Text* label = UiLabel(e, t, "", 52, HexColor(0xfff176), FontFor(lang), true);
        label->bestFit = true;
        label->bestFitMinSize = 30;
        t->SetActive(false);
        return t;
    };
    gs.rescueTimeTip = tip("RescueTimeTip")->ref();
    gs.catchGoalTip = tip("CatchGoalTip")->ref();
    BuildBuffBar(e, root, lang);

    // The movement hint (the player's actor shows it when it may move).
    GameObject* move = UiBox(e, profile::kMoveTip, root, Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(1100, 90), Vec2(0, 70));
    Caption(e, move, say(TextId::MoveTip), 50, lang);

    // The big start countdown.
    GameObject* start =
        UiBox(e, "CatchCountdownText", root, Vec2(0.5f, kBigTextHeight), Vec2(0.5f, 0.5f), Vec2(kNarrowestWidth - 80, 180), Vec2(0));
    Text* st = Caption(e, start, "", 110, lang);
    st->outlineWidth = 6.f;
    st->bestFit = true;
    st->bestFitMinSize = 60;
    clock->catchCountdownText = Ref<Text>(st);

    // The actors' name labels keep clear of all of the above.
    auto* clearance = root->AddComponent<HudClearance>();
    for (const char* piece : {"CatchIcon", "CatchBar", profile::kGameCountdown, "GetMoney", profile::kPauseButton,
                              "BuffSlider", "RescueTimeTip", "CatchGoalTip", profile::kMoveTip, "CatchCountdownText"})
        if (Transform* t = root->transform().Find(piece)) clearance->hudPieces.push_back(t->gameObject().ref());

    // Dimming backdrop, then what shows over it.
    GameObject* bg = UiBox(e, "ResultBG", root, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(0), Vec2(0));
    RectOf(*bg).Stretch();
    UiPanel(bg, Color(0, 0, 0, 0), 0);
    bg->SetActive(false);
    gs.resultBG = bg->ref();

    GameObject* panel = UiBox(e, "PausePanel", root, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(760, 600), Vec2(0));
    Panel(panel);
    GameObject* title = UiBox(e, "Title", panel, Vec2(0.5f, 1), Vec2(0.5f, 1), Vec2(700, 120), Vec2(0, -30));
    UiLabel(e, title, std::string(say(TextId::PauseTitle)), 72, HexColor(0x2b3050), FontFor(lang));
    TextButton(e, "ContinueButton", panel, Vec2(0, 10), ButtonKind::Primary, say(TextId::PauseContinue), lang,
               [&gs] { gs.ContinutBtnOnclick(); });
    TextButton(e, "BackButton", panel, Vec2(0, -160), ButtonKind::Back, say(TextId::PauseBack), lang,
               [&gs] { gs.BackBtnOnclick(); });
    panel->transform().SetLocalScale(Vec3(0));
    gs.pausePanel = panel->ref();

    BuildResultPanels(e, root, gs, lang);

    // The balance badge, over the dimmed screen: transparent until the pause
    // panel or a result shows it. Under the pause button, in the corner the
    // result's ribbon leaves free on a 4:3 screen.
    GameObject* badge = UiBox(e, "MoneySum", root, Vec2(1, 1), Vec2(1, 1), Vec2(300, 84), Vec2(-30, -140));
    Image* badgeImg = UiPanel(badge, HexColor(0xffc83d), 42, true);
    badgeImg->color.a = 0.f;
    badgeImg->raycastTarget = false;
    Text* badgeText = UiLabel(e, badge, "0", 50, HexColor(0x5a3a00), TextLanguage::English);
    badgeText->color.a = 0.f;
    gs.moneySum = badge->ref();
    gs.moneySumText = Ref<Text>(badgeText);
    AddSaveNotice(e, root);
}

}  // namespace

void BuildLevelScene(Engine& e, const LevelData& level) {
    const LanguageType lang = BuildLanguage(e);
    e.BeginBuild();

    // Survivors first, so everything built after them can count on them.
    e.CreateObject("Localization")->AddComponent<Localization>();
    e.CreateObject("GetNumManager")->AddComponent<GetNumManager>();

    GameObject* sun = e.CreateObject("Directional Light");
    sun->transform().SetEulerAngles(Vec3(52, -35, 0));
    sun->AddComponent<Light>()->intensity = 1.05f;

    // Geometry.
    SolidBox(e, "Floor", level.floor);
    for (size_t i = 0; i < level.walls.size(); ++i) SolidBox(e, "Wall" + std::to_string(i), level.walls[i]);
    for (size_t i = 0; i < level.obstacles.size(); ++i) SolidBox(e, "Obstacle" + std::to_string(i), level.obstacles[i]);
    // Decorations and devices, each through its kind's builder.
    for (size_t i = 0; i < level.decorations.size(); ++i)
        FindPieceKind(level.decorations[i].kind)->build(e, level.decorations[i], static_cast<int>(i));
    std::map<std::string, int> devicesOfKind;
    for (const LevelDevice& device : level.devices)
        FindPieceKind(device.kind)->build(e, device.data, devicesOfKind[device.kind]++);

    // Points.
    const Vec3 up(0, kActorCentre, 0);
    GameObject* seekerPoint = Point(e, "SeekerPosition", level.seekerSpawn.position + up, level.seekerSpawn.yaw);
    std::vector<Ref<GameObject>> hiderPoints;
    for (size_t i = 0; i < level.hiderSpawns.size(); ++i)
        hiderPoints.push_back(
            Point(e, "HiderPosition" + std::to_string(i), level.hiderSpawns[i].position + up, level.hiderSpawns[i].yaw)->ref());
    for (size_t i = 0; i < level.areaPoints.size(); ++i)
        Point(e, "AreaPoint" + std::to_string(i), level.areaPoints[i])->SetTag(profile::kTagAreaPoint);
    // Prop spawn points, and the level's prop tables on the camera below.
    for (size_t i = 0; i < level.propPoints.size(); ++i)
        Point(e, "PropPoint" + std::to_string(i), level.propPoints[i])->AddComponent<CreateProps>();
    for (const Vec3& c : level.coins) BuildCoin(e, c);

    // Match objects before the actors: the player's actor looks them up by
    // name when it wakes.
    BuildHud(e, lang);
    e.CreateObject(profile::kMoneyManage)->AddComponent<MoneyManage>();
    e.CreateObject("PoolManage")->AddComponent<PoolManage>();
    e.CreateObject(profile::kEscapePointManage)->AddComponent<EscapePointManage>();

    // The player, at the seeker's spawn until role assignment moves it.
    GameObject* player = BuildPlayer(e, seekerPoint->transform().position());
    if (auto* clearance = e.Find(profile::kGameCanvas)->GetComponent<HudClearance>())
        if (auto* pc = player->GetComponent<PlayerControler>()) clearance->steadyLabel = pc->playerName;

    // Camera.
    GameObject* cam = e.CreateObject(profile::kMainCamera);
    cam->SetTag("MainCamera");
    cam->transform().SetPosition(player->transform().position() + kCameraOffset);
    cam->transform().SetEulerAngles(level.cameraRotation);
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = level.cameraFieldOfView;
    camera->backgroundColor = level.theme.sky;
    cam->AddComponent<PropManage>();
    auto* follow = cam->AddComponent<CameraFollow>();
    follow->playerTransform = player->ref();

    if (!level.bonus) {
        auto* identity = e.CreateObject("IdentityManage")->AddComponent<IdentityManage>();
        identity->seekerPositions = seekerPoint->ref();
        identity->hiderPositions = hiderPoints;
        identity->player = player->ref();
    }

    NavMeshSettings nav;
    BuildNavMesh(e, level.name, nav);
    e.EndBuild();
}

void RegisterLevelScenes(Engine& engine) {
    namespace fs = std::filesystem;
    // A missing or unreadable folder sets ec instead of throwing; the loop is then skipped and no
    // level is registered.
    std::error_code ec;
    const fs::path dir(LevelsDirectory());
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        const std::string stem = p.stem().string();
        // rfind with position 0 tests for a prefix: Level3.json passes, while MyLevel3.json and
        // Level3.json.bak do not. Case counts, and the stem becomes the scene's name.
        if (p.extension() == ".json" && stem.rfind("Level", 0) == 0) names.push_back(stem);
    }
    // A directory is listed in no particular order, so sorting makes registration the same on each
    // run. It compares characters, so Level10 comes before Level2.
    std::sort(names.begin(), names.end());
    // Each loader holds its own copy of the name, as this list is gone when a scene is loaded. The
    // file is opened at that moment and not here, so a faulty one shows up at loading, not at
    // start.
    for (const std::string& name : names) {
        // Reading and checking the file touches no engine state, so an
        // asynchronous load does it on a worker thread.
        engine.RegisterScene<LevelData>(
            name, [name] { return LoadLevelFile(LevelFilePath(name)); },
            [](Engine& e, const LevelData& level) { BuildLevelScene(e, level); });
    }
}

}  // namespace vt::content
