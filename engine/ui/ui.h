#pragma once
// The headless half of the UI: canvases, rectangles, widgets, pointer events
// and text-entry focus. Nothing here draws; the renderer walks Elements()
// (a flat list in draw order, back to front) and draws each entry.
//
// Coordinates. Screen points are pixels with the origin at the BOTTOM-LEFT
// corner and y up, as the renderer's and the input module's. UI objects use
// their ordinary Transform the way a phone-game editor's rect transforms do:
//   - a screen-space Canvas (a root object) is placed by the UI module at the
//     screen centre with a uniform local scale equal to its scale factor, so
//     Transform::position() of any UI object is its pivot in screen pixels
//     and Transform::SetPosition() moves it on screen;
//   - localPosition of a UI object is its pivot relative to the parent's
//     pivot, in the parent's units (canvas units: pixels of the 1920x1080
//     reference); localScale scales it (and its children) about its pivot;
//     localEulerAngles().z turns it (drawn turned; hit tests use the
//     bounding box);
//   - a RectTransform adds anchors, pivot and size; anchoredPosition is the
//     pivot relative to the anchor reference point, and stays put when the
//     parent (or the screen) is resized.
//
// Canvas scaling: the factor blends the width ratio and the height ratio
// against the reference resolution in log space by matchWidthOrHeight
// (0 = match width, 1 = match height). The default is 1, match height: the
// game is landscape, so height is the tight dimension, and captions keep
// their size relative to the screen's height on wider or narrower phones.
//
// Pointer events go topmost first: the topmost raycast target under the
// pointer (an active Image or Text with raycastTarget) is hit, and the event
// goes to the nearest PointerHandler on it or its ancestors. A press that
// hits any raycast target is taken by the UI (PointerDown returns true), so
// it never also steers the game; a click is a press and release on the same
// handler. Callbacks run synchronously inside PointerDown/Move/Up.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace vt {

class Texture;  // engine/render: a generated picture; the UI only carries it
class RectTransform;
class Canvas;
class Image;
class Text;
class Button;
class InputField;
class UiModule;

// An axis-aligned rectangle: (x, y) is the bottom-left corner.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Inclusive of the bottom-left edges, exclusive of the top-right ones.
    bool Contains(const Vec2& p) const { return p.x >= x && p.y >= y && p.x < xMax() && p.y < yMax(); }
    bool operator==(const UiRect&) const = default;
};

