/*
 * Builds the game's interface pieces as trees of UI objects, each adding its images, texts and
 * controls in code. The small helpers place a box or a stretched area and put an image or label on
 * it; panels, buttons, counters and rows are composed from them. Inner sizes are derived from the
 * outer box, so that box must have its size before its contents are made. Builders return the part
 * a screen will change later, and CountUp then animates such a text.
 */
#include "content/ui/kit.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vt::content {

namespace {

constexpr Color kOutline{0.08f, 0.09f, 0.16f, 1.f};

struct ButtonLook {
    Color top;
    float shade;  // bottom colour as a fraction of the top
};

// The white result after the switch covers a value outside the three kinds; its shade of 1 gives
// equal top and bottom colours.
ButtonLook LookOf(ButtonKind kind) {
    switch (kind) {
        case ButtonKind::Primary: return {Color(0.263f, 0.725f, 0.353f, 1.f), 0.8f};
        case ButtonKind::Advert: return {Color(0.98f, 0.62f, 0.13f, 1.f), 0.82f};
        case ButtonKind::Back: return {Color(0.557f, 0.588f, 0.651f, 1.f), 0.82f};
    }
    return {Color::White(), 1.f};
}

// With the anchors at opposite corners, sizeDelta is added to the parent's size: -40 across in a
// 520 wide parent gives 480. The pivot is the centre, so pos shifts the middle of the area.
GameObject* Stretched(Engine& e, const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax,
                      Vec2 sizeDelta, Vec2 pos) {
    GameObject* o = CreateUiObject(e, name, parent);
    RectOf(*o).Set(anchorMin, anchorMax, Vec2(0.5f, 0.5f), sizeDelta, pos);
    return o;
}

// Icons take no raycasts, so a press on one reaches the button under it.
Image* Icon(Engine& e, GameObject* parent, const char* icon, Vec2 anchor, Vec2 size, Vec2 pos) {
    GameObject* o = UiBox(e, "Icon", parent, anchor, Vec2(0.5f, 0.5f), size, pos);
    auto* img = o->AddComponent<Image>();
    img->icon = icon;
    img->raycastTarget = false;
    return img;
}

}  // namespace

TextLanguage FontFor(LanguageType language) {
    switch (language) {
        case LanguageType::Chinese: return TextLanguage::Chinese;
        case LanguageType::Arabic: return TextLanguage::Arabic;
        case LanguageType::Hindi: return TextLanguage::Hindi;
        case LanguageType::English: break;
    }
    return TextLanguage::English;
}

// Both anchors are the same point, so size is the box's own size and does not grow with the
// parent.
GameObject* UiBox(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 pos) {
    GameObject* o = CreateUiObject(e, name, parent);
    RectOf(*o).Set(anchor, anchor, pivot, size, pos);
    return o;
}

// The image's raycastTarget stays at its default; callers switch it off for decoration and leave
// it on for a button's face.
Image* UiPanel(GameObject* o, const Color& c, float radius, bool shadow) {
    auto* img = o->AddComponent<Image>();
    img->color = c;
    img->cornerRadius = radius;
    img->shadow = shadow;
    return img;
}

Text* UiLabel(Engine& e, GameObject* parent, const std::string& s, int size, const Color& c, TextLanguage font,
              bool outline) {
    GameObject* o = CreateUiObject(e, "Text", parent);
    RectOf(*o).Stretch();
    auto* t = o->AddComponent<Text>();
    t->SetText(s);
    t->fontSize = size;
    t->color = c;
    t->language = static_cast<int>(font);
    t->raycastTarget = false;
    t->outline = outline;
    return t;
}

// The fill sits in its own stretched area and is handed to the slider as fillRect, the part that
// shows the value. Either image pointer may be null when the caller has no need to recolour that
// part.
Slider* UiSlider(Engine& e, GameObject* o, const Color& back, const Color& fill, float radius, Image** fillImage,
                 Image** backImage) {
    GameObject* bg = CreateUiObject(e, "Background", o);
    RectOf(*bg).Stretch();
    Image* b = UiPanel(bg, back, radius);
    b->raycastTarget = false;
    GameObject* area = CreateUiObject(e, "FillArea", o);
    RectOf(*area).Stretch();
    GameObject* f = CreateUiObject(e, "Fill", area);
    RectOf(*f).Stretch();
    Image* fi = UiPanel(f, fill, radius);
    fi->raycastTarget = false;
    auto* s = o->AddComponent<Slider>();
    s->fillRect = Ref<RectTransform>(&RectOf(*f));
    if (fillImage) *fillImage = fi;
    if (backImage) *backImage = b;
    return s;
}

// Opaque: the actor's name label and the hint behind a result panel would
// otherwise show through it.
Image* Panel(GameObject* o) {
    Image* img = UiPanel(o, Color(1, 1, 1, 1.f), 44, true);
    img->gradient = true;
    img->gradientColor = Color(0.86f, 0.91f, 1.f, 1.f);
    img->shadowOffset = Vec2(0, -10);
    return img;
}

Text* Caption(Engine& e, GameObject* parent, std::string_view s, int size, LanguageType language) {
    Text* t = UiLabel(e, parent, std::string(s), size, Color::White(), FontFor(language), true);
    t->outlineColor = kOutline;
    // The outline grows with the letters but never falls below 3 units: size 90 gives 5, and sizes
    // up to 54 give 3.
    t->outlineWidth = std::max(3.f, size / 18.f);
    return t;
}

