// The offer buttons of the real menu and level screens follow the broker:
// greyed, locked and spinning while no advert is ready, ready on all four
// at once when one loads, in each of the four languages; and a screen that
// is gone hears nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "content/content.h"
#include "engine/ads/ads.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/AdsManager.h"
#include "game/match/GameUIState.h"
#include "game/menu/Localization.h"
#include "game/menu/MainUIState.h"
#include "game/menu/TextTable.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

using namespace std::chrono_literals;

// Both screens' buttons seen the same way: locked, greyed mark, spinner shown.
struct Look {
    bool interactable;
    bool spinner;
    float markAlpha;
};
Look LookOf(const Ref<Button>& b, const Ref<Image>& mark, const Ref<GameObject>& wait) {
    return {b->interactable, wait->activeSelf(), mark->color.a};
}

class OfferButtons : public ::testing::TestWithParam<const char*> {
protected:
    OfferButtons() {
        engine.EmplaceModule<HeadlessAudio>(engine);
        engine.EmplaceModule<Vibration>(false);
        engine.EmplaceModule<Input>(engine, 1920, 1080);
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        Prefs::Of(engine).SetString(profile::kLanguageType, GetParam());
        Prefs::Of(engine).SetString(profile::kPlayerIdentity, profile::kSeeker);
        content::RegisterContent(engine);
        AdNetworkSettings s;
        s.loadSeconds = 0.01;
        s.fillRate = 0.0;  // the first load fails: nothing ready
        s.closableAfterSeconds = 0.0;
        net = &engine.EmplaceModule<HeadlessAdNetwork>(engine, s, -1.0);
        ads = &AdsManager::Install(engine, AdsMode::local);
        ads->isNotAd = false;
    }
    bool Until(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < end) {
            engine.Frame(1.f / 60.f);
            if (pred()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(1.f / 60.f);
    }
    // An advert arrives, as the network's thread hands it over.
    void LoadedFromTheNetwork() {
        std::shared_ptr<AdsMainThreadQueue> q = ads->queue();
        Engine* e = &engine;
        std::thread([q, e] {
            q->Push([e](std::any) { AdsManager::Instance.Of(*e)->HandleLoaded(); }, {});
        }).join();
        Run(1);
    }
    std::string Say(TextId id) {
        return std::string(TextTable::Of(engine).Get(id, Localization::Parse(GetParam())));
    }

    Engine engine;
    HeadlessAdNetwork* net = nullptr;
    AdsManager* ads = nullptr;
};

TEST_P(OfferButtons, TheResultScreensFourWaitUntilAnAdvertLoads) {
    ASSERT_TRUE(Until([&] { return ads->adMob && ads->adMob->retryPending() && !ads->RewardIsLoaded(); }));
    engine.LoadScene("Level1");
    Run(2);
    GameUIState* ui = GameUIState::instance;
    ASSERT_NE(ui, nullptr);
    for (GameUIState::AdvertButton* b : ui->AdvertButtons()) {
        ASSERT_TRUE(b->button && b->adImg && b->waitImg && b->textImg);
        const Look l = LookOf(b->button, b->adImg, b->waitImg);
        EXPECT_FALSE(l.interactable);
        EXPECT_TRUE(l.spinner);
        EXPECT_FLOAT_EQ(l.markAlpha, 0.5f);
    }
    EXPECT_EQ(ui->winBonusBtn.textImg->text(), Say(TextId::DoubleBonus));
    EXPECT_EQ(ui->rewardBonusBtn.textImg->text(), Say(TextId::DoubleBonus));
    EXPECT_EQ(ui->loseExtraTimeBtn.textImg->text(), Say(TextId::ExtraTimeOffer));
    EXPECT_EQ(ui->getBackBtn.textImg->text(), Say(TextId::GetCoinsBack));
    const float turned = ui->getBackBtn.waitImg->transform().localEulerAngles().z;
    Run(1);
    EXPECT_NE(ui->getBackBtn.waitImg->transform().localEulerAngles().z, turned) << "the spinner turns";

    LoadedFromTheNetwork();
    for (GameUIState::AdvertButton* b : ui->AdvertButtons()) {
        const Look l = LookOf(b->button, b->adImg, b->waitImg);
        EXPECT_TRUE(l.interactable);
        EXPECT_FALSE(l.spinner);
        EXPECT_FLOAT_EQ(l.markAlpha, 1.f);
    }
    // The menu replaces the level: its own four are ready, the level's
    // screen is gone and hears nothing.
    engine.LoadScene(profile::kSceneMain);
    Run(2);
    EXPECT_EQ(GameUIState::instance, nullptr);
    MainUIState* menu = MainUIState::instance;
    ASSERT_NE(menu, nullptr);
    for (MainUIState::AdvertButton* b : {&menu->randomBuffWatchBtn, &menu->addWatchBtn, &menu->noEnoughWatchBtn,
                                         &menu->ADBuyBtn}) {
        ASSERT_TRUE(b->button && b->adImg && b->waitImg);
        EXPECT_TRUE(b->button->interactable);
        EXPECT_FALSE(b->waitImg->activeSelf());
    }
    // An advert asked for and shown: all four lock while it runs.
    net->SetFillRate(1.0);
    ads->adMob->RequestAndLoadRewardedAd();
    ASSERT_TRUE(Until([&] { return ads->adMob->rewardedAd->IsLoaded(); }));
    Run(1);
    ads->ShowRewardedAd(RewardADType::randomBuffStart);
    for (MainUIState::AdvertButton* b : {&menu->randomBuffWatchBtn, &menu->addWatchBtn, &menu->noEnoughWatchBtn,
                                         &menu->ADBuyBtn}) {
        EXPECT_FALSE(b->button->interactable);
        EXPECT_TRUE(b->waitImg->activeSelf());
        EXPECT_FLOAT_EQ(b->adImg->color.a, 0.5f);
    }
    net->RequestClose();
    ASSERT_TRUE(Until([&] { return !ads->isRewardADShowing; }));
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, OfferButtons, ::testing::Values("Chinese", "English", "Arabic", "Hindi"));

}  // namespace
}  // namespace vt