// A list of callbacks, like a button's onClick.
template <class... Args>
class UiEvent {
public:
    // Adds a listener; returns an id for RemoveListener.
    int AddListener(std::function<void(Args...)> fn) {
        listeners_.push_back({++nextId_, std::move(fn)});
        return nextId_;
    }
    void RemoveListener(int id) {
        for (size_t i = 0; i < listeners_.size(); ++i)
            if (listeners_[i].id == id) { listeners_.erase(listeners_.begin() + static_cast<long>(i)); return; }
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    // Calls every listener in the order added. Listeners may add or remove
    // listeners (those added now run from the next Invoke).
    void Invoke(Args... args) {
        auto copy = listeners_;
        for (auto& l : copy) l.fn(args...);
    }

private:
    struct Listener { int id; std::function<void(Args...)> fn; };
    std::vector<Listener> listeners_;
    int nextId_ = 0;
};

// ------------------------------------------------------- layout inputs

// The layout is retained, as in retained-mode UI toolkits: a rectangle
// keeps its size and anchor reference, a canvas its scale factor, and they
// are recomputed only once something they are made of has changed. A
// rectangle is made of its own LayoutInputs (anchors, pivot, sizeDelta),
// those of its ancestors, the hierarchy, the screen size and the canvases'
// scaling. Every change is stamped from one growing counter: a rectangle's
// layout stamp is the newest stamp along its chain of parents (and the
// global one), so a change reaches the subtree under it and nothing else.
// The layout pass each frame visits only what may have moved: rectangles
// whose inputs changed, whose transforms moved (each watches its own) or
// that were just enabled, with the subtrees under them; a global change
// makes one full pass. A rectangle compares its localPosition with the one
// it last saw whenever it is synced, so a moved transform still redefines
// its anchored position at the next pass, as before.
//
// Marks every layout stale (the screen size or a canvas's scaling changed).
void MarkLayoutStale();
// Stamps a change to one rectangle's inputs (nullptr: every layout's).
void LayoutInputChanged(RectTransform* owner);

// A field that feeds the layout. Reads as its value; assigning a different
// value stamps its owner's inputs (or, without an owner, every layout).
template <class T>
class LayoutInput {
public:
    LayoutInput(const T& v = T(), RectTransform* owner = nullptr) : v_(v), owner_(owner) {}
    LayoutInput(const LayoutInput&) = delete;
    LayoutInput& operator=(const LayoutInput& o) { return *this = o.v_; }
    LayoutInput& operator=(const T& v) {
        if (!(v_ == v)) {
            v_ = v;
            LayoutInputChanged(owner_);
        }
        return *this;
    }
    operator const T&() const { return v_; }
    const T& value() const { return v_; }
    friend bool operator==(const LayoutInput& a, const T& b) { return a.v_ == b; }
    friend bool operator==(const LayoutInput& a, const LayoutInput& b) { return a.v_ == b.v_; }

private:
    T v_;
    RectTransform* owner_;
};

// ------------------------------------------------------------ rectangles

// Anchors, pivot and size of a UI object; position and scale live in its
// Transform (see the top of this file).
class RectTransform : public Component, public TransformWatcher {
public:
    // Anchors as fractions of the parent's rectangle (0,0 bottom-left, 1,1
    // top-right). Equal anchors: a fixed-size box; spread anchors: it
    // stretches with the parent, sizeDelta added.
    LayoutInput<Vec2> anchorMin{Vec2(0.5f, 0.5f), this};
    LayoutInput<Vec2> anchorMax{Vec2(0.5f, 0.5f), this};
    // The point the object is placed, scaled and turned about, as a
    // fraction of its own rectangle.
    LayoutInput<Vec2> pivot{Vec2(0.5f, 0.5f), this};
    // Size beyond the anchors' span, in parent units (the size itself when
    // the anchors meet).
    LayoutInput<Vec2> sizeDelta{Vec2(100.f, 100.f), this};

    // Size in own units (before scale).
    Vec2 size() const;
    // Sets sizeDelta so the size becomes s.
    void SetSize(const Vec2& s);
    // This object's rectangle in its own units, relative to its pivot.
    UiRect localRect() const;
    // Pivot relative to the anchor reference point, in parent units.
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(const Vec2& p);
    // The four corners on screen (pixels, or world units on a world-space
    // canvas): bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 out[4]) const;
    // Bounding box of the corners on screen, in pixels.
    UiRect screenRect() const;
    // True if the screen point lies inside screenRect().
    bool ContainsScreenPoint(const Vec2& screen) const;
    // A screen point in this object's own units, relative to its pivot.
    Vec2 ScreenToLocal(const Vec2& screen) const;

    // Sets anchors, pivot and size in one go (a common scene-builder step).
    void Set(const Vec2& anchorMin_, const Vec2& anchorMax_, const Vec2& pivot_, const Vec2& sizeDelta_,
             const Vec2& anchoredPosition_ = Vec2(0));
    // Stretches over the whole parent (anchors 0..1, sizeDelta 0).
    void Stretch();

    // The parent's RectTransform, or nullptr at a canvas root.
    RectTransform* parentRect() const;
    // The root Canvas this object draws on, or nullptr.
    Canvas* canvas() const;

    // The newest change to anything this rectangle's layout is made of
    // (its own inputs, its ancestors', the screen, the hierarchy), and the
    // last change to its own inputs alone: lets game code that arranges
    // rectangles skip the frames where nothing it reads has changed.
    uint64_t layoutStamp() const { return LayoutStamp(); }
    uint64_t inputsStamp() const { return inputsEdit_; }