GameObject* TextButton(Engine& e, const std::string& name, GameObject* parent, Vec2 pos, ButtonKind kind,
                       std::string_view caption, LanguageType language, std::function<void()> onClick, Vec2 size) {
    GameObject* b = UiBox(e, name, parent, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), size, pos);
    const ButtonLook look = LookOf(kind);
    Image* img = UiPanel(b, look.top, size.y * 0.3f, true);
    img->gradient = true;
    img->gradientColor = Color(look.top.r * look.shade, look.top.g * look.shade, look.top.b * look.shade, 1);
    // The advert mark sits at the start of the line; the caption takes the rest.
    const bool film = kind == ButtonKind::Advert;
    // At the default 520 by 120 the icon side is 72. The advert caption is then 520 - 72 - 40 =
    // 408 wide with its centre moved 46 right, covering 102 to 510, while the icon covers 24 to
    // 96, so the two do not meet.
    const float iconSide = size.y * 0.6f;
    GameObject* area = film ? Stretched(e, "Caption", b, Vec2(0, 0), Vec2(1, 1), Vec2(-iconSide - 40, 0), Vec2(iconSide * 0.5f + 10, 0))
                            : Stretched(e, "Caption", b, Vec2(0, 0), Vec2(1, 1), Vec2(-40, 0), Vec2(0));
    Text* t = Caption(e, area, caption, static_cast<int>(size.y * 0.46f), language);
    t->bestFit = true;
    t->bestFitMinSize = 28;
    if (film) Icon(e, b, "film", Vec2(0, 0.5f), Vec2(iconSide), Vec2(iconSide * 0.5f + 24, 0));
    b->AddComponent<Button>()->onClick.AddListener(std::move(onClick));
    return b;
}

Text* IconNumber(Engine& e, GameObject* pill, const char* icon, const Color& numberColor) {
    // Everything below scales from the pill's height, so its rect must be set before this call. At
    // height 100 the icon is 76 wide around x = 52, and the value area runs from 116 to the pill's
    // right end.
    const Vec2 size = RectOf(*pill).size();
    UiPanel(pill, Color(0.1f, 0.12f, 0.2f, 0.55f), size.y * 0.5f)->raycastTarget = false;
    const float side = size.y * 0.76f;
    Icon(e, pill, icon, Vec2(0, 0.5f), Vec2(side), Vec2(size.y * 0.52f, 0));
    GameObject* value = Stretched(e, "Value", pill, Vec2(0, 0), Vec2(1, 1), Vec2(-(size.y + 16), 0), Vec2((size.y + 16) * 0.5f, 0));
    Text* t = UiLabel(e, value, "0", static_cast<int>(size.y * 0.6f), numberColor, TextLanguage::English, true);
    t->alignment = TextAnchor::MiddleLeft;
    t->wrap = false;
    return t;
}

UiRow Row(Engine& e, const std::string& name, GameObject* parent, Vec2 pos, float width, const char* icon,
          std::string_view caption, LanguageType language) {
    constexpr float kHeight = 84.f;
    UiRow r;
    r.row = UiBox(e, name, parent, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(width, kHeight), pos);
    UiPanel(r.row, Color(0.13f, 0.16f, 0.27f, 0.08f), kHeight * 0.5f)->raycastTarget = false;
    // Right-to-left captions read from the right: the row mirrors.
    const bool rtl = language == LanguageType::Arabic;
    const float side = rtl ? -1.f : 1.f;
    const float iconX = kHeight * 0.5f + 8;
    Icon(e, r.row, icon, Vec2(rtl ? 1.f : 0.f, 0.5f), Vec2(kHeight * 0.7f), Vec2(side * iconX, 0));
    const float numberWidth = 220.f;
    // In a row 800 wide this leaves 800 - 328 = 472 units for the caption, from 108 to 580. In a
    // mirrored row the shift changes sign and the caption covers 220 to 692.
    GameObject* cap = Stretched(e, "Caption", r.row, Vec2(0, 0), Vec2(1, 1), Vec2(-(kHeight + 24 + numberWidth), 0),
                                Vec2(side * (kHeight + 24 - numberWidth) * 0.5f, 0));
    r.caption = UiLabel(e, cap, std::string(caption), 44, Color(0.17f, 0.19f, 0.31f, 1), FontFor(language));
    r.caption->alignment = rtl ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft;
    r.caption->bestFit = true;
    r.caption->bestFitMinSize = 26;
    // Pivot and anchor share the same edge, so the 24 units are the gap between the number box and
    // the row's end.
    GameObject* num = UiBox(e, "Number", r.row, Vec2(rtl ? 0.f : 1.f, 0.5f), Vec2(rtl ? 0.f : 1.f, 0.5f),
                            Vec2(numberWidth, kHeight), Vec2(-side * 24, 0));
    r.number = UiLabel(e, num, "0", 48, Color(0.85f, 0.55f, 0.05f, 1), TextLanguage::English);
    r.number->alignment = rtl ? TextAnchor::MiddleLeft : TextAnchor::MiddleRight;
    r.number->wrap = false;
    return r;
}

Tween CountUp(Engine& e, Text& text, int from, int to, float seconds) {
    text.SetText(std::to_string(from));
    // The last written number is shared because the callback may be copied; separate copies would
    // each remember their own.
    auto shown = std::make_shared<long long>(from);
    Ref<Text> target(&text);
    return DoValue(e, static_cast<float>(from), static_cast<float>(to), seconds,
                   [target, shown](float v) {
                       // Values are rounded to the nearest whole number, so 6.4 leaves a shown 6
                       // alone and 6.6 writes 7. The target is checked too, since the text may be
                       // gone by the time a step runs.
                       const long long n = std::llround(v);
                       Text* t = target.get();
                       if (!t || n == *shown) return;
                       *shown = n;
                       t->SetText(std::to_string(n));
                   })
        .SetEase(Ease::Linear)
        .SetUpdate(true)
        .SetLink(text.gameObject());
}

}  // namespace vt::content
