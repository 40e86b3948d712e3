#include "app/simulate.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "app/app.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/ui/ui.h"
#include "game/ai/HiderAI.h"
#include "game/ads/AdsManager.h"
#include "game/match/GameCountdown.h"
#include "game/match/GameScene.h"
#include "game/bot/PlayerBot.h"
#include "game/player/PlayerControler.h"
#include "game/props/Door.h"
#include "game/props/PropManage.h"
#include "game/props/TimingDoor.h"
#include "game/props/TransferGate.h"
#include "game/shared/profile.h"

namespace vt::app {

namespace {

// Counts catches and rescues by watching every hider's caught flag change;
// a hider cannot be caught and freed within one frame (a rescue takes
// seconds), so no change is missed.
struct CaughtWatch {
    std::vector<Ref<HiderAI>> hiders;
    std::vector<bool> hiderWas;
    Ref<PlayerControler> player;
    bool playerWas = false;
    int catches = 0, rescues = 0;

    void Track(Engine& e) {
        for (HiderAI* h : e.FindObjectsOfType<HiderAI>()) {
            hiders.push_back(h->ref<HiderAI>());
            hiderWas.push_back(h->isBeCaught);
        }
        if (GameObject* p = e.Find(profile::kPlayer))
            if (auto* pc = p->GetComponent<PlayerControler>()) player = pc->ref<PlayerControler>();
    }
    void Count(bool now, bool& was) {
        if (now && !was) ++catches;
        if (!now && was) ++rescues;
        was = now;
    }
    void Poll() {
        for (size_t i = 0; i < hiders.size(); ++i) {
            bool was = hiderWas[i];
            if (HiderAI* h = hiders[i].get()) Count(h->isBeCaught, was);
            hiderWas[i] = was;
        }
        if (PlayerControler* pc = player.get()) Count(pc->isBeCaught, playerWas);
    }
};

template <class T>
T* FindOn(Engine& e, const char* name) {
    GameObject* o = e.Find(name);
    return o ? o->GetComponent<T>() : nullptr;
}

// The offer a player would take on this result, or nothing: the double
// bonus after a win (or the bonus level's reward), extra time when it could
// turn a seeker's loss (at most two catches short of the goal).
Ref<GameObject> OfferToTake(const GameScene& g, const std::string& outcome) {
    if (outcome == "win") return g.winBonusBtn;
    if (outcome == "reward") return g.rewardBonusBtn;
    if (outcome == "lose" && g.isPlayerSeeker && !g.isExtraUsed && g.catchGoal - g.catchNum <= 2) return g.loseExtraTimeBtn;
    return {};
}

// True when a tap on the button would reach it: shown, interactable, and its
// panel (and the button) scaled in.
bool Pressable(GameObject* b) {
    if (!b || !b->activeInHierarchy() || b->transform().localScale().x < 0.999f) return false;
    if (Transform* panel = b->transform().parent(); panel && panel->localScale().x < 0.999f) return false;
    Button* click = b->GetComponent<Button>();
    return click && click->IsInteractable();
}

// Waits for the panel's button to scale in, presses it as a tap would, and
// stays a moment longer for what the press brings (the bonus-level offer
// comes 1 s after a collect; an advert runs to its close). True when the
// press took extra time: the match goes on.
bool PlayResultScreen(Engine& engine, const Ref<GameScene>& sceneRef, MatchReport& r, bool takeOffers) {
    GameScene* g = sceneRef.get();
    const Ref<GameObject> plain = r.outcome == "win"      ? g->winSingleBtn
                                  : r.outcome == "reward" ? g->rewardSingleBtn
                                                          : g->loseNoExtraTimeBtn;
    Ref<GameObject> button = plain;
    if (takeOffers)
        if (Ref<GameObject> offer = OfferToTake(*g, r.outcome); offer.get()) button = offer;
    const float frame = engine.time().headlessFrameTime;
    double t0 = engine.time().unscaledTime();
    bool pressed = false;
    double pressedAt = 0;
    // The button is up 5 s after the end; give it twice that.
    while (engine.time().unscaledTime() - t0 < 10.0) {
        engine.Frame(frame);
        g = sceneRef.get();
        if (!g) break;
        if (AdsManager::Busy(engine)) {
            // An advert on real time: wait for it without spinning or
            // counting it against the screen.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            t0 += frame;
            pressedAt += frame;
            continue;
        }
        // An offer still waiting for its advert once the plain button is up
        // (a network that fills nothing): a player takes the plain one.
        if (!pressed && !(button == plain) && engine.time().unscaledTime() - t0 > 6.0 && Pressable(plain.get()) &&
            !Pressable(button.get()))
            button = plain;
        GameObject* b = button.get();
        if (!pressed && Pressable(b)) {
            b->GetComponent<Button>()->onClick.Invoke();
            pressed = true;
            pressedAt = engine.time().unscaledTime();
        }
        if (pressed && g->outcome().empty()) return true;  // extra time: play on
        if (pressed && engine.time().unscaledTime() - pressedAt > 1.2) break;
    }
    if (GameScene* done = sceneRef.get()) {
        r.paid = done->paid();
        r.bonusOffered = done->bonusOffered();
        r.offers = done->offersPaid();
    }
    return false;
}

// The effects granted, as JSON members in key order ("speedUp":2,...).
std::string BuffsJson(const std::map<std::string, int>& buffs) {
    std::string out;
    for (const auto& [key, n] : buffs) out += (out.empty() ? "\"" : ",\"") + key + "\":" + std::to_string(n);
    return out;
}

}  // namespace

void AddHeadlessModules(Engine& engine) { AddDeviceModules(engine, /*headless=*/true); }

std::vector<int> AvailableLevels(const Engine& engine) {
    std::vector<int> levels;
    for (int k = 1; k <= profile::kPlayingLevelCount; ++k)
        if (engine.HasScene(profile::LevelSceneName(k))) levels.push_back(k);
    return levels;
}

MatchReport PlayMatch(Engine& engine, const MatchSetup& setup) {
    AddHeadlessModules(engine);
    InstallAdverts(engine, setup.ads, /*headless=*/true);
    MatchReport r;
    r.level = setup.level;
    r.seeker = setup.seeker;
    r.seed = setup.seed;
    r.botAuto = setup.botAuto;

    Prefs::Of(engine).SetString(profile::kPlayerIdentity, setup.seeker ? profile::kSeeker : profile::kHider);
    engine.time().SetTimeScale(1.f);
    engine.random().Seed(setup.seed);
    const double t0 = engine.time().time();
    const uint64_t f0 = engine.time().frameCount();
    using Clock = std::chrono::steady_clock;
    const auto wall0 = Clock::now();
    // Playing the bonus level is taking its offer.
    if (setup.level == 0) Prefs::Of(engine).SetInt(profile::kBonusLevelOffer, 0);
    engine.LoadScene(setup.level == 0 ? std::string(profile::kSceneBonusLevel) : profile::LevelSceneName(setup.level));
    const auto wall1 = Clock::now();

    if (GameObject* p = engine.Find(profile::kPlayer)) {
        auto* bot = p->AddComponent<PlayerBot>();
        bot->mode = setup.botAuto ? PlayerBot::Mode::Auto : PlayerBot::Mode::Idle;
    }
    CaughtWatch watch;
    watch.Track(engine);
    GameScene* scene = FindOn<GameScene>(engine, profile::kGameCanvas);
    Ref<GameScene> sceneRef = scene ? scene->ref<GameScene>() : Ref<GameScene>();

    const float frame = engine.time().headlessFrameTime;
    auto playOut = [&] {
        while (engine.time().time() - t0 < setup.maxSeconds) {
            engine.Frame(frame);
            watch.Poll();
            GameScene* g = sceneRef.get();
            if (!g || !g->outcome().empty()) break;
        }
    };
    playOut();
    // Taking offers, the result screen comes first: extra time sends the
    // match on to its next end (and its figures include the screen's time).
    bool screenDone = false;
    for (int extra = 0; extra < 2 && setup.collect && setup.takeOffers && !screenDone; ++extra) {
        GameScene* g = sceneRef.get();
        if (!g || g->outcome().empty()) break;
        r.outcome = g->outcome();
        if (PlayResultScreen(engine, sceneRef, r, true)) playOut();
        else screenDone = true;
    }
    r.loadWallSeconds = std::chrono::duration<double>(wall1 - wall0).count();
    r.playWallSeconds = std::chrono::duration<double>(Clock::now() - wall1).count();
    r.simSeconds = engine.time().time() - t0;
    r.frames = engine.time().frameCount() - f0;
    for (TransferGate* g : engine.FindObjectsOfType<TransferGate>()) r.teleports += g->teleports;
    for (Door* d : engine.FindObjectsOfType<Door>()) r.doors += d->timesShut;
    for (TimingDoor* d : engine.FindObjectsOfType<TimingDoor>()) r.doors += d->timesShut;
    r.catches = watch.catches;
    r.rescues = watch.rescues;
    if (GameScene* g = sceneRef.get()) {
        r.outcome = g->outcome().empty() ? "unfinished" : g->outcome();
        r.catchNum = g->catchNum;
        r.catchGoal = g->catchGoal;
        r.coins = (r.outcome == "win" || r.outcome == "reward") ? g->getMoneySum : 0;
    } else {
        r.outcome = "unfinished";
    }
    if (PropManage* props = FindOn<PropManage>(engine, profile::kMainCamera)) {
        r.seekerProps = props->seekerPickups;
        r.hiderProps = props->hiderPickups;
        r.buffs = props->granted;
    }
    if (setup.collect && !screenDone && r.outcome != "unfinished") PlayResultScreen(engine, sceneRef, r, setup.takeOffers);
    r.money = Prefs::Of(engine).GetInt(profile::kMoney, 0);
    r.streak = Prefs::Of(engine).GetInt(profile::kWinStreaks, 0);
    return r;
}

std::string ReportJson(const MatchReport& r) {
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "{\"level\":%d,\"role\":\"%s\",\"seed\":%" PRIu64
                  ",\"bot\":\"%s\",\"outcome\":\"%s\",\"catchNum\":%d,\"catchGoal\":%d,\"catches\":%d,"
                  "\"rescues\":%d,\"teleports\":%d,\"doors\":%d,\"coins\":%d,\"props\":{\"seeker\":%d,\"hider\":%d},"
                  "\"buffs\":{%s},\"sim_seconds\":%.3f,\"frames\":%" PRIu64 ",\"paid\":%d,\"money\":%d,\"streak\":%d,"
                  "\"offers\":%d}",
                  r.level, r.seeker ? "seeker" : "hider", r.seed, r.botAuto ? "auto" : "idle", r.outcome.c_str(),
                  r.catchNum, r.catchGoal, r.catches, r.rescues, r.teleports, r.doors, r.coins, r.seekerProps,
                  r.hiderProps, BuffsJson(r.buffs).c_str(), r.simSeconds, r.frames, r.paid, r.money, r.streak, r.offers);
    return buf;
}