    void OnEnable() override;
    void OnDestroy() override;
    void TransformChanged() override;

private:
    friend class UiModule;
    friend class Canvas;
    friend void LayoutInputChanged(RectTransform* owner);
    // Queues this rectangle for the next layout pass.
    void MarkForLayout();
    UiModule* ui_ = nullptr;        // the module it queues with, once enabled
    bool queued_ = false;           // in ui_'s queue
    int layoutIndex_ = -1;          // its node in the layout's flat trees (see UiModule), when
    uint64_t layoutBuild_ = 0;      // built in this build of them
    bool layoutRoot_ = false;       // ... or a tree's root canvas
    // Anchor reference point relative to the parent's pivot, parent units.
    Vec2 AnchorReference() const;
    // The same, given the parent and its size.
    Vec2 AnchorReferenceIn(const RectTransform& parent, const Vec2& parentSize) const;
    // The size from the inputs (size() keeps it until the layout is stale).
    Vec2 ComputeSize() const;
    // A canvas with no rectangle above it: placed by the UI module (or, in
    // the world, by the game), never synced.
    bool IsCanvasRoot() const;
    // The same two, at a known HierarchyVersion().
    bool IsCanvasRootAt(uint64_t hierarchy) const;
    RectTransform* ParentRectAt(uint64_t hierarchy) const;
    // Brings localPosition and anchoredPosition into agreement: a moved
    // transform redefines the anchored position, a moved anchor reference
    // (parent resized, anchors changed) moves the transform.
    void Sync() const;
    // Sync against the parent's rectangle (the canvas-root test left out);
    // stamp is LayoutStamp().
    void SyncToParent(uint64_t stamp) const;
    // The newest change this rectangle's layout is made of (see above).
    uint64_t LayoutStamp() const;
    // Sync against a known anchor reference.
    void SyncTo(const Vec2& ref) const;
    // Sync for every RectTransform from the root down to this one.
    void SyncChain() const;
    mutable Vec2 anchored_{0};
    mutable Vec2 lastLocal_{0};
    mutable Vec2 lastReference_{0};
    mutable bool synced_ = false;
    // The stamp of the last change to this rectangle's own inputs.
    uint64_t inputsEdit_ = 0;
    // What the retained layout keeps, each with the stamp it was made at
    // (0: never): LayoutStamp() for what the layout inputs decide,
    // HierarchyVersion() for what only the hierarchy decides.
    mutable uint64_t referenceStamp_ = 0;  // lastReference_
    mutable uint64_t sizeStamp_ = 0;
    mutable Vec2 size_{0};
    mutable uint64_t parentStamp_ = 0;
    mutable RectTransform* parentRect_ = nullptr;
    mutable uint64_t rootStamp_ = 0;
    mutable bool canvasRoot_ = false;
    mutable uint64_t canvasStamp_ = 0;
    mutable Canvas* canvas_ = nullptr;
    // Set when a Canvas shares the object (the layout's walk then takes the
    // general path); never cleared, which only costs that path.
    bool onCanvas_ = false;
};

// Gets the object's RectTransform, adding one if it has none.
RectTransform& RectOf(GameObject& obj);

// ---------------------------------------------------------------- canvas

// A root of UI drawn over the 3D view (screen space) or placed in the world
// (a bar above an actor). Canvases draw in sortingOrder, then creation
// order; within one canvas, parents before children, children in order.
class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
    LayoutInput<RenderMode> renderMode{RenderMode::ScreenSpaceOverlay};
    int sortingOrder = 0;
    // Canvas scaler.
    LayoutInput<Vec2> referenceResolution{Vec2(1920.f, 1080.f)};
    LayoutInput<float> matchWidthOrHeight{1.f};  // 0 width, 1 height; blended in log space
    // Keys and pads may move the focus among this canvas's buttons and
    // text fields (a menu); off for a play screen, where arrows steer.
    bool navigable = false;

    // Screen pixels per canvas unit (1 for a world-space canvas).
    float scaleFactor() const;
    // A world-space canvas's size comes from its RectTransform (set it);
    // a screen-space canvas covers the screen.

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float ComputeScaleFactor() const;
    mutable uint64_t factorStamp_ = 0;  // the global layout stamp the kept factor was made at
    mutable float factor_ = 1.f;
};

// Multiplies the alpha of everything below it; can switch off interaction.
class CanvasGroup : public Component {
public:
    float alpha = 1.f;            // 0..1
    bool interactable = true;     // false: buttons, sliders and fields below ignore presses
    bool blocksRaycasts = true;   // false: presses pass through everything below
};

