#pragma once
// Every text a player reads, by id. The ids live here, where game code can
// name them; the words (four languages side by side) are data that the
// content layer installs into each engine's table at start-up, so the game
// never includes content/ and two engines never share a table.
//
// Lookups hand out views of the installed data: no allocation, no copy. A
// text with a number in it carries the mark "{n}" where the number goes
// (Format fills it in).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "game/menu/Localization.h"

namespace vt {

enum class TextId : uint16_t {
    // ---- shown today ----
    GameTitle,            // transition screen and boot title
    PlayerName,           // the name label when no name is stored
    MoveTip,              // movement hint
    StartCatchTip,        // start countdown prefix, seeker (ends with a space)
    StartHideTip,         // start countdown prefix, hider (ends with a space)
    StartPickTip,         // start countdown prefix, bonus level (ends with a space)
    RescueTimeTip,        // rescue-time prop taken
    CatchGoalTip,         // goal-down prop taken
    PauseTitle,
    PauseContinue,
    PauseBack,
    WinTitle,             // win and reward panels' title
    LoseTitle,
    ResultTotal,          // "{n}": coins the match pays

    // ---- result panels ----
    ResultPickUp,         // "{n}": pickups row of the reward panel and a hider's lose panel
    ResultPickUpWin,      // the win panel's pickups row (Chinese without a space before the unit)
    ResultPickUpSeekerLose,  // a seeker's lose panel (no space before the unit in Chinese and English)
    ResultCatch,
    ResultOverfulfill,
    ResultRescueWin,
    ResultRescueLose,
    ResultAllSafe,
    ResultBonus,          // the double-bonus row
    ResultLoseAll,        // a hider's lose panel, total row
    ResultGoalMissed,     // a seeker's lose panel, total row
    NoThanks,             // collect and decline buttons
    ResultBack,           // back buttons of the result panels
    GetBackQuestion,
    StreakOffer,
    DoubleBonus,          // offer button faces
    ExtraTimeOffer,
    GetCoinsBack,

    // ---- buffs ----
    BuffSpeedUp,
    BuffVisionUp,
    BuffPenetrate,
    BuffInvincible,
    BuffCounter,

    // ---- main menu, settings and shop ----
    MenuSettings,
    MenuShop,
    MenuSeek,
    MenuHide,
    MenuRandom,
    MenuMusic,
    MenuSound,
    MenuVibration,
    MenuLanguage,
    MenuOn,
    MenuOff,
    MenuWatch,
    MenuUnlock,
    LanguageName,         // the current language's own name
    MenuRandomBuffOffer,
    MenuNoThanks,
    MenuAddCoinsOffer,
    MenuNotEnoughCoins,
    MenuNamePlaceholder,
    ShopBuy,
    MenuBack,             // the settings and shop close buttons
    ShopWaitTip,          // "{n}": seconds until free coins may be taken again
    ShopInUse,            // beside the tick of the skin in use
    MenuQuitQuestion,     // the back key on the bare menu asks first
    MenuQuitYes,
    MenuQuitNo,

    // ---- advert overlay ----
    AdvertTitle,
    AdvertRewardIn,       // "{n}": seconds left to the reward point
    AdvertRewardEarned,

    // ---- the save notice: why progress is not being saved ----
    SaveInUse,            // another copy of the game holds the save
    SaveReadOnly,         // the save folder cannot be written
    SaveDiskFull,
    SaveFailed,           // any other reason

    Count
};

inline constexpr size_t kTextCount = static_cast<size_t>(TextId::Count);
inline constexpr size_t kLanguageCount = 4;

// One row of the table: an id and its texts in LanguageType order.
struct TextEntry {
    TextId id;
    std::array<const char*, kLanguageCount> text;  // Chinese, English, Arabic, Hindi
};

// The texts of one engine.
class TextTable : public EngineModule {
public:
    // The engine's table, created empty if it has none.
    static TextTable& Of(Engine& engine);

    // Takes the rows (static data that outlives the engine); a later row for
    // the same id replaces the earlier one.
    void Install(std::span<const TextEntry> rows);

    // The text of an id in a language; a language outside the four reads
    // English, a text never installed reads empty.
    std::string_view Get(TextId id, LanguageType language) const;
    // The text with "{n}" replaced by the number in plain decimal.
    std::string Format(TextId id, LanguageType language, long long n) const;

private:
    std::array<std::array<std::string_view, kLanguageCount>, kTextCount> texts_{};
};

}  // namespace vt
