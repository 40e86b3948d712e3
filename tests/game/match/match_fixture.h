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

// Builds the scene's objects (call from a scene builder).
inline MatchScene BuildMatchScene(Engine& e) {
    MatchScene m;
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
    badge->AddComponent<Image>()->color.a = 0.f;
    Text* badgeText = Ui(e, "Text", badge)->AddComponent<Text>();
    badgeText->color.a = 0.f;
    m.scene->moneySum = badge->ref();
    m.scene->moneySumText = Ref<Text>(badgeText);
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
    GameObject* line = Ui(e, "ResultLine", root);
    m.scene->resultLine = Ref<Text>(line->AddComponent<Text>());
    line->SetActive(false);

    GameObject* clockObj = Ui(e, profile::kGameCountdown, root);
    m.clock = clockObj->AddComponent<GameCountdown>();
    m.clockText = Ui(e, "CountdownText", clockObj)->AddComponent<Text>();
    GameObject* timeBar = Ui(e, "CountdownSlider", clockObj);
    GameObject* timeFill = Ui(e, "Fill", timeBar);
    m.timeFill = timeFill->AddComponent<Image>();
    m.timeFill->color = Color(0.3f, 0.8f, 0.4f, 1);
    m.timeBar = timeBar->AddComponent<Slider>();
    m.startText = Ui(e, "CatchCountdownText", root)->AddComponent<Text>();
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
    explicit MatchFixture(const std::string& sceneName = "Level1", const char* role = profile::kSeeker,
                          const char* language = nullptr) {
        content::InstallTexts(engine);
        Prefs& prefs = Prefs::Of(engine);
        prefs.SetString(profile::kPlayerIdentity, role);
        if (language) prefs.SetString(profile::kLanguageType, language);
        engine.RegisterScene(sceneName, [this](Engine& e) { m = BuildMatchScene(e); });
        engine.LoadScene(sceneName);
    }
    // Runs frames of 1/60 s until `seconds` of real time have passed.
    void Run(float seconds) {
        const int n = static_cast<int>(seconds * 60.f + 0.5f);
        for (int i = 0; i < n; ++i) engine.Frame(1.f / 60.f);
    }

    Engine engine;
    MatchScene m;
};

}  // namespace vt::test