// Clips the drawing of its descendants to its own rectangle (a scrolling
// row, a mask); hit tests outside it miss them too.
class RectMask : public Component {};

// ------------------------------------------------------------- graphics

// Horizontal and vertical placement of text in its rectangle.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// Something drawn: a base for Image and Text.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};       // tint, straight alpha
    bool raycastTarget = true;     // hit by pointer presses (and so blocks the game); Text: false

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
};

// A picture or a plain panel.
class Image : public Graphic {
public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };

    // What is drawn, first that is set: the texture, a named picture the
    // renderer resolves, a procedural icon by id ("coin", "pause", "gear",
    // "cart", "film", "speaker", "note", "vibrate", "globe", "arrow_left",
    // ...), else a plain rectangle in `color`.
    std::shared_ptr<Texture> texture;
    std::string sprite;
    std::string icon;
    bool preserveAspect = false;

    // Partial drawing for bars and radial timers.
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.f;        // 0..1
    int fillOrigin = 0;            // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: 0 top
    bool fillClockwise = true;

    // Style hints for the renderer.
    float cornerRadius = 0.f;      // own units; rounded panels and buttons
    bool gradient = false;         // vertical gradient from color (top) to gradientColor (bottom)
    Color gradientColor{0.8f, 0.8f, 0.8f, 1.f};
    bool shadow = false;           // soft drop shadow under the shape
    Color shadowColor{0, 0, 0, 0.35f};
    Vec2 shadowOffset{0.f, -6.f};  // own units
};

// A line or paragraph of text.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }  // captions let presses through to what lies under them
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    int fontSize = 40;             // canvas units (pixels at the reference resolution)
    bool bold = true;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // Font choice: -1 by the characters' script, else the game's language
    // numbering (0 Chinese, 1 English, 2 Arabic, 3 Hindi).
    int language = -1;
    bool wrap = true;              // wrap at the rectangle's width
    bool bestFit = false;          // shrink (down to bestFitMinSize) to fit the rectangle
    int bestFitMinSize = 10;
    float lineSpacing = 1.f;
    bool outline = false;          // dark outline for text over the 3D view
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 3.f;      // canvas units

private:
    std::string text_;
};

// ---------------------------------------------------------------- events

// One pointer's event.
struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0};              // screen pixels, bottom-left origin
    Vec2 pressPosition{0};         // where the press began
    Vec2 delta{0};                 // moved since the last event of this pointer
    GameObject* hit = nullptr;     // topmost raycast target under the pointer now
};

// A component that reacts to pointer presses on its object or its
// children's graphics. Widgets derive from it; game components may too.
class PointerHandler : public Component {
public:
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // Press and release on this handler.
    virtual void OnPointerClick(const PointerEvent&) {}
    // True to receive drags (OnBeginDrag/OnDrag/OnEndDrag).
    virtual bool handlesDrag() const { return false; }
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    // False: ignores presses (a non-interactable button).
    virtual bool IsInteractable() const { return true; }
};

// Pointer callbacks for objects with no widget of their own.
class EventTrigger : public PointerHandler {
public:
    UiEvent<const PointerEvent&> onPointerDown, onPointerUp, onPointerClick;
    void OnPointerDown(const PointerEvent& e) override { onPointerDown.Invoke(e); }
    void OnPointerUp(const PointerEvent& e) override { onPointerUp.Invoke(e); }
    void OnPointerClick(const PointerEvent& e) override { onPointerClick.Invoke(e); }
};

// --------------------------------------------------------------- widgets

// A pressable button. It tints its target graphic by state (the renderer
// multiplies the graphic's colour by tint()) and shrinks slightly while
// pressed (drawn only; hit tests use the full size).
class Button : public PointerHandler {
public:
    bool interactable = true;
    UiEvent<> onClick;
    Ref<Graphic> targetGraphic;    // default: the Graphic on this object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1.f};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float pressedScale = 0.94f;    // drawn size while pressed

    // Held down by a pointer that is still over it.
    bool isPressed() const { return pressed_ && over_; }
    // Colour multiplier for the target graphic in the current state.
    Color tint() const;
    // Interactable here and not switched off by a CanvasGroup above.
    bool IsInteractable() const override;
    // Presses the button as a click would (tests, bots, keyboard).
    void Click();

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    void OnDrag(const PointerEvent&) override;
    bool handlesDrag() const override { return false; }

private:
    friend class UiModule;
    bool pressed_ = false;
    bool over_ = false;
};

