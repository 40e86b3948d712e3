#pragma once
// The pieces every screen of the game is built from: boxes, panels,
// captions, buttons, icon counters, counting numbers and result rows.
//
// Layout. Sizes and positions are canvas units: pixels of the 1920x1080
// reference. The canvas keeps the reference height, so a screen narrower
// than 16:9 has fewer units across: 1440 at 4:3 (1024x768), 2400 on a tall
// phone (2400x1080). Pin things to the corners and edges they belong to,
// and keep whatever shares a row within kNarrowestWidth.

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/text/text.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/menu/Localization.h"

namespace vt::content {

// Canvas units across the narrowest screen the game supports (4:3).
inline constexpr float kNarrowestWidth = 1440.f;

// The font for a language's texts.
TextLanguage FontFor(LanguageType language);

// A box under parent: anchored at a point of the parent, placed by its pivot.
GameObject* UiBox(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 pos);
// A rounded rectangle on o; shadow adds the soft drop shadow.
Image* UiPanel(GameObject* o, const Color& c, float radius, bool shadow = false);
// A text stretched over its parent.
Text* UiLabel(Engine& e, GameObject* parent, const std::string& s, int size, const Color& c,
              TextLanguage font = TextLanguage::Auto, bool outline = false);
// A slider with a background and a fill on o; returns the slider.
Slider* UiSlider(Engine& e, GameObject* o, const Color& back, const Color& fill, float radius, Image** fillImage = nullptr,
                 Image** backImage = nullptr);

// A light panel: rounded, softly shaded top to bottom, with a shadow.
Image* Panel(GameObject* o);
// A caption in white with a dark outline, readable over the 3D view.
Text* Caption(Engine& e, GameObject* parent, std::string_view s, int size, LanguageType language);

enum class ButtonKind {
    Primary,  // green: go on, collect
    Advert,   // orange with a small film icon: pays after an advert
    Back,     // grey: leave, decline
};
// A button with a caption, centred on pos in its parent. It shrinks a little
// while pressed (the engine's Button draws it so).
GameObject* TextButton(Engine& e, const std::string& name, GameObject* parent, Vec2 pos, ButtonKind kind,
                       std::string_view caption, LanguageType language, std::function<void()> onClick,
                       Vec2 size = Vec2(520, 120));

// An icon with a number beside it on a dark pill (the match's coin counter).
// Returns the number's text.
Text* IconNumber(Engine& e, GameObject* pill, const char* icon, const Color& numberColor);

// A row: icon, caption on the reading side, number at the far end.
struct UiRow {
    GameObject* row = nullptr;
    Text* caption = nullptr;
    Text* number = nullptr;
};
UiRow Row(Engine& e, const std::string& name, GameObject* parent, Vec2 pos, float width, const char* icon,
          std::string_view caption, LanguageType language);

// Counts a text up from `from` to `to` over `seconds` of unscaled time (as
// the result panels do while the game stands still), writing each whole
// number once. The tween dies with the text's object.
Tween CountUp(Engine& e, Text& text, int from, int to, float seconds);

}  // namespace vt::content