int RunSimulate(Engine& engine, const Options& o) {
    const std::vector<int> levels = AvailableLevels(engine);
    if (levels.empty()) {
        std::fprintf(stderr, "vantoro: this build has no playing level to simulate\n");
        return 1;
    }
    const bool bonusLevel = engine.HasScene(profile::kSceneBonusLevel);
    if (o.level && *o.level == 0 && !bonusLevel) {
        std::fprintf(stderr, "vantoro: this build has no bonus level\n");
        return 2;
    }
    if (o.level && *o.level != 0) {
        bool known = false;
        for (int k : levels) known = known || k == *o.level;
        if (!known) {
            std::string list;
            for (int k : levels) list += (list.empty() ? "" : ", ") + std::to_string(k);
            std::fprintf(stderr, "vantoro: level %d is not in this build (levels: %s)\n", *o.level, list.c_str());
            return 2;
        }
    }
    // Each match has its own seed; its role and level are drawn from it, so
    // "--simulate 1 --seed S" with the line's role and level replays it.
    const uint64_t base = o.seed ? *o.seed : static_cast<uint64_t>(engine.random().Range(0, 1 << 30));
    const std::string role = o.role ? *o.role : "random";
    const bool botAuto = !o.bot || *o.bot == "auto";
    const std::string ads = o.ads ? *o.ads : "instant";
    const bool takeOffers = o.offers && *o.offers == "take";
    const auto wall0 = std::chrono::steady_clock::now();
    double sim = 0;
    bool allEnded = true;
    // The balance and the streak go on from match to match as in one run of
    // the game (each match still has an engine of its own).
    std::optional<int> money, streak;
    int played = 0;
    auto play = [&](MatchSetup setup) {
        // A fresh engine per match: nothing a previous match left behind (the
        // fixed-step phase, survivors, pools) can change this one, so a line
        // replays exactly from its seed.
        Engine match;
        PrepareEngine(match, o, o.dataDir ? *o.dataDir : "");
        Prefs::Of(match).Batch([&] {
            if (money) Prefs::Of(match).SetInt(profile::kMoney, *money);
            if (streak) Prefs::Of(match).SetInt(profile::kWinStreaks, *streak);
        });
        const MatchReport r = PlayMatch(match, setup);
        money = r.money;
        streak = r.streak;
        sim += r.simSeconds;
        allEnded = allEnded && r.outcome != "unfinished";
        ++played;
        std::printf("%s\n", ReportJson(r).c_str());
        std::fflush(stdout);
        return r;
    };
    for (int i = 0; i < *o.simulate; ++i) {
        MatchSetup setup;
        setup.seed = base + static_cast<uint64_t>(i);
        Random pick(setup.seed);
        setup.seeker = role == "seeker" || (role == "random" && pick.Range(0, 2) == 0);
        setup.level = o.level ? *o.level : levels[static_cast<size_t>(pick.Range(0, static_cast<int>(levels.size())))];
        setup.botAuto = botAuto;
        setup.ads = ads;
        setup.takeOffers = takeOffers;
        const MatchReport r = play(setup);
        // The bot takes the bonus level when it is offered: an extra match
        // on the same seed, so the next match's line is the same either way.
        if (r.bonusOffered && bonusLevel) {
            setup.level = 0;
            play(setup);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    std::printf("{\"matches\":%d,\"sim_seconds\":%.3f,\"wall_seconds\":%.3f}\n", played, sim, wall);
    return allEnded ? 0 : 1;
}

}  // namespace vt::app