// A bar with a value between min and max; dragging sets the value. The
// fill object's anchors follow the value (anchorMax.x = normalized value
// for a left-to-right bar).
class Slider : public PointerHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    bool interactable = true;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;   // stretched to the value inside its parent
    Ref<RectTransform> handleRect; // optional knob placed at the value
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    float value() const { return value_; }
    // Value mapped to 0..1 (0 when min == max).
    float normalizedValue() const;
    void SetMinValue(float v);
    void SetMaxValue(float v);
    // Clamps to min..max (and rounds for wholeNumbers); calls onValueChanged
    // when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * t); }

    bool IsInteractable() const override;
    void Awake() override;
    bool handlesDrag() const override { return true; }
    void OnPointerDown(const PointerEvent&) override;
    void OnDrag(const PointerEvent&) override;

    // Places fill and handle for the current value (done on every change).
    void UpdateVisuals();

private:
    void Set(float v, bool notify);
    void SetFromPointer(const Vec2& screen);
    float min_ = 0.f, max_ = 1.f, value_ = 0.f;
};

// A horizontally and/or vertically dragged area whose content moves; a
// press that turns into a drag goes to it instead of the button under it.
class ScrollRect : public PointerHandler {
public:
    Ref<RectTransform> content;    // moved by drags
    Ref<RectTransform> viewport;   // clip area; default: this object
    bool horizontal = true;
    bool vertical = false;
    // Keeps the content covering the viewport where it is larger.
    bool clampToContent = true;

    bool handlesDrag() const override { return true; }
    void OnBeginDrag(const PointerEvent&) override;
    void OnDrag(const PointerEvent&) override;
    // Moves the content by a screen-pixel delta (clamped).
    void ScrollBy(const Vec2& screenDelta);
};

// Keys an input field understands (the input module maps its key codes).
enum class UiKey { Backspace, Delete, Left, Right, Home, End, Submit, Cancel, SelectAll };

// A one-line text entry. The caret and selection count code points; the
// composition is an input method's uncommitted text, shown at the caret.
class InputField : public PointerHandler {
public:
    bool interactable = true;
    int characterLimit = 0;        // code points; 0 for no limit
    Ref<Text> textComponent;       // shows text (and the composition)
    Ref<GameObject> placeholder;   // shown while text and composition are empty
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;  // focus lost or submitted

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the limit, invalid UTF-8 dropped); caret to
    // the end; calls onValueChanged if it changed.
    void SetText(const std::string& utf8);
    void SetTextWithoutNotify(const std::string& utf8);

    bool isFocused() const { return focused_; }
    // Takes text-input focus (a press on the field does this).
    void ActivateInputField();
    // Drops focus and calls onEndEdit.
    void DeactivateInputField();

    int caretPosition() const { return caret_; }
    void SetCaretPosition(int codePoint);
    int selectionAnchor() const { return anchor_; }
    // Selected range [begin, end) in code points; empty when begin == end.
    int selectionBegin() const { return caret_ < anchor_ ? caret_ : anchor_; }
    int selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    const std::string& composition() const { return composition_; }
    int compositionCursor() const { return compositionCursor_; }

    // Committed text typed or pasted: replaces the selection, respects the
    // limit (extra characters are dropped), drops control characters.
    void InsertText(const std::string& utf8);
    // The input method's current composition (empty when it ends).
    void SetComposition(const std::string& utf8, int cursor);
    // Editing and caret keys; shift extends the selection.
    void KeyPress(UiKey key, bool shift = false);
    // What textComponent shows: text with the composition at the caret.
    std::string displayText() const;
    // The selected part of the text (UTF-8), empty when nothing is selected.
    std::string selectedText() const;

    bool IsInteractable() const override;
    void OnPointerDown(const PointerEvent&) override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class UiModule;
    void Changed(bool notify);
    void ReplaceSelection(const std::string& utf8);
    std::string text_;
    std::string composition_;
    int compositionCursor_ = 0;
    int caret_ = 0, anchor_ = 0;
    bool focused_ = false;
};

