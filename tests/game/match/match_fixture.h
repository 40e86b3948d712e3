/*
 * Builds a playable match in code and steps it frame by frame, so tests can press buttons and read
 * widgets directly. MatchFixture first fills the store with role and language, then registers a
 * builder and loads the scene; the order matters because the scene is built from those settings.
 * The builder, BuildMatchScene, creates the objects, hands them to the controller and the clock,
 * and leaves the result screen to BuildResultPanels. The pointers it returns land in the fixture's
 * m, which each later load of a registered level fills again. Time passes only through Run.
 */
#pragma once
// A small match scene without the content: the match controller on
// "GameCanvas" with the catch bar, tips, pause panel and badge, the clock on
// "GameCountdown" with its widgets, and the coin ledger. The scene is
// registered under a level name so the scene-name rules apply.

#include <memory>
#include <string>

#include "content/texts/text_table.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/match/GameCountdown.h"
#include "game/match/GameScene.h"
#include "game/match/MoneyManage.h"
#include "game/menu/Localization.h"
#include "game/props/PoolManage.h"
#include "game/shared/profile.h"

namespace vt::test {

// Shortcuts to objects owned by the engine. They go stale when the scene is left, so anything
// copied out of here must be fetched again after a scene load.
struct MatchScene {
    GameScene* scene = nullptr;
    GameCountdown* clock = nullptr;
    MoneyManage* money = nullptr;
    Text* clockText = nullptr;
    Text* startText = nullptr;
    Image* timeFill = nullptr;
    Slider* timeBar = nullptr;
    Slider* catchBar = nullptr;
    Image* catchBack = nullptr;
    Image* catchFill = nullptr;
};

inline GameObject* Ui(Engine& e, const char* name, GameObject* parent) { return CreateUiObject(e, name, parent); }

// A row: an object with its text below it.
inline Ref<GameObject> Row(Engine& e, const char* name, GameObject* parent) {
    // The row's name matters: the result tests compare the names of the active rows with the ones
    // they expect.
    GameObject* row = Ui(e, name, parent);
    Ui(e, "Text", row)->AddComponent<Text>();
    return row->ref();
}

// An object that starts at scale 0 (a button or panel that scales in), or
// hidden.
inline Ref<GameObject> Shut(Engine& e, const char* name, GameObject* parent, bool hidden = false) {
    // Scale 0 leaves the object active but invisible, so growing it is enough to show it. With
    // hidden set it is inactive as well and must also be switched on.
    GameObject* o = Ui(e, name, parent);
    o->transform().SetLocalScale(Vec3(0));
    if (hidden) o->SetActive(false);
    return o->ref();
}

// The win, lose and reward panels with their rows and buttons, and the
// bonus-level offer.
inline void BuildResultPanels(Engine& e, GameObject* root, GameScene& gs) {
    GameObject* win = Ui(e, "WinPanel", root);
    win->transform().SetLocalScale(Vec3(0));
    gs.winPanel = win->ref();
    gs.winResultContent = Ui(e, "WinContent", win)->ref();
    GameObject* wc = gs.winResultContent.get();
    gs.winGetMoneyUI = Row(e, "WinGetMoney", wc);
    gs.winBonusMoneyUI = Row(e, "WinBonusMoney", wc);
    gs.winPickRewardUI = Row(e, "WinPickReward", wc);
    gs.winCatchRewardUI = Row(e, "WinCatchReward", wc);
    gs.winOverfulfillRewardUI = Row(e, "WinOverfulfillReward", wc);
    gs.winRescueRewardUI = Row(e, "WinRescueReward", wc);
    gs.winAllSafeRewardUI = Row(e, "WinAllSafeReward", wc);
    gs.winSingleBtn = Shut(e, "WinSingleBtn", win);
    gs.winBackBtn = Shut(e, "WinBackBtn", win, true);
    // Undoes the scale 0 from Shut, so that the back button is at full size as soon as it is made
    // active. The lose and reward panels do the same.
    gs.winBackBtn->transform().SetLocalScale(Vec3(1));

    GameObject* lose = Ui(e, "LosePanel", root);
    lose->transform().SetLocalScale(Vec3(0));
    gs.losePanel = lose->ref();
    gs.loseResultContent = Ui(e, "LoseContent", lose)->ref();
    GameObject* lc = gs.loseResultContent.get();
    gs.loseGetMoneyUI = Row(e, "LoseGetMoney", lc);
    gs.losePickRewardUI = Row(e, "LosePickReward", lc);
    gs.loseCatchRewardUI = Row(e, "LoseCatchReward", lc);
    gs.loseRescueRewardUI = Row(e, "LoseRescueReward", lc);
    gs.loseNoExtraTimeBtn = Shut(e, "LoseNoExtraTimeBtn", lose);
    gs.loseBackBtn = Shut(e, "LoseBackBtn", lose, true);
    gs.loseBackBtn->transform().SetLocalScale(Vec3(1));

    GameObject* reward = Ui(e, "RewardPanel", root);
    reward->transform().SetLocalScale(Vec3(0));
    gs.rewardPanel = reward->ref();
    gs.rewardContent = Ui(e, "RewardContent", reward)->ref();
    GameObject* rc = gs.rewardContent.get();
    gs.rewardGetMoneyUI = Row(e, "RewardGetMoney", rc);
    gs.rewardBonusMoneyUI = Row(e, "RewardBonusMoney", rc);
    gs.rewardPickMoneyUI = Row(e, "RewardPickMoney", rc);
    gs.rewardSingleBtn = Shut(e, "RewardSingleBtn", reward);
    gs.rewardBackBtn = Shut(e, "RewardBackBtn", reward, true);
    gs.rewardBackBtn->transform().SetLocalScale(Vec3(1));

    GameObject* dim = Ui(e, "GetBackBG", root);
    // Starts black and fully transparent, because showing the offer fades it to about half
    // opacity.
    dim->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    dim->SetActive(false);
    gs.getBackBG = dim->ref();
    // The wormhole and its button start both inactive and at scale 0, so the offer has to switch
    // them on and also grow them.
    gs.CoinWormHole = Shut(e, "CoinWormHole", root, true);
    gs.CoinWormHoleButton = Shut(e, "CoinWormHoleButton", root, true);

    // The offers: each a button the advert broker's answer pays for.
    auto offer = [&](const char* name, GameObject* parent, bool hidden) {
        // Unlike the objects from Shut, these keep their normal scale, so only the active flag or
        // the scale of the parent panel hides them.
        GameObject* o = Ui(e, name, parent);
        o->AddComponent<Button>();
        if (hidden) o->SetActive(false);
        return o->ref();
    };
    gs.winBonusBtn = offer("WinBonusBtn", win, false);
    gs.rewardBonusBtn = offer("RewardBonusBtn", reward, false);
    // The only one of these buttons that starts inactive. The others are active from the start but
    // stay out of sight while their panel is at scale 0.
    gs.loseExtraTimeBtn = offer("LoseExtraTimeBtn", lose, true);
    gs.getBackTipButton = offer("GetBackTipButton", lose, false);
    GameObject* getBack = Ui(e, "GetBackPanel", root);
    getBack->transform().SetLocalScale(Vec3(0));
    gs.getBackPanel = getBack->ref();
    gs.getBackButton = offer("GetBackButton", getBack, false);
}

// Builds the scene's objects (call from a scene builder).
inline MatchScene BuildMatchScene(Engine& e) {
    MatchScene m;
    // Everything up to EndBuild counts as one build. GameScene and GameCountdown are added before
    // the objects they refer to exist, so all their references have to be assigned before the
    // build is closed.
    e.BeginBuild();
    e.CreateObject("Localization")->AddComponent<Localization>();
    Canvas* canvas = CreateCanvas(e, profile::kGameCanvas);
    GameObject* root = &canvas->gameObject();
    m.scene = root->AddComponent<GameScene>();

    GameObject* bar = Ui(e, "CatchBar", root);
    GameObject* back = Ui(e, "Background", bar);
    m.catchBack = back->AddComponent<Image>();
    GameObject* fill = Ui(e, "Fill", bar);
    m.catchFill = fill->AddComponent<Image>();
    m.catchBar = bar->AddComponent<Slider>();
    // Six is the number of hiders in a match, so the bar is full when all are caged.
    m.catchBar->SetMaxValue(6);
    m.scene->catchSlider = Ref<Slider>(m.catchBar);
    m.scene->catchBackground = back->ref();
    m.scene->catchFill = fill->ref();
    m.scene->catchBackgroundImg1 = std::make_shared<Texture>(4, 4);
    m.scene->catchFillImg1 = std::make_shared<Texture>(4, 4);

    GameObject* getMoney = Ui(e, "GetMoney", root);
    Ui(e, "Value", getMoney)->AddComponent<Text>();
    m.scene->getMoney = getMoney->ref();
    GameObject* badge = Ui(e, "MoneySum", root);
    // The badge and its text start with alpha 0: they are active but cannot be seen until
    // something raises it.
    badge->AddComponent<Image>()->color.a = 0.f;
    Text* badgeText = Ui(e, "Text", badge)->AddComponent<Text>();
    badgeText->color.a = 0.f;
    m.scene->moneySum = badge->ref();
    m.scene->moneySumText = Ref<Text>(badgeText);
    // Both tips have the same shape, so one loop builds them, and the name decides which field of
    // the controller receives the tip.
    for (const char* name : {"RescueTimeTip", "CatchGoalTip"}) {
        GameObject* tip = Ui(e, name, root);
        Ui(e, "Text", tip)->AddComponent<Text>();
        tip->SetActive(false);
        (std::string(name) == "RescueTimeTip" ? m.scene->rescueTimeTip : m.scene->catchGoalTip) = tip->ref();
    }
    GameObject* bg = Ui(e, "ResultBG", root);
    bg->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    bg->SetActive(false);
    m.scene->resultBG = bg->ref();
    GameObject* panel = Ui(e, "PausePanel", root);
    panel->transform().SetLocalScale(Vec3(0));
    m.scene->pausePanel = panel->ref();
    GameObject* pause = Ui(e, profile::kPauseButton, root);
    m.scene->pauseButton = pause->ref();
    BuildResultPanels(e, root, *m.scene);

    GameObject* clockObj = Ui(e, profile::kGameCountdown, root);
    m.clock = clockObj->AddComponent<GameCountdown>();
    m.clockText = Ui(e, "CountdownText", clockObj)->AddComponent<Text>();
    GameObject* timeBar = Ui(e, "CountdownSlider", clockObj);
    GameObject* timeFill = Ui(e, "Fill", timeBar);
    m.timeFill = timeFill->AddComponent<Image>();
    // A green of its own, neither red nor white, so tests can tell the scene's colour from the
    // warning and from extra time.
    m.timeFill->color = Color(0.3f, 0.8f, 0.4f, 1);
    m.timeBar = timeBar->AddComponent<Slider>();
    m.startText = Ui(e, "CatchCountdownText", root)->AddComponent<Text>();
    // The clock gets its texts as component references but the slider and its fill as objects,
    // while MatchScene keeps the components themselves for the tests.
    m.clock->countdownText = Ref<Text>(m.clockText);
    m.clock->countdownSlider = timeBar->ref();
    m.clock->countdownSliderFill = timeFill->ref();
    m.clock->catchCountdownText = Ref<Text>(m.startText);

    m.money = e.CreateObject(profile::kMoneyManage)->AddComponent<MoneyManage>();
    e.CreateObject("PoolManage")->AddComponent<PoolManage>();
    e.EndBuild();
    return m;
}

// An engine with a match scene loaded under sceneName, in a role and language.
class MatchFixture {
public:
    // storePath: a store file instead of memory.
    explicit MatchFixture(const std::string& sceneName = "Level1", const char* role = profile::kSeeker,
                          const char* language = nullptr, const char* storePath = nullptr) {
        // Has to come before the first Prefs::Of below, so that role, language and everything the
        // scene stores go to this file. Two fixtures given the same path in turn share their coins
        // and streak.
        if (storePath) engine.EmplaceModule<Prefs>(storePath);
        content::InstallTexts(engine);
        Prefs& prefs = Prefs::Of(engine);
        prefs.SetString(profile::kPlayerIdentity, role);
        // Without a language nothing is stored, which leaves the choice to the game's own default.
        if (language) prefs.SetString(profile::kLanguageType, language);
        // And the bonus level the result screen may lead to. Without a
        // "Main", going back opens a playing level instead.
        for (const std::string& name : {sceneName, std::string(profile::kSceneBonusLevel)})
            engine.RegisterScene(name, [this](Engine& e) { m = BuildMatchScene(e); });
        // Runs the builder registered above and so fills m before the constructor returns. The
        // builder keeps a pointer to this fixture and uses it on later loads too, so the fixture
        // must stay at the same address.
        engine.LoadScene(sceneName);
    }
    // Runs frames of 1/60 s until `seconds` of real time have passed.
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that falls just short of a whole
        // number does not lose one. 0.1 s gives 6 frames and 2.1 s gives 126, while anything under
        // 1/120 s gives none.
        const int n = static_cast<int>(seconds * 60.f + 0.5f);
        for (int i = 0; i < n; ++i) engine.Frame(1.f / 60.f);
    }

    Engine engine;
    // Filled again whenever a level registered here is loaded, so read it anew after a scene
    // change instead of keeping a reference to its objects.
    MatchScene m;
};

}  // namespace vt::test