// ---------------------------------------------------------------- module

// One drawable entry of the UI, in draw order (back to front).
struct UiElement {
    const Graphic* graphic = nullptr;      // exactly one of image / text is set
    const Image* image = nullptr;
    const Text* text = nullptr;
    const RectTransform* rect = nullptr;
    const Canvas* canvas = nullptr;
    bool worldSpace = false;               // corners in world units, else screen pixels
    // Corners as drawn (bottom-left, top-left, top-right, bottom-right),
    // pressed-button shrink included.
    Vec3 corners[4];
    UiRect screenRect;                     // bounding box of the corners as hit-tested (unshrunk)
    float rotation = 0.f;                  // degrees, counter-clockwise on screen
    float scale = 1.f;                     // drawn pixels per own unit (for text size, corner radius)
    Color color;                           // graphic colour x button tint, alpha x group alpha
    bool clipped = false;                  // draw only inside clipRect (screen pixels)
    UiRect clipRect;
    int depth = 0;                         // position in the list
};

// The UI of one engine: screen size, layout, the draw list, pointer routing
// and text-input focus. Created on demand by UiModule::Of.
class UiModule : public EngineModule {
public:
    explicit UiModule(Engine& engine);
    ~UiModule() override;

    // The engine's UI module, created if it has none.
    static UiModule& Of(Engine& engine);

    // Screen size in pixels (default 1920x1080 until the window says).
    void SetScreenSize(int width, int height);
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    // Every visible graphic in draw order, with its placement, after a fresh
    // layout. The list is rebuilt on each call and reused (no allocation
    // once warm); pointers in it are valid until the next frame.
    const std::vector<UiElement>& Elements();

    // ---- pointers (the input module forwards these) ----
    // A press at a screen point; true when it hit the UI (the game must
    // ignore it). The pointer is then captured by the UI until released.
    bool PointerDown(int pointerId, const Vec2& screen);
    void PointerMove(int pointerId, const Vec2& screen);
    void PointerUp(int pointerId, const Vec2& screen, bool canceled = false);
    // Topmost raycast target at a screen point, or nullptr.
    GameObject* HitTest(const Vec2& screen);
    // True if a raycast target lies under the screen point.
    bool IsPointerOverUi(const Vec2& screen) { return HitTest(screen) != nullptr; }
    // True while this pointer's press began on the UI.
    bool IsPointerCaptured(int pointerId) const;
    // True while any pointer is captured.
    bool anyPointerCaptured() const { return !pointers_.empty(); }
    // Screen pixels a pointer moves before a press becomes a drag.
    float dragThreshold = 10.f;

    // ---- text input ----
    // The focused input field, or nullptr.
    InputField* focusedInputField() const { return focused_.get(); }
    // Committed text, composition and keys go to the focused field; each
    // returns false when there is none.
    bool TextInput(const std::string& utf8);
    bool TextComposition(const std::string& utf8, int cursor);
    bool KeyPress(UiKey key, bool shift = false);
    // Where an input method's window should appear (the focused field's
    // rectangle), false when nothing is focused.
    bool TextInputRect(UiRect& out);

    // ---- key and pad focus (navigable canvases only) ----
    // The control keys and pads act on: a Button or an InputField that is
    // visible and topmost at its centre, or nullptr.
    PointerHandler* focusedControl();
    // Moves the focus to the nearest focusable control in a screen direction
    // (y up); with no focus yet, takes the top-left one. True when it moved.
    bool MoveFocus(const Vec2& direction);
    // Moves the focus to the next focusable control in reading order (rows
    // from the top, each row in the reading direction), or the previous one;
    // it wraps at the ends. True when it moved.
    bool FocusNext(bool backward = false);
    // Rows read right to left (an Arabic screen); set by the game.
    bool readingRightToLeft = false;
    // Presses the focused button, or starts typing in the focused field.
    bool SubmitFocus();
    // Drops the key focus (a pointer press does this too).
    void ClearFocusedControl();
    // Focusable controls now, in draw order.
    std::vector<PointerHandler*> FocusableControls();
    // Screen pixels between a focused control's edge and its ring.
    float focusRingMargin = 8.f;
    Color focusRingColor{1.f, 0.85f, 0.1f, 1.f};

    // Canvases in draw order (registered while enabled).
    std::vector<Canvas*> canvases() const;

    void LateUpdate(float dt, float unscaledDt) override;
    void SceneUnloading(int sceneId) override;

private:
    friend class Canvas;
    friend class InputField;
    friend class RectTransform;
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    void SetFocus(InputField* f);
    void Layout();
    // The layout walks a flat copy of each root canvas's tree, parents
    // first, rebuilt when the hierarchy or the canvas list changes.
    struct LayoutNode {
        Transform* t;
        RectTransform* rt;  // nullptr: a plain transform (its children get no rectangle)
        int parent;         // index in layoutNodes_, or -1 for a child of the canvas
        int end;            // one past the node's last descendant
        int tree;           // index in layoutTrees_
    };
    struct LayoutTree {
        Canvas* canvas;
        int begin, end;
    };
    void BuildLayoutTrees();
    void AddLayoutNodes(Transform& t, int parent, int tree);
    // Syncs the nodes [begin, end) parents first; a node whose parent lies
    // before begin takes outerStamp as its parent's layout stamp.
    void SyncRange(int begin, int end, uint64_t outerStamp);
    void SyncTree(const LayoutTree& tree);
    // Syncs what the queue names (and what lies under it), for a pass that
    // need not look at everything.
    void SyncQueued();
    bool NodeShown(int index) const;  // active, and on an active, enabled canvas
    std::vector<RectTransform*> layoutQueue_;  // rectangles to look at in the next pass
    std::vector<int> queuedNodes_;        // their nodes, this pass (reused)
    bool fullLayout_ = true;              // the next pass looks at everything
    uint64_t laidOutGlobal_ = 0;          // the global layout stamp of the last pass
    uint64_t layoutBuild_ = 0;            // counts BuildLayoutTrees
    std::vector<LayoutNode> layoutNodes_;
    std::vector<LayoutTree> layoutTrees_;
    std::vector<uint64_t> layoutStamps_;  // per node, this pass: its layout stamp
    uint64_t layoutVersion_ = 0;     // the hierarchy version the trees were built at
    bool canvasesChanged_ = true;
    void PlaceCanvas(Canvas& c);
    struct Shrink { bool on = false; Vec2 center{0}; float scale = 1.f; };
    void Collect(Transform& t, const Canvas& canvas, float alpha, bool blocks, bool clipped, UiRect clip,
                 Shrink shrink);
    struct Pointer {
        int id;
        Vec2 pressPosition, last;
        Ref<PointerHandler> press;   // handler that got the press
        Ref<PointerHandler> drag;    // handler receiving the drag
        Ref<GameObject> hit;         // what was hit at the press
        bool dragging = false;
    };
    Pointer* FindPointer(int id);
    PointerHandler* HandlerFor(GameObject* hit, bool needDrag);
    struct HitEntry { UiRect rect; Ref<GameObject> obj; bool clipped; UiRect clip; bool blocks; };
    void RefreshHits();

    GameObject* TopmostAt(const Vec2& screen);  // over hits_ as they stand
    bool Focusable(PointerHandler& h);
    void ScrollIntoView(PointerHandler& h);
    void PlaceFocusRing();
    Ref<PointerHandler> focusedControl_;
    Ref<GameObject> focusRing_;  // a canvas of four bars drawn over everything

    Engine& engine_;
    int width_ = 1920, height_ = 1080;
    std::vector<Ref<Canvas>> canvases_;  // in the order they woke
    std::vector<UiElement> elements_;
    std::vector<HitEntry> hits_;
    std::vector<Pointer> pointers_;
    Ref<InputField> focused_;
    std::vector<Canvas*> sorted_;
    struct Tint { const Graphic* graphic; Color tint; };
    std::vector<Tint> tints_;
};

// ---- building UI in scene builders ----

// A screen-space canvas on a new root object.
Canvas* CreateCanvas(Engine& engine, const std::string& name, int sortingOrder = 0);
// A UI object (with a RectTransform) under parent; localPosition 0.
GameObject* CreateUiObject(Engine& engine, const std::string& name, GameObject* parent);

}  // namespace vt
