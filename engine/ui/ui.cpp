/*
 * Lays out UI rectangles inside their parents, gathers what is drawn and what can be pressed into
 * flat lists, and turns pointer, key and text input into calls on buttons, sliders, scroll views
 * and input fields. Layout runs on stamps: a changed layout input takes a new number, and a cached
 * size or anchor reference holds while its stamp still matches. Changed rectangles queue
 * themselves, and the module's Layout syncs that queue, or the full trees after a global change.
 * Hit tests run Layout first, rebuild the hit list in drawing order and search it from the end, so
 * the topmost object wins.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/portable_math.h"
#include "engine/core/utf8.h"

namespace vt {

namespace {

// ---- UTF-8 as code points: the input field edits by code point ----

std::u32string Decode(const std::string& s) { return DecodeUtf8Dropping(s); }

// One-line fields take no control characters (newlines, tabs, escapes).
std::u32string Printable(std::u32string s) {
    // Characters are dropped, not replaced, so "a", newline, "b" becomes "ab". The ranges are the
    // C0 controls, DEL, the C1 controls and the Unicode line and paragraph separators; ordinary
    // spaces stay.
    s.erase(std::remove_if(s.begin(), s.end(),
                           [](char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) ||
                                                   c == 0x2028 || c == 0x2029; }),
            s.end());
    return s;
}

// Takes null so that callers can pass the parent of a root transform without a test of their own.
RectTransform* RectOfTransform(const Transform* t) {
    return t ? t->gameObject().GetComponent<RectTransform>() : nullptr;
}

// The canvas that roots a screen: one with no canvas above it.
bool IsRootCanvas(const Canvas& c) {
    // The walk starts at the parent, so the canvas does not count itself as being above.
    for (Transform* p = c.transform().parent(); p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

// The axis-aligned box round four corners. For a turned rectangle it is larger than the rectangle:
// a unit square at 45 degrees gives a box about 1.41 wide.
UiRect BoundsOf(const Vec3 c[4]) {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles that do not meet give a size of zero, not a negative one: spans 0..10 and 20..30 give
// x0 = 20, x1 = 10 and a width of max(0, -10) = 0.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// CanvasGroups on the object or above it that switch interaction off.
bool GroupsAllowInteraction(const GameObject& o) {
    // The object's own group counts too. One enabled group that refuses is enough, and a group
    // further down cannot allow interaction again.
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

// Layout stamps: every change takes the next value of g_layoutEdits.
uint64_t g_layoutEdits = 0;
uint64_t g_globalEdit = 0;       // the stamp of the last change that concerns every layout
uint64_t g_seenHierarchy = 0;    // the HierarchyVersion() g_globalEdit has taken in

// The stamp every layout is at least at. A hierarchy change (a component
// added or lost, a new parent, an object gone) counts as a global change,
// taken in when it is first noticed.
uint64_t GlobalLayoutStamp() {
    // Each hierarchy version is taken in once, so calls between two changes return the same stamp
    // and the caches compared with it stay good.
    if (const uint64_t h = HierarchyVersion(); h != g_seenHierarchy) {
        g_seenHierarchy = h;
        g_globalEdit = ++g_layoutEdits;
    }
    return g_globalEdit;
}

}  // namespace

// ------------------------------------------------------------ layout inputs

void MarkLayoutStale() { g_globalEdit = ++g_layoutEdits; }

// Without an owner the change is global and makes every layout stale. With one, the new stamp
// reaches just the owner and the rectangles below it, because LayoutStamp takes the maximum up the
// parent chain: if the last stamp was 7, the owner gets 8, its children now read 8, and its
// siblings keep what they had.
void LayoutInputChanged(RectTransform* owner) {
    if (!owner) {
        MarkLayoutStale();
        return;
    }
    owner->inputsEdit_ = ++g_layoutEdits;
    owner->MarkForLayout();
}

// ------------------------------------------------------------ RectTransform

RectTransform& RectOf(GameObject& obj) {
    // Adds a rectangle only where there is none, so the builders, Canvas::Awake and the focus ring
    // can all call this on the same object.
    if (auto* r = obj.GetComponent<RectTransform>()) return *r;
    return *obj.AddComponent<RectTransform>();
}

// The module has to be known before MarkForLayout is called, since that does nothing while ui_ is
// null.
void RectTransform::OnEnable() {
    if (!ui_) ui_ = &UiModule::Of(engine());
    transform().SetWatcher(this);
    MarkForLayout();  // missed the passes while it was hidden
}

// The module's queue holds raw pointers, so a queued rectangle must take itself out before it
// goes, or the next Layout would write to a dead object. The watcher is cleared only if it is
// still this one, so that another's registration is left alone.
void RectTransform::OnDestroy() {
    if (transform().watcher() == this) transform().SetWatcher(nullptr);
    if (queued_ && ui_) {
        auto& q = ui_->layoutQueue_;
        q.erase(std::remove(q.begin(), q.end(), this), q.end());
        queued_ = false;
    }
}

// A canvas root's own place is the module's to set, and nothing below it
// depends on it.
void RectTransform::TransformChanged() {
    // The flag is tested first because it is cheap: a rectangle moved many times in a frame is
    // asked about its canvas once.
    if (!queued_ && !IsCanvasRoot()) MarkForLayout();
}

// queued_ mirrors membership in the module's queue, which keeps a rectangle from being listed
// twice. Before the first OnEnable there is no module to queue with; OnEnable then queues it.
void RectTransform::MarkForLayout() {
    if (!ui_ || queued_) return;
    ui_->layoutQueue_.push_back(this);
    queued_ = true;
}

RectTransform* RectTransform::parentRect() const { return ParentRectAt(HierarchyVersion()); }

// h must be the current hierarchy version; a caller that walks a chain reads it once and passes it
// along. The stamp, not the pointer, says whether the cache is good, so a null parent is
// remembered as well. Only the direct parent is looked at: a rectangle below a plain transform has
// no parent rectangle.
RectTransform* RectTransform::ParentRectAt(uint64_t h) const {
    if (parentStamp_ != h) {
        parentRect_ = RectOfTransform(transform().parent());
        parentStamp_ = h;
    }
    return parentRect_;
}

Canvas* RectTransform::canvas() const {
    const uint64_t h = HierarchyVersion();
    if (canvasStamp_ != h) {
        Canvas* found = nullptr;
        // Each canvas met on the way up replaces the one before, so the outermost wins: under a
        // canvas nested in another, the result is the outer one.
        for (Transform* t = &transform(); t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
        canvas_ = found;
        canvasStamp_ = h;
    }
    return canvas_;
}

bool RectTransform::IsCanvasRoot() const { return IsCanvasRootAt(HierarchyVersion()); }

// Differs from IsRootCanvas: here it is enough that the direct parent has no rectangle. A canvas
// under a plain transform that itself lies below another canvas passes this test but not that one.
bool RectTransform::IsCanvasRootAt(uint64_t h) const {
    if (rootStamp_ != h) {
        canvasRoot_ = GetComponent<Canvas>() && !ParentRectAt(h);
        rootStamp_ = h;
    }
    return canvasRoot_;
}

// The newest of the global stamp, this rectangle's own and those of the parent rectangles above.
// With global 10, own 12 and parent 15 the result is 15. Stamps only grow, so an unchanged result
// means that no input on the chain was written since.
uint64_t RectTransform::LayoutStamp() const {
    uint64_t s = GlobalLayoutStamp();
    for (const RectTransform* r = this; r; r = r->parentRect()) s = std::max(s, r->inputsEdit_);
    return s;
}

// On a miss ComputeSize asks the parent for its size, which is cached in the same way, so a deep
// chain is worked out once per change.
Vec2 RectTransform::size() const {
    const uint64_t stamp = LayoutStamp();
    if (sizeStamp_ != stamp) {
        size_ = ComputeSize();
        sizeStamp_ = stamp;
    }
    return size_;
}

Vec2 RectTransform::ComputeSize() const {
    // A root overlay canvas takes its size from the screen, in canvas units: 1920 x 1080 pixels at
    // a scale factor of 2 make 960 x 540. The module is looked up, not created; without one the
    // reference resolution stands in for the screen.
    if (auto* c = GetComponent<Canvas>();
        c && c->renderMode == Canvas::RenderMode::ScreenSpaceOverlay && IsRootCanvas(*c)) {
        const UiModule* ui = engine().GetModule<UiModule>();
        const float w = ui ? static_cast<float>(ui->screenWidth()) : c->referenceResolution.value().x;
        const float h = ui ? static_cast<float>(ui->screenHeight()) : c->referenceResolution.value().y;
        const float f = c->scaleFactor();
        return {w / f, h / f};
    }
    // The anchors take a share of the parent and sizeDelta is added: a parent 400 wide with
    // anchors 0.25 to 0.75 and a sizeDelta of 20 gives 400 * 0.5 + 20 = 220. Without a parent
    // rectangle the size is sizeDelta itself.
    const RectTransform* p = parentRect();
    const Vec2 ps = p ? p->size() : Vec2(0);
    return ps * (anchorMax.value() - anchorMin.value()) + sizeDelta.value();
}

// Solves ComputeSize for sizeDelta: in a parent 400 wide with anchors half the parent apart, a
// wish for 220 stores 20. If the anchors are apart, the size still follows later changes of the
// parent. A root overlay canvas keeps the screen's size whatever is stored here.
void RectTransform::SetSize(const Vec2& s) {
    const RectTransform* p = parentRect();
    const Vec2 ps = p ? p->size() : Vec2(0);
    sizeDelta = s - ps * (anchorMax.value() - anchorMin.value());
}

// The origin is the pivot, so a 100 x 50 rectangle with its pivot in the middle starts at (-50,
// -25).
UiRect RectTransform::localRect() const {
    const Vec2 s = size();
    const Vec2& pv = pivot;
    return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

// Without a parent rectangle the reference is zero, and anchored and local position are the same.
Vec2 RectTransform::AnchorReference() const {
    const RectTransform* p = parentRect();
    if (!p) return Vec2(0);
    return AnchorReferenceIn(*p, p->size());
}

// The point in the parent's local space from which the anchored position is measured. For a parent
// 400 wide with a middle pivot, parentMin is -200; anchors 0.25 to 0.75 with an own pivot of 0
// give a = 0.25, so the reference is -200 + 100 = -100.
Vec2 RectTransform::AnchorReferenceIn(const RectTransform& parent, const Vec2& parentSize) const {
    const Vec2& aMin = anchorMin;
    const Vec2& aMax = anchorMax;
    const Vec2 parentMin = -parent.pivot.value() * parentSize;
    const Vec2 a = aMin + (aMax - aMin) * pivot.value();
    return parentMin + parentSize * a;
}

void RectTransform::Sync() const {
    if (IsCanvasRoot()) return;  // a canvas root is placed by the module
    // The ancestors need no sync first: the reference is made from the parent's size and pivot,
    // not from where the parent stands.
    SyncToParent(LayoutStamp());
}

// stamp has to be what LayoutStamp would return for this rectangle. Callers that walk down a tree
// already have it, which saves climbing the chain again for each node.
void RectTransform::SyncToParent(uint64_t stamp) const {
    if (synced_ && referenceStamp_ == stamp) {
        // Nothing the reference is made of changed since it was taken: only
        // a moved transform can have anything to say.
        const Vec3 local = transform().localPosition();
        // A move since the last look becomes the new anchored position, which keeps lastLocal_
        // equal to lastReference_ + anchored_. Depth is not compared, since layout works in x and
        // y.
        if (local.x != lastLocal_.x || local.y != lastLocal_.y) {
            lastLocal_ = Vec2(local.x, local.y);
            anchored_ = lastLocal_ - lastReference_;
        }
        return;
    }
    SyncTo(AnchorReference());
    referenceStamp_ = stamp;
}

// Settles whether the transform or the anchored position is right. Say the reference is 100, the
// anchored position 20 and so the local position 120. If the reference becomes 150, the transform
// is moved to 170. If instead someone moved the transform to 130, the anchored position becomes
// 30. When both changed, the moved transform wins and is measured from the new reference.
void RectTransform::SyncTo(const Vec2& ref) const {
    const Vec3 local = transform().localPosition();
    const Vec2 local2(local.x, local.y);
    if (!synced_ || local2 != lastLocal_) {
        // First look, or someone moved the transform: that is the position now.
        anchored_ = local2 - ref;
    } else if (ref != lastReference_) {
        // The parent was resized or the anchors changed: keep the anchored position.
        const Vec2 p = ref + anchored_;
        transform().SetLocalPosition(Vec3(p.x, p.y, local.z));
    }
    // Read back from the transform, not reused, because the next sync compares against what the
    // transform reports; a difference would look like a move from outside.
    const Vec3 now = transform().localPosition();
    lastLocal_ = Vec2(now.x, now.y);
    lastReference_ = ref;
    synced_ = true;
}

void RectTransform::SyncChain() const {
    // Asked for every frame by game code (a row stacker, a follower): one
    // walk up, the hierarchy's version read once.
    const uint64_t h = HierarchyVersion();
    // Holds up to 64 rectangles on the stack, nearest first. In a deeper tree those further up are
    // not synced here, but their stamps still count, as LayoutStamp climbs on from the last one
    // kept.
    const RectTransform* chain[64];
    int n = 0;
    const RectTransform* r = this;
    for (; r && n < 64; r = r->ParentRectAt(h)) chain[n++] = r;
    // Stamps from the top down: each is the newest of its parent's and its own.
    uint64_t stamp = r ? chain[n - 1]->LayoutStamp() : GlobalLayoutStamp();
    // Taken from the end, so parents come before children. A canvas root is not synced, yet its
    // own stamp is still passed down.
    while (n > 0) {
        const RectTransform* c = chain[--n];
        stamp = std::max(stamp, c->inputsEdit_);
        if (!c->IsCanvasRootAt(h)) c->SyncToParent(stamp);
    }
}

// The transform may have been moved, or a parent resized, since the last pass, so the stored value
// is brought up to date before it is handed out.
Vec2 RectTransform::anchoredPosition() const {
    SyncChain();
    return anchored_;
}

// Moves the transform and records the result as already synced. lastLocal_ is the same sum as the
// position just written, so the next sync finds them equal and does not take this for a move from
// outside. With a reference of 100 and p.x = 20 the local x becomes 120; depth is kept.
void RectTransform::SetAnchoredPosition(const Vec2& p) {
    if (const RectTransform* parent = parentRect()) parent->SyncChain();
    const Vec2 ref = AnchorReference();
    const Vec3 local = transform().localPosition();
    transform().SetLocalPosition(Vec3(ref.x + p.x, ref.y + p.y, local.z));
    anchored_ = p;
    lastLocal_ = ref + p;
    lastReference_ = ref;
    referenceStamp_ = LayoutStamp();
    synced_ = true;
}

// The matrix is read last, after the rectangles up the chain and the canvas are in place, so the
// corners are right even between two layout passes.
void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    SyncChain();
    if (auto* c = canvas(); c && c->isActiveAndEnabled())
        if (auto* ui = engine().GetModule<UiModule>()) ui->PlaceCanvas(*c);
    const UiRect r = localRect();
    const Mat4 m = transform().localToWorld();
    // Bottom left, top left, top right, bottom right: once round the rectangle.
    const Vec2 pts[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    for (int i = 0; i < 4; ++i) out[i] = Vec3(m * Vec4(pts[i].x, pts[i].y, 0.f, 1.f));
}

// On an overlay canvas world units are screen pixels, because PlaceCanvas centres and scales it in
// pixels. On a world-space canvas the result is in world units.
UiRect RectTransform::screenRect() const {
    Vec3 c[4];
    GetWorldCorners(c);
    return BoundsOf(c);
}

// Tests the box round the corners, so for a turned rectangle points just outside its edges can
// count as inside.
bool RectTransform::ContainsScreenPoint(const Vec2& screen) const { return screenRect().Contains(screen); }

// The result is measured from the pivot, in the rectangle's own units, and so can be compared with
// localRect().
Vec2 RectTransform::ScreenToLocal(const Vec2& screen) const {
    SyncChain();
    const Mat4 inv = glm::inverse(transform().localToWorld());
    const Vec4 p = inv * Vec4(screen.x, screen.y, 0.f, 1.f);
    return {p.x, p.y};
}

// The anchored position comes last because its reference is worked out from the anchors, pivot and
// parent size as they then stand.
void RectTransform::Set(const Vec2& aMin, const Vec2& aMax, const Vec2& piv, const Vec2& sd, const Vec2& anchored) {
    anchorMin = aMin;
    anchorMax = aMax;
    pivot = piv;
    sizeDelta = sd;
    SetAnchoredPosition(anchored);
}

// Anchors at the parent's two corners and a sizeDelta of zero give exactly the parent's size; the
// middle pivot at offset zero lays centre on centre.
void RectTransform::Stretch() { Set(Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(0)); }

// ------------------------------------------------------------------ Canvas

float Canvas::scaleFactor() const {
    // Checked against the global stamp alone, so a change to the canvas settings or the screen
    // size has to raise that stamp to be noticed here.
    const uint64_t stamp = GlobalLayoutStamp();
    if (factorStamp_ != stamp) {
        factor_ = ComputeScaleFactor();
        factorStamp_ = stamp;
    }
    return factor_;
}

// Blends the width and height ratios by their logarithms, so that doubling one and halving the
// other cancel out. With a reference of 1920 x 1080, a screen of 3840 x 1080 and a match of 0.5:
// lw = 1, lh = 0, and the factor is 2^0.5, about 1.41. A match of 0 follows the width, 1 the
// height.
float Canvas::ComputeScaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1.f;
    const Vec2& referenceResolution = this->referenceResolution;
    const UiModule* ui = engine().GetModule<UiModule>();
    const float w = ui ? static_cast<float>(ui->screenWidth()) : referenceResolution.x;
    const float h = ui ? static_cast<float>(ui->screenHeight()) : referenceResolution.y;
    // The ratios and their logarithms need positive sizes; otherwise the canvas stays unscaled.
    if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
    const float m = std::clamp(matchWidthOrHeight.value(), 0.f, 1.f);
    const float lw = std::log2(w / referenceResolution.x);
    const float lh = std::log2(h / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

void Canvas::Awake() {
    // The flag sends this rectangle down the general path in SyncRange, where a nested canvas is
    // handled.
    RectOf(gameObject()).onCanvas_ = true;
    UiModule::Of(engine()).AddCanvas(this);
}

// Placed at once, so code that runs before the next layout pass already finds the canvas at its
// position and scale. The module is only looked up here; Awake is what creates it.
void Canvas::OnEnable() {
    if (auto* ui = engine().GetModule<UiModule>()) {
        ui->PlaceCanvas(*this);
        ui->fullLayout_ = true;  // its tree missed the passes while it was off
    }
}

void Canvas::OnDisable() {}

// ------------------------------------------------------------------ Button

Color Button::tint() const {
    // Disabled goes before pressed, so a button switched off while held shows as disabled. Collect
    // multiplies the colour onto the target graphic and leaves the graphic's own colour untouched.
    if (!IsInteractable()) return disabledColor;
    if (isPressed()) return pressedColor;
    return normalColor;
}

bool Button::IsInteractable() const { return interactable && GroupsAllowInteraction(gameObject()); }

// Used by SubmitFocus. It has to test for an active button itself, whereas a pointer click gets
// here through HandlerFor, which has already passed over inactive ones.
void Button::Click() {
    if (IsInteractable() && isActiveAndEnabled()) onClick.Invoke();
}

void Button::Awake() {
    // Falls back to a graphic on the same object when no target has been assigned by now.
    if (!targetGraphic) targetGraphic = Ref<Graphic>(GetComponent<Graphic>());
}

// A button hidden while held would otherwise still count as pressed when it is shown again.
void Button::OnDisable() { pressed_ = over_ = false; }

// Two flags, because PointerMove rewrites over_ while the button is held, as the pointer leaves it
// and comes back.
void Button::OnPointerDown(const PointerEvent&) { pressed_ = over_ = true; }

void Button::OnPointerUp(const PointerEvent&) { pressed_ = over_ = false; }

void Button::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnDrag(const PointerEvent&) {}

// ------------------------------------------------------------------ Slider

float Slider::normalizedValue() const {
    // Equal ends would divide by zero. Swapped ends work: with min 10, max 0 and value 7.5 the
    // result is -2.5 / -10 = 0.25.
    if (max_ == min_) return 0.f;
    return std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f);
}

// Infinities and NaN are ignored and the old bound stays. Otherwise the value goes through Set
// again, to be fitted to the new range.
void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) return;
    min_ = v;
    Set(value_, true);
}

// Works like SetMinValue, and may move the value: at 8, a new maximum of 5 with a minimum of 0
// makes it 5 and tells the listeners.
void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) return;
    max_ = v;
    Set(value_, true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    // NaN has to be replaced here, since a clamp would let it through.
    if (std::isnan(v)) v = min_;
    // The bounds are put in order because std::clamp requires the lower one first, while min_ may
    // be above max_.
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // The value and visuals are up to date before listeners run. Setting the value it already has
    // raises no event, so a listener that writes the same value back does not loop.
    const bool changed = v != value_;
    value_ = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

bool Slider::IsInteractable() const { return interactable && GroupsAllowInteraction(gameObject()); }

void Slider::Awake() { UpdateVisuals(); }

// Works by anchors alone, and layout turns them into places. The fill spans from the starting edge
// to the value: at t = 0.25, RightToLeft gives it the anchors 0.75 to 1.
void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        switch (direction) {
            case Direction::LeftToRight: f->anchorMin = {0, 0}; f->anchorMax = {t, 1}; break;
            case Direction::RightToLeft: f->anchorMin = {1 - t, 0}; f->anchorMax = {1, 1}; break;
            case Direction::BottomToTop: f->anchorMin = {0, 0}; f->anchorMax = {1, t}; break;
            case Direction::TopToBottom: f->anchorMin = {0, 1 - t}; f->anchorMax = {1, 1}; break;
        }
    }
    // Along the slider both anchors are the same, so the handle keeps its own sizeDelta as its
    // length and just travels; across it the anchors span the whole area.
    if (RectTransform* h = handleRect.get()) {
        switch (direction) {
            case Direction::LeftToRight: h->anchorMin = {t, 0}; h->anchorMax = {t, 1}; break;
            case Direction::RightToLeft: h->anchorMin = {1 - t, 0}; h->anchorMax = {1 - t, 1}; break;
            case Direction::BottomToTop: h->anchorMin = {0, t}; h->anchorMax = {1, t}; break;
            case Direction::TopToBottom: h->anchorMin = {0, 1 - t}; h->anchorMax = {1, 1 - t}; break;
        }
    }
}

void Slider::SetFromPointer(const Vec2& screen) {
    // The fill's (or handle's) parent is the area the value spans.
    const RectTransform* area = nullptr;
    if (RectTransform* f = fillRect.get()) area = f->parentRect();
    if (!area)
        if (RectTransform* h = handleRect.get()) area = h->parentRect();
    // With neither a fill nor a handle that has a parent rectangle, the slider's own rectangle is
    // the area.
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    // Both values are measured from the area's pivot. For an area 200 wide with a middle pivot,
    // r.x is -100; a pointer at local -50 gives t = 50 / 200 = 0.25, which RightToLeft turns into
    // 0.75.
    const Vec2 local = area->ScreenToLocal(screen);
    const UiRect r = area->localRect();
    float t = 0.f;
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    if (horizontal)
        t = r.width > 0 ? (local.x - r.x) / r.width : 0.f;
    else
        t = r.height > 0 ? (local.y - r.y) / r.height : 0.f;
    // A pointer dragged past the end of the area holds the value at that end.
    t = std::clamp(t, 0.f, 1.f);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.f - t;
    SetNormalizedValue(t);
}

// A press sets the value straight away, without waiting for a drag.
void Slider::OnPointerDown(const PointerEvent& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

// Asked again at each step, so a slider switched off during a drag stops following.
void Slider::OnDrag(const PointerEvent& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

// -------------------------------------------------------------- ScrollRect

void ScrollRect::OnBeginDrag(const PointerEvent&) {}

void ScrollRect::OnDrag(const PointerEvent& e) { ScrollBy(e.delta); }

// Moves first, then measures content and view on screen and takes back whatever went too far.
// Without clampToContent, or without a view to measure against, the move stands as it is.
void ScrollRect::ScrollBy(const Vec2& screenDelta) {
    RectTransform* c = content.get();
    if (!c) return;
    const RectTransform* view = viewport.get();
    if (!view) view = GetComponent<RectTransform>();
    // Screen pixels to the content's parent units.
    const Transform* parent = c->transform().parent();
    // 30 pixels under a parent scaled by 1.5 are 20 units. An axis with a scale of zero does not
    // move, which avoids the division.
    const Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
    auto toParent = [&](Vec2 d) {
        return Vec2(ps.x != 0 ? d.x / ps.x : 0.f, ps.y != 0 ? d.y / ps.y : 0.f);
    };
    Vec2 d(horizontal ? screenDelta.x : 0.f, vertical ? screenDelta.y : 0.f);
    c->SetAnchoredPosition(c->anchoredPosition() + toParent(d));
    if (!clampToContent || !view) return;
    const UiRect cr = c->screenRect(), vr = view->screenRect();
    // Returns the shift, in pixels, that puts one axis right. Content at 120..620 in a view at
    // 100..400 is larger and leaves a gap of 20, so the answer is -20. Content at 90..190 is
    // smaller and sticks out by 10, so the answer is 10.
    auto correct = [](float c0, float c1, float v0, float v1) {
        if (c1 - c0 >= v1 - v0) {  // larger than the view: must cover it
            if (c0 > v0) return v0 - c0;
            if (c1 < v1) return v1 - c1;
        } else {                   // smaller: must stay inside it
            if (c0 < v0) return v0 - c0;
            if (c1 > v1) return v1 - c1;
        }
        return 0.f;
    };
    Vec2 fix(horizontal ? correct(cr.x, cr.xMax(), vr.x, vr.xMax()) : 0.f,
             vertical ? correct(cr.y, cr.yMax(), vr.y, vr.yMax()) : 0.f);
    // The anchored position is read again because the first move has changed it; the correction is
    // in pixels and needs the same conversion.
    if (fix != Vec2(0)) c->SetAnchoredPosition(c->anchoredPosition() + toParent(fix));
}

// -------------------------------------------------------------- InputField

void InputField::SetText(const std::string& utf8) {
    // The limit counts code points, not bytes, so cutting cannot split a character's UTF-8
    // sequence. A limit of zero or less means none.
    std::u32string s = Printable(Decode(utf8));
    if (characterLimit > 0 && static_cast<int>(s.size()) > characterLimit) s.resize(static_cast<size_t>(characterLimit));
    const std::string before = text_;
    text_ = EncodeUtf8(s);
    caret_ = anchor_ = static_cast<int>(s.size());
    Changed(text_ != before);
}

void InputField::SetTextWithoutNotify(const std::string& utf8) {
    // Follows the same steps as SetText but raises no event; the text component and the
    // placeholder are still refreshed.
    std::u32string s = Printable(Decode(utf8));
    if (characterLimit > 0 && static_cast<int>(s.size()) > characterLimit) s.resize(static_cast<size_t>(characterLimit));
    text_ = EncodeUtf8(s);
    caret_ = anchor_ = static_cast<int>(s.size());
    Changed(false);
}

bool InputField::IsInteractable() const { return interactable && GroupsAllowInteraction(gameObject()); }

void InputField::ActivateInputField() {
    if (!IsInteractable() || !isActiveAndEnabled()) return;
    UiModule::Of(engine()).SetFocus(this);
}

// Without the test, a field that is not being edited would take the focus away from the one that
// is.
void InputField::DeactivateInputField() {
    if (!focused_) return;
    UiModule::Of(engine()).SetFocus(nullptr);
}

// cp counts code points and is held within the text. Any selection is dropped, since caret and
// anchor end up together.
void InputField::SetCaretPosition(int cp) {
    const int n = static_cast<int>(Decode(text_).size());
    caret_ = anchor_ = std::clamp(cp, 0, n);
    Changed(false);
}

// The limit shortens what is added, not what stays. With a limit of 5, "abcd" with "bc" selected
// and "xyzw" coming in: "ad" is left, there is room for 3, the result is "axyzd" and the caret is
// at 1 + 3 = 4. With nothing selected this is a plain insert. Callers compare the text and call
// Changed themselves.
void InputField::ReplaceSelection(const std::string& utf8) {
    std::u32string s = Decode(text_);
    const int n = static_cast<int>(s.size());
    int b = std::clamp(selectionBegin(), 0, n), e = std::clamp(selectionEnd(), 0, n);
    std::u32string add = Printable(Decode(utf8));
    s.erase(static_cast<size_t>(b), static_cast<size_t>(e - b));
    if (characterLimit > 0) {
        const int room = std::max(0, characterLimit - static_cast<int>(s.size()));
        if (static_cast<int>(add.size()) > room) add.resize(static_cast<size_t>(room));
    }
    s.insert(static_cast<size_t>(b), add);
    text_ = EncodeUtf8(s);
    caret_ = anchor_ = b + static_cast<int>(add.size());
}

// Text that arrives here ends a composition in progress: the preview is dropped before the text
// goes in.
void InputField::InsertText(const std::string& utf8) {
    if (!IsInteractable()) return;
    const std::string before = text_;
    composition_.clear();
    compositionCursor_ = 0;
    ReplaceSelection(utf8);
    Changed(text_ != before);
}

// The composition is kept apart from text_, so listeners hear nothing until text is really
// inserted. The cursor is clamped after control characters are gone, against the length that is
// left.
void InputField::SetComposition(const std::string& utf8, int cursor) {
    composition_ = EncodeUtf8(Printable(Decode(utf8)));
    compositionCursor_ = std::clamp(cursor, 0, static_cast<int>(Decode(composition_).size()));
    Changed(false);
}

void InputField::KeyPress(UiKey key, bool shift) {
    if (!IsInteractable()) return;
    std::u32string s = Decode(text_);
    const int n = static_cast<int>(s.size());
    // Caret and anchor are fitted to the text first, because the erases below use them as indexes.
    caret_ = std::clamp(caret_, 0, n);
    anchor_ = std::clamp(anchor_, 0, n);
    const std::string before = text_;
    const bool hasSelection = caret_ != anchor_;
    switch (key) {
        case UiKey::Backspace:
        case UiKey::Delete:
            // With a selection, both keys just remove it. Without one, Backspace takes the code
            // point before the caret and Delete the one after; at the ends of the text nothing
            // happens and no event is raised.
            if (hasSelection) {
                ReplaceSelection("");
            } else if (key == UiKey::Backspace && caret_ > 0) {
                s.erase(static_cast<size_t>(caret_ - 1), 1);
                text_ = EncodeUtf8(s);
                caret_ = anchor_ = caret_ - 1;
            } else if (key == UiKey::Delete && caret_ < n) {
                s.erase(static_cast<size_t>(caret_), 1);
                text_ = EncodeUtf8(s);
                anchor_ = caret_;
            }
            break;
        case UiKey::Left:
        case UiKey::Right: {
            const int dir = key == UiKey::Left ? -1 : 1;
            // An arrow without shift closes a selection at the side it points to instead of
            // stepping: with 2..5 selected, Left goes to 2 and Right to 5.
            if (!shift && hasSelection) {
                caret_ = anchor_ = dir < 0 ? selectionBegin() : selectionEnd();
            } else {
                caret_ = std::clamp(caret_ + dir, 0, n);
                // With shift the anchor stays put, and the selection is what lies between it and
                // the caret.
                if (!shift) anchor_ = caret_;
            }
            break;
        }
        case UiKey::Home:
            caret_ = 0;
            if (!shift) anchor_ = caret_;
            break;
        case UiKey::End:
            caret_ = n;
            if (!shift) anchor_ = caret_;
            break;
        case UiKey::SelectAll:
            anchor_ = 0;
            caret_ = n;
            break;
        case UiKey::Submit:
        case UiKey::Cancel:
            // Both keys end editing and keep the text as typed. The return skips Changed because
            // SetFocus has already refreshed the field and raised onEndEdit.
            DeactivateInputField();
            return;
    }
    Changed(text_ != before);
}

// Shows the composition at the caret without storing it: "ab" with the caret at 1 and "x" being
// composed reads "axb".
std::string InputField::displayText() const {
    if (composition_.empty()) return text_;
    std::u32string s = Decode(text_);
    const size_t at = static_cast<size_t>(std::clamp(caret_, 0, static_cast<int>(s.size())));
    s.insert(at, Decode(composition_));
    return EncodeUtf8(s);
}

// Without a selection both ends are the same and the result is empty.
std::string InputField::selectedText() const {
    const std::u32string s = Decode(text_);
    const int n = static_cast<int>(s.size());
    const int b = std::clamp(selectionBegin(), 0, n), e = std::clamp(selectionEnd(), 0, n);
    return EncodeUtf8(s.substr(static_cast<size_t>(b), static_cast<size_t>(e - b)));
}

// Text and placeholder are refreshed before the event, so a listener sees them in step with the
// text. The placeholder shows while neither typed nor composed text is there.
void InputField::Changed(bool notify) {
    if (Text* t = textComponent.get()) t->SetText(displayText());
    if (GameObject* p = placeholder.get()) p->SetActive(text_.empty() && composition_.empty());
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::OnPointerDown(const PointerEvent&) {
    if (!IsInteractable()) return;
    // For a field that already has the focus this changes nothing, but the caret below still
    // moves.
    ActivateInputField();
    caret_ = anchor_ = static_cast<int>(Decode(text_).size());  // no glyph metrics here: caret to the end
    Changed(false);
}

void InputField::OnDisable() {
    // Lose focus quietly: end-of-edit callbacks must not run during teardown.
    if (!focused_) return;
    // The flag is cleared directly because going through SetFocus would raise onEndEdit.
    focused_ = false;
    composition_.clear();
    if (auto* ui = engine().GetModule<UiModule>())
        if (ui->focused_.get() == this) ui->focused_.reset();
}

// If OnDisable has already run, focused_ is false and the second call returns at once.
void InputField::OnDestroy() { OnDisable(); }

// ---------------------------------------------------------------- UiModule

// A new module changes what the screen size reads as.
UiModule::UiModule(Engine& engine) : engine_(engine) { MarkLayoutStale(); }
UiModule::~UiModule() = default;

// Creates the module on first use. Code that must work without one, such as ComputeSize, calls
// GetModule instead and handles null.
UiModule& UiModule::Of(Engine& engine) {
    if (auto* m = engine.GetModule<UiModule>()) return *m;
    return engine.EmplaceModule<UiModule>(engine);
}

// Sizes below 1 are raised to 1. Layout runs before the return, so positions read next already fit
// the new screen.
void UiModule::SetScreenSize(int width, int height) {
    const int w = std::max(1, width), h = std::max(1, height);
    if (w != width_ || h != height_) MarkLayoutStale();
    width_ = w;
    height_ = h;
    Layout();
}

void UiModule::AddCanvas(Canvas* c) {
    // A canvas is listed once, however often it is added.
    for (auto& r : canvases_)
        if (r.get() == c) return;
    canvases_.push_back(Ref<Canvas>(c));
    canvasesChanged_ = true;
}

// Entries whose canvas is already gone are cleared out in the same sweep.
void UiModule::RemoveCanvas(Canvas* c) {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [c](const Ref<Canvas>& r) { return !r || r.get() == c; }),
                    canvases_.end());
    canvasesChanged_ = true;
}

std::vector<Canvas*> UiModule::canvases() const {
    std::vector<Canvas*> out;
    for (auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && IsRootCanvas(*c)) out.push_back(c);
    // A stable sort, so canvases with the same sorting order keep the order in which they were
    // added.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

// The middle of the canvas goes to the middle of the screen in pixels, (960, 540) on 1920 x 1080,
// and its scale makes one canvas unit f pixels. Position, rotation and scale are written only when
// they differ, so an unchanged canvas does not count as moved at each pass.
void UiModule::PlaceCanvas(Canvas& c) {
    if (c.renderMode != Canvas::RenderMode::ScreenSpaceOverlay || !IsRootCanvas(c)) return;
    Transform& t = c.transform();
    const float f = c.scaleFactor();
    const Vec3 centre(static_cast<float>(width_) * 0.5f, static_cast<float>(height_) * 0.5f, 0.f);
    if (t.position() != centre) t.SetPosition(centre);
    if (t.rotation() != QuatIdentity()) t.SetRotation(QuatIdentity());
    if (t.localScale() != Vec3(f)) t.SetLocalScale(Vec3(f));
    if (auto* r = c.GetComponent<RectTransform>()) {
        // The pivot must be the middle, or a rectangle centred on the screen would not cover it.
        r->pivot = Vec2(0.5f);
        r->anchorMin = r->anchorMax = Vec2(0.5f);
    }
}

void UiModule::Layout() {
    // Drop dead canvases.
    const size_t before = canvases_.size();
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& r) { return !r; }),
                    canvases_.end());
    if (canvases_.size() != before) canvasesChanged_ = true;
    // Dead canvases have to be gone by now, because BuildLayoutTrees uses each entry without a
    // null test.
    if (canvasesChanged_ || layoutVersion_ != HierarchyVersion()) BuildLayoutTrees();
    // Canvases first: placing one touches its own tree only.
    for (const LayoutTree& tree : layoutTrees_)
        if (tree.canvas->isActiveAndEnabled()) PlaceCanvas(*tree.canvas);
    // A global change can concern rectangles that are not in the queue, so just the full pass is
    // sure to reach them.
    if (GlobalLayoutStamp() != laidOutGlobal_) fullLayout_ = true;
    if (fullLayout_) {
        for (const LayoutTree& tree : layoutTrees_) SyncTree(tree);
    } else {
        SyncQueued();
    }
    // Cleared after the syncing, so rectangles that queued because the pass itself moved them are
    // let go too and do not start another round.
    for (RectTransform* r : layoutQueue_) r->queued_ = false;
    layoutQueue_.clear();
    fullLayout_ = false;
    // The stamp this pass has dealt with; the next pass compares against it to find out whether
    // anything global happened in between.
    laidOutGlobal_ = GlobalLayoutStamp();
}

// Copies the transforms under each root canvas into one array, parents before children, so a
// subtree is an unbroken run. The new build number makes the indexes held by rectangles that are
// no longer reached count as out of date.
void UiModule::BuildLayoutTrees() {
    ++layoutBuild_;
    layoutNodes_.clear();
    layoutTrees_.clear();
    for (auto& r : canvases_) {
        Canvas* c = r.get();
        if (!IsRootCanvas(*c)) {
            layoutTrees_.push_back({c, -1, -1});  // placed, but laid out from its root
            continue;
        }
        const int tree = static_cast<int>(layoutTrees_.size());
        // The canvas's own rectangle is not a node. layoutRoot_ marks that its index is into
        // layoutTrees_, not layoutNodes_.
        if (RectTransform* rt = c->GetComponent<RectTransform>()) {
            rt->layoutRoot_ = true;
            rt->layoutIndex_ = tree;
            rt->layoutBuild_ = layoutBuild_;
        }
        const int begin = static_cast<int>(layoutNodes_.size());
        // The children get parent -1, meaning directly below the canvas. Nodes alone are added
        // here, so the tree index taken above is still right at the push that follows.
        for (int i = 0; i < c->transform().childCount(); ++i) AddLayoutNodes(*c->transform().GetChild(i), -1, tree);
        layoutTrees_.push_back({c, begin, static_cast<int>(layoutNodes_.size())});
    }
    layoutStamps_.resize(layoutNodes_.size());
    layoutVersion_ = HierarchyVersion();
    canvasesChanged_ = false;
    fullLayout_ = true;  // the copy is new: nothing is known of it
}

void UiModule::AddLayoutNodes(Transform& t, int parent, int tree) {
    const int self = static_cast<int>(layoutNodes_.size());
    RectTransform* rt = t.gameObject().GetComponent<RectTransform>();
    if (rt) {
        rt->layoutRoot_ = false;
        rt->layoutIndex_ = self;
        rt->layoutBuild_ = layoutBuild_;
    }
    // The end is not known until the children are in, so it is filled in below. That goes by index
    // because the vector may move while it grows. A node at 3 with two leaf children at 4 and 5
    // gets end 6.
    layoutNodes_.push_back({&t, rt, parent, 0, tree});
    for (int i = 0; i < t.childCount(); ++i) AddLayoutNodes(*t.GetChild(i), self, tree);
    layoutNodes_[static_cast<size_t>(self)].end = static_cast<int>(layoutNodes_.size());
}

void UiModule::SyncTree(const LayoutTree& tree) {
    Canvas* c = tree.canvas;
    // A nested canvas is reached from its root's walk (a node's sync reads
    // only its parent's size, never its place, so one pass does).
    if (!c->isActiveAndEnabled() || tree.begin < 0) return;
    RectTransform* rt = c->GetComponent<RectTransform>();
    if (!rt) return;
    // The canvas's stamp is where the top nodes start from.
    SyncRange(tree.begin, tree.end, rt->LayoutStamp());
}

// Parents first, each node's layout stamp handed down (the newest of its
// own and its parent's): a node whose stamp has not moved keeps its anchor
// reference and only looks at its local position.
void UiModule::SyncRange(int begin, int end, uint64_t outerStamp) {
    const uint64_t global = GlobalLayoutStamp();
    for (int i = begin; i < end;) {
        const LayoutNode& node = layoutNodes_[static_cast<size_t>(i)];
        if (!node.t->gameObject().activeSelf()) {
            i = node.end;  // an inactive subtree is left as it is
            continue;
        }
        uint64_t stamp = global;  // a plain transform: its children have no parent rectangle
        if (RectTransform* rt = node.rt) {
            // A parent before the start of the range was not visited in this walk, so its stamp
            // comes from the caller; for the others it was stored earlier in the loop.
            const uint64_t parent = node.parent < begin ? outerStamp : layoutStamps_[static_cast<size_t>(node.parent)];
            stamp = std::max(parent, rt->inputsEdit_);
            // A canvas below a canvas, or one below plain transforms: the
            // general path knows its special cases.
            if (rt->onCanvas_) {
                rt->Sync();
                stamp = rt->LayoutStamp();
            } else {
                rt->SyncToParent(stamp);
            }
        }
        layoutStamps_[static_cast<size_t>(i)] = stamp;
        ++i;
    }
}

// The node and its ancestors are checked up to the canvas; whatever lies above the canvas is
// covered by the canvas being active.
bool UiModule::NodeShown(int index) const {
    const LayoutNode& node = layoutNodes_[static_cast<size_t>(index)];
    if (!layoutTrees_[static_cast<size_t>(node.tree)].canvas->isActiveAndEnabled()) return false;
    for (int i = index; i >= 0; i = layoutNodes_[static_cast<size_t>(i)].parent)
        if (!layoutNodes_[static_cast<size_t>(i)].t->gameObject().activeSelf()) return false;
    return true;
}

// What the full pass would find changed, it finds here: a rectangle whose
// reference or position can have moved is in the queue (its inputs were
// written, its transform moved, it was enabled), or lies under one that is.
// A hidden one is left, as the full pass leaves it; enabled again, it queues.
void UiModule::SyncQueued() {
    queuedNodes_.clear();
    for (RectTransform* r : layoutQueue_) {
        if (r->layoutBuild_ != layoutBuild_) continue;  // on no tree: no pass would sync it
        if (r->layoutRoot_) {
            SyncTree(layoutTrees_[static_cast<size_t>(r->layoutIndex_)]);  // a node of it synced again is no change
            continue;
        }
        queuedNodes_.push_back(r->layoutIndex_);
    }
    // In index order an ancestor comes before what lies under it, so one running end is enough to
    // skip nodes already done. With 3 (end 8), 5 and 9 queued, 3 syncs 3 to 7, 5 is below 8 and
    // skipped, and 9 is synced by itself.
    std::sort(queuedNodes_.begin(), queuedNodes_.end());
    int covered = -1;  // one past the last subtree synced
    for (int i : queuedNodes_) {
        if (i < covered) continue;
        const LayoutNode& node = layoutNodes_[static_cast<size_t>(i)];
        if (!NodeShown(i)) continue;
        // The parent is asked for its stamp directly, since layoutStamps_ may still hold a value
        // from an earlier pass. A plain transform as parent passes down just the global stamp.
        uint64_t outer = GlobalLayoutStamp();
        if (node.parent < 0) {
            if (RectTransform* root = layoutTrees_[static_cast<size_t>(node.tree)].canvas->GetComponent<RectTransform>())
                outer = root->LayoutStamp();
        } else if (RectTransform* p = layoutNodes_[static_cast<size_t>(node.parent)].rt) {
            outer = p->LayoutStamp();
        }
        SyncRange(i, node.end, outer);
        covered = node.end;
    }
}

void UiModule::LateUpdate(float, float) {
    // The ring is drawn round the control's screen rectangle, so layout has to be settled first.
    Layout();
    PlaceFocusRing();
}

// ------------------------------------------------------------ key focus

GameObject* UiModule::TopmostAt(const Vec2& screen) {
    // Searches the hit list as it was last built, so callers refresh it first. Later entries are
    // drawn on top, hence from the back. Where a mask applies, the point must lie in the clip as
    // well as in the rectangle.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        if (!it->rect.Contains(screen)) continue;
        if (it->clipped && !it->clip.Contains(screen)) continue;
        if (GameObject* o = it->obj.get()) return o;
    }
    return nullptr;
}

namespace {

// The scroll view whose content holds the control, if any.
ScrollRect* ScrollViewOf(PointerHandler& h) {
    for (Transform* t = h.transform().parent(); t; t = t->parent()) {
        auto* s = t->gameObject().GetComponent<ScrollRect>();
        RectTransform* c = s ? s->content.get() : nullptr;
        if (!c) continue;
        // The control must lie in the view's content, not merely under the view, so that a button
        // in its frame is not treated as something that scrolls. If it does not, the search goes
        // on further up.
        for (Transform* u = &h.transform(); u; u = u->parent())
            if (u == &c->transform()) return s;
    }
    return nullptr;
}

// The same choice as in ScrollBy: without a viewport the scroll view's own rectangle is the
// window.
RectTransform* ViewportOf(ScrollRect& s) {
    RectTransform* v = s.viewport.get();
    return v ? v : s.GetComponent<RectTransform>();
}

// The root itself counts as inside; a null object does not.
bool InSubtree(const GameObject* o, const GameObject& root) {
    for (const Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

}  // namespace

// Visible, interactable, on screen and not covered at its centre (a
// dimmer over the menu hides the menu's buttons from the keys as well).
// A control in a scroll view's content counts while the view itself is
// uncovered: it is scrolled into view when it takes the focus.
bool UiModule::Focusable(PointerHandler& h) {
    if (!h.isActiveAndEnabled() || !h.IsInteractable()) return false;
    // The key focus stops at buttons and input fields; sliders and scroll views are passed over.
    if (!dynamic_cast<Button*>(&h) && !dynamic_cast<InputField*>(&h)) return false;
    auto* rt = h.GetComponent<RectTransform>();
    Canvas* c = rt ? rt->canvas() : nullptr;
    if (!c || !c->navigable || c->renderMode != Canvas::RenderMode::ScreenSpaceOverlay) return false;
    const UiRect r = rt->screenRect();
    if (r.width < 1.f || r.height < 1.f) return false;
    if (ScrollRect* s = ScrollViewOf(h)) {
        RectTransform* view = ViewportOf(*s);
        const UiRect vr = view ? view->screenRect() : UiRect{};
        if (vr.width < 1.f || vr.height < 1.f) return false;
        const Vec2 v = vr.center();
        if (v.x < 0 || v.y < 0 || v.x >= width_ || v.y >= height_) return false;
        // Going through HandlerFor means that an icon or label lying over the middle of a button
        // still leads to the button. Scrolled out of sight, the control passes if what is on top
        // at the middle of the view belongs to the scroll view.
        const bool visible = vr.Contains(r.center()) && HandlerFor(TopmostAt(r.center()), false) == &h;
        return visible || InSubtree(TopmostAt(v), s->gameObject());
    }
    const Vec2 centre = r.center();
    if (centre.x < 0 || centre.y < 0 || centre.x >= width_ || centre.y >= height_) return false;
    return HandlerFor(TopmostAt(centre), false) == &h;
}

// Moves by the smallest distance that brings the control's edge to the view's: in a view at
// 100..400, a control at 380..460 gives d = 400 - 460 = -60. ScrollBy still applies the locked
// axes and the limits.
void UiModule::ScrollIntoView(PointerHandler& h) {
    ScrollRect* s = ScrollViewOf(h);
    RectTransform* view = s ? ViewportOf(*s) : nullptr;
    auto* rt = h.GetComponent<RectTransform>();
    if (!view || !rt) return;
    const UiRect r = rt->screenRect(), vr = view->screenRect();
    Vec2 d(0);
    if (r.x < vr.x) d.x = vr.x - r.x;
    else if (r.xMax() > vr.xMax()) d.x = vr.xMax() - r.xMax();
    if (r.y < vr.y) d.y = vr.y - r.y;
    else if (r.yMax() > vr.yMax()) d.y = vr.yMax() - r.yMax();
    if (d != Vec2(0)) s->ScrollBy(d);
}

std::vector<PointerHandler*> UiModule::FocusableControls() {
    RefreshHits();
    std::vector<PointerHandler*> out;
    for (const HitEntry& e : hits_) {
        GameObject* o = e.obj.get();
        PointerHandler* h = o ? HandlerFor(o, false) : nullptr;
        // A control can have several graphics in the hit list, such as a background and a label,
        // and is listed once. A control without a graphic that takes raycasts is not found at all.
        if (!h || std::find(out.begin(), out.end(), h) != out.end()) continue;
        if (Focusable(*h)) out.push_back(h);
    }
    return out;
}

// The focus is checked each time it is asked for, and is lost if the control has since been
// hidden, disabled or covered.
PointerHandler* UiModule::focusedControl() {
    PointerHandler* h = focusedControl_.get();
    if (!h) return nullptr;
    RefreshHits();
    if (!Focusable(*h)) {
        focusedControl_.reset();
        return nullptr;
    }
    return h;
}

bool UiModule::MoveFocus(const Vec2& direction) {
    const std::vector<PointerHandler*> all = FocusableControls();
    if (all.empty()) return false;
    PointerHandler* current = focusedControl();
    auto centre = [](PointerHandler* h) { return h->GetComponent<RectTransform>()->screenRect().center(); };
    PointerHandler* best = nullptr;
    if (!current) {
        // Reading order: the highest row first, then the leftmost in it.
        for (PointerHandler* h : all) {
            // Screen y grows upwards. Middles within one pixel of each other in height count as
            // the same row, so rounding does not upset the order.
            const Vec2 c = centre(h), b = best ? centre(best) : Vec2(0);
            if (!best || c.y > b.y + 1.f || (std::abs(c.y - b.y) <= 1.f && c.x < b.x)) best = h;
        }
    } else {
        const Vec2 from = centre(current);
        const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        // A direction of zero length is taken as to the right.
        const Vec2 dir = len > 0 ? direction / len : Vec2(1, 0);
        // Along a scrolling row the keys keep to the row until it ends.
        ScrollRect* view = ScrollViewOf(*current);
        float bestScore = 0.f;
        // The first pass looks at controls in the same scroll view, the second at the rest too,
        // and only if the first found nothing. From outside a scroll view the first pass is
        // skipped.
        for (int pass = view ? 0 : 1; pass < 2 && !best; ++pass)
        for (PointerHandler* h : all) {
            if (h == current || (pass == 0 && ScrollViewOf(*h) != view)) continue;
            const Vec2 d = centre(h) - from;
            // The dot and cross products split the way to the control into distance ahead and
            // distance to the side. A control not more than a pixel ahead is left out.
            const float along = d.x * dir.x + d.y * dir.y;
            if (along <= 1.f) continue;
            const float across = std::abs(d.x * dir.y - d.y * dir.x);
            // Straight ahead beats nearer but off to the side.
            const float score = along + 2.f * across;
            // The lowest score wins. Going right, a control at (100, 0) scores 100, while one at
            // (60, 30) scores 60 + 2 * 30 = 120 and loses though it is nearer.
            if (!best || score < bestScore) {
                best = h;
                bestScore = score;
            }
        }
    }
    if (!best) return false;
    focusedControl_ = best->ref<PointerHandler>();
    // Scrolled before the ring is placed, since the ring reads where the control then is.
    ScrollIntoView(*best);
    PlaceFocusRing();
    return true;
}

bool UiModule::FocusNext(bool backward) {
    std::vector<PointerHandler*> all = FocusableControls();
    if (all.empty()) return false;
    auto rect = [](PointerHandler* h) { return h->GetComponent<RectTransform>()->screenRect(); };
    std::stable_sort(all.begin(), all.end(),
                     [&](PointerHandler* a, PointerHandler* b) { return rect(a).center().y > rect(b).center().y; });
    // Rows: a control whose middle lies within the height of a row's first
    // control reads in that row.
    std::vector<PointerHandler*> order;
    order.reserve(all.size());
    for (size_t i = 0; i < all.size();) {
        // The list runs from the top down, so the first control left over heads a new row. If it
        // spans y 100 to 140, a control with its middle at 105 joins the row and one at 90 starts
        // the next.
        const UiRect head = rect(all[i]);
        size_t j = i + 1;
        while (j < all.size() && rect(all[j]).center().y >= head.y) ++j;
        // A scrolling row's controls read as one block where its view stands,
        // in their order along the row, however far it is scrolled.
        auto place = [&](PointerHandler* h) {
            ScrollRect* s = ScrollViewOf(*h);
            RectTransform* view = s ? ViewportOf(*s) : nullptr;
            const float x = rect(h).center().x;
            // Sorted first by where the block stands, then by the control's own place within it.
            // Outside a scroll view the two are the same.
            return Vec2(view ? view->screenRect().center().x : x, x);
        };
        std::stable_sort(all.begin() + static_cast<long>(i), all.begin() + static_cast<long>(j),
                         [&](PointerHandler* a, PointerHandler* b) {
                             Vec2 pa = place(a), pb = place(b);
                             // Negating both parts reverses the blocks and the order inside them
                             // together.
                             if (readingRightToLeft) pa = -pa, pb = -pb;
                             return pa.x < pb.x || (pa.x == pb.x && pa.y < pb.y);
                         });
        order.insert(order.end(), all.begin() + static_cast<long>(i), all.begin() + static_cast<long>(j));
        i = j;
    }
    PointerHandler* current = focusedControl();
    const auto at = std::find(order.begin(), order.end(), current);
    const long n = static_cast<long>(order.size());
    // Without a current control it starts at the first, or at the last when going back. Backward
    // adds n - 1 instead of taking 1 away, so the index cannot fall below zero: from 0 of 4, (0 +
    // 3) % 4 = 3.
    long next = 0;
    if (at == order.end()) next = backward ? n - 1 : 0;
    else next = ((at - order.begin()) + (backward ? n - 1 : 1)) % n;
    PointerHandler* h = order[static_cast<size_t>(next)];
    // The sole control already has the focus, so there is nowhere to go.
    if (h == current) return false;
    // Leaving a field being typed in ends the typing: keys follow the focus.
    if (InputField* f = focused_.get(); f && static_cast<PointerHandler*>(f) != h) f->DeactivateInputField();
    focusedControl_ = h->ref<PointerHandler>();
    ScrollIntoView(*h);
    PlaceFocusRing();
    return true;
}

// A button is clicked; an input field starts editing, after which typed keys go to it. False means
// that no control has the focus, so the caller may use the key itself.
bool UiModule::SubmitFocus() {
    PointerHandler* h = focusedControl();
    if (!h) return false;
    if (auto* b = dynamic_cast<Button*>(h)) {
        b->Click();
        return true;
    }
    if (auto* f = dynamic_cast<InputField*>(h)) {
        f->ActivateInputField();
        return true;
    }
    return false;
}

void UiModule::ClearFocusedControl() {
    focusedControl_.reset();
    PlaceFocusRing();
}

void UiModule::PlaceFocusRing() {
    PointerHandler* h = focusedControl_.get();
    if (h) RefreshHits();
    // Tested here as well because the control may have been covered or disabled since the last
    // frame; the ring then goes away along with the focus.
    if (h && !Focusable(*h)) {
        focusedControl_.reset();
        h = nullptr;
    }
    GameObject* ring = focusRing_.get();
    if (!h) {
        if (ring) ring->SetActive(false);
        return;
    }
    if (!ring) {
        // Built the first time a control has the focus and kept for later, with a high sorting
        // order to draw above canvases of lower order.
        Canvas* c = CreateCanvas(engine_, "FocusRing", 32000);
        ring = &c->gameObject();
        engine_.DontDestroyOnLoad(ring);
        for (const char* side : {"Top", "Bottom", "Left", "Right"}) {
            auto* img = CreateUiObject(engine_, side, ring)->AddComponent<Image>();
            // The bars must not enter the hit list, where they would take presses and could cover
            // the control they surround.
            img->raycastTarget = false;
        }
        focusRing_ = ring->ref();
    }
    ring->SetActive(true);
    const float f = ring->GetComponent<Canvas>()->scaleFactor();
    const UiRect r = h->GetComponent<RectTransform>()->screenRect();
    // The bar's thickness follows the canvas scale but does not drop below 3 pixels.
    const float m = focusRingMargin, w = std::max(3.f, 6.f * f);
    // In the order the children were created: top, bottom, left, right. The bars lie inside the
    // control's rectangle widened by the margin: for x 100 to 300 and a margin of 4, the top bar
    // starts at 96 and is 208 wide.
    const UiRect bars[4] = {{r.x - m, r.yMax() + m - w, r.width + 2 * m, w},
                            {r.x - m, r.y - m, r.width + 2 * m, w},
                            {r.x - m, r.y - m, w, r.height + 2 * m},
                            {r.xMax() + m - w, r.y - m, w, r.height + 2 * m}};
    for (int i = 0; i < 4 && i < ring->transform().childCount(); ++i) {
        GameObject& bar = ring->transform().GetChild(i)->gameObject();
        bar.GetComponent<Image>()->color = focusRingColor;
        // Sizes are in canvas units, so pixels are divided by the scale factor; the position below
        // is in world space and stays in pixels.
        RectOf(bar).sizeDelta = Vec2(bars[i].width, bars[i].height) / f;
        const Vec2 c = bars[i].center();
        bar.transform().SetPosition(Vec3(c.x, c.y, 0));
    }
}

void UiModule::SceneUnloading(int) {}

// The list is rebuilt by each refresh, which hit tests and focus queries cause too, so neither the
// reference's contents nor pointers into it should be kept.
const std::vector<UiElement>& UiModule::Elements() {
    RefreshHits();
    return elements_;
}

// Layout comes first because the rectangles and matrices are read as they stand. Canvases are
// walked from the lowest sorting order up and objects parents first, which makes the lists run
// from back to front.
void UiModule::RefreshHits() {
    Layout();
    elements_.clear();
    hits_.clear();
    sorted_.clear();
    for (auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && IsRootCanvas(*c)) sorted_.push_back(c);
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : sorted_) {
        tints_.clear();
        Collect(c->transform(), *c, 1.f, true, false, UiRect{}, Shrink{});
    }
    // Depth counts across all canvases, so it gives one drawing order for the whole screen.
    for (size_t i = 0; i < elements_.size(); ++i) elements_[i].depth = static_cast<int>(i);
}

// Alpha, clip, shrink and the blocking flag are passed by value: a change made here reaches the
// children but not the siblings. An inactive object ends the walk for everything under it.
void UiModule::Collect(Transform& t, const Canvas& canvas, float alpha, bool blocks, bool clipped, UiRect clip,
                       Shrink shrink) {
    GameObject& o = t.gameObject();
    if (!o.activeSelf() || o.destroyRequested()) return;
    const RectTransform* rt = o.GetComponent<RectTransform>();
    // Alphas multiply down the tree, so two nested groups at 0.5 give 0.25. Once a group stops
    // blocking raycasts, a group below cannot turn it on again.
    if (auto* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
        alpha *= std::clamp(g->alpha, 0.f, 1.f);
        blocks = blocks && g->blocksRaycasts;
    }
    const bool world = canvas.renderMode == Canvas::RenderMode::WorldSpace;
    const size_t tintMark = tints_.size();
    Vec3 corners[4];
    UiRect bounds;
    if (rt) {
        const UiRect r = rt->localRect();
        const Mat4 m = t.localToWorld();
        const Vec2 pts[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
        for (int i = 0; i < 4; ++i) corners[i] = Vec3(m * Vec4(pts[i].x, pts[i].y, 0.f, 1.f));
        bounds = BoundsOf(corners);
        if (auto* b = o.GetComponent<Button>(); b && b->isActiveAndEnabled()) {
            // A pressed button shrinks with everything below it, about the middle of its own
            // bounds. A pressed button further down replaces this with its own.
            if (b->isPressed() && b->pressedScale != 1.f) shrink = Shrink{true, bounds.center(), b->pressedScale};
            // Matched by graphic during the walk below. The entry is gone once this object is
            // done, so a tint reaches graphics on the button's object or beneath it.
            if (const Graphic* target = b->targetGraphic.get()) tints_.push_back({target, b->tint()});
        }
        const Vec3 s = t.lossyScale();
        // One number for a scale that may differ by axis: 2 and 8 give sqrt(16) = 4. The absolute
        // value allows for mirrored axes.
        const float scale = std::sqrt(std::abs(s.x * s.y));
        const Vec3 right = Vec3(m * Vec4(1, 0, 0, 0));
        const float rotation = vt::Atan2(right.y, right.x) * kRad2Deg;
        auto emit = [&](const Graphic* g, const Image* img, const Text* txt) {
            if (!g || !g->isActiveAndEnabled()) return;
            UiElement e;
            e.graphic = g;
            e.image = img;
            e.text = txt;
            e.rect = rt;
            e.canvas = &canvas;
            e.worldSpace = world;
            for (int i = 0; i < 4; ++i) {
                e.corners[i] = corners[i];
                if (shrink.on) {
                    // Pulls each corner towards the middle: with the centre at 100, a corner at
                    // 150 and a scale of 0.9 it lands at 145.
                    const Vec2 p = shrink.center + (Vec2(corners[i]) - shrink.center) * shrink.scale;
                    e.corners[i] = Vec3(p.x, p.y, corners[i].z);
                }
            }
            // The rectangle for hits stays at full size, so a press near the edge does not fall
            // off the button as it shrinks.
            e.screenRect = bounds;
            e.rotation = rotation;
            e.scale = scale * (shrink.on ? shrink.scale : 1.f);
            Color col = g->color;
            for (auto& tn : tints_)
                if (tn.graphic == g) col = Mul(col, tn.tint);
            col.a *= alpha;
            e.color = col;
            e.clipped = clipped;
            e.clipRect = clip;
            elements_.push_back(e);
            // World-space canvases are drawn but left out of the hit list.
            if (!world && g->raycastTarget && blocks)
                hits_.push_back(HitEntry{bounds, o.ref(), clipped, clip, blocks});
        };
        // The image goes in before the text, so text on the same object is drawn over it.
        if (auto* img = o.GetComponent<Image>()) emit(img, img, nullptr);
        if (auto* txt = o.GetComponent<Text>()) emit(txt, nullptr, txt);
        // Set after the object's own graphics are listed: a mask clips its children, not itself.
        // Under another mask the children get the overlap of both.
        if (auto* mask = o.GetComponent<RectMask>(); mask && mask->enabled()) {
            clip = clipped ? Intersect(clip, bounds) : bounds;
            clipped = true;
        }
    }
    for (int i = 0; i < t.childCount(); ++i) {
        Transform* ch = t.GetChild(i);
        // A nested canvas draws as part of this one.
        Collect(*ch, canvas, alpha, blocks, clipped, clip, shrink);
    }
    // Back to the length on entry, so this object's tint does not reach its siblings.
    tints_.resize(tintMark);
}

// Does what TopmostAt does, but rebuilds the list first, so the answer fits the current positions.
GameObject* UiModule::HitTest(const Vec2& screen) {
    RefreshHits();
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        if (!it->rect.Contains(screen)) continue;
        if (it->clipped && !it->clip.Contains(screen)) continue;
        if (GameObject* o = it->obj.get()) return o;
    }
    return nullptr;
}

// Climbs from the hit object to the nearest active handler. With needDrag, handlers that do not
// drag are passed over, so a button inside a scroll view leads to the view. A handler that is not
// interactable is still returned: a disabled button stops the press instead of letting one further
// up have it.
PointerHandler* UiModule::HandlerFor(GameObject* hit, bool needDrag) {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        for (auto& c : t->gameObject().components()) {
            auto* h = dynamic_cast<PointerHandler*>(c.get());
            if (!h || !h->isActiveAndEnabled()) continue;
            if (needDrag && !h->handlesDrag()) continue;
            return h;
        }
        if (t->gameObject().GetComponent<Canvas>() && !t->parent()) break;
    }
    return nullptr;
}

// The pointer leads into a vector and holds only until entries are added or removed, which is why
// PointerMove looks it up again after calling a handler.
UiModule::Pointer* UiModule::FindPointer(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

// A pointer is listed from a press that hit the UI until its release.
bool UiModule::IsPointerCaptured(int pointerId) const {
    for (auto& p : pointers_)
        if (p.id == pointerId) return true;
    return false;
}

bool UiModule::PointerDown(int pointerId, const Vec2& screen) {
    // A second press with the same id (a lost release) ends the first.
    if (FindPointer(pointerId)) PointerUp(pointerId, screen, true);
    GameObject* hit = HitTest(screen);
    PointerHandler* handler = hit ? HandlerFor(hit, false) : nullptr;
    // The hit still counts, so the press is used up even though no handler gets it.
    if (handler && !handler->IsInteractable()) handler = nullptr;
    focusedControl_.reset();  // the pointer is in charge again
    // A press anywhere but on the focused field ends its editing.
    if (InputField* f = focused_.get(); f && static_cast<PointerHandler*>(f) != handler) SetFocus(nullptr);
    // False tells the caller that the press met no UI.
    if (!hit) return false;
    // Press and drag may go to different handlers: a button takes the press while the scroll view
    // round it waits for a drag.
    PointerHandler* drag = HandlerFor(hit, true);
    if (drag && !drag->IsInteractable()) drag = nullptr;
    Pointer p;
    p.id = pointerId;
    p.pressPosition = p.last = screen;
    if (handler) p.press = handler->ref<PointerHandler>();
    if (drag) p.drag = drag->ref<PointerHandler>();
    p.hit = hit->ref();
    // Listed before the handler is told, so that inside OnPointerDown the pointer already counts
    // as captured.
    pointers_.push_back(p);
    if (handler) {
        PointerEvent e{pointerId, screen, screen, Vec2(0), hit};
        handler->OnPointerDown(e);
    }
    return true;
}

void UiModule::PointerMove(int pointerId, const Vec2& screen) {
    Pointer* p = FindPointer(pointerId);
    if (!p) return;
    // The step is worked out before last is overwritten on the next line.
    PointerEvent e{pointerId, screen, p->pressPosition, screen - p->last, nullptr};
    p->last = screen;
    // Measured from the press, not from the last event, so a slow drag in small steps also reaches
    // the threshold.
    if (!p->dragging && p->drag && glm::length(screen - p->pressPosition) >= dragThreshold) {
        p->dragging = true;
        // A press that turns into someone else's drag is no click.
        if (p->press && p->press.get() != p->drag.get()) {
            // The stored press is cleared before the call, so the release later sends neither a
            // second OnPointerUp nor a click.
            Ref<PointerHandler> press = p->press;
            p->press.reset();
            press->OnPointerUp(e);
            p = FindPointer(pointerId);
            if (!p) return;
        }
        if (PointerHandler* d = p->drag.get()) d->OnBeginDrag(e);
        p = FindPointer(pointerId);
        if (!p) return;
    }
    if (p->dragging) {
        if (PointerHandler* d = p->drag.get()) d->OnDrag(e);
        return;
    }
    if (auto* b = dynamic_cast<Button*>(p->press.get())) {
        const auto* rt = b->GetComponent<RectTransform>();
        // A button held without dragging follows whether the pointer is still on it.
        b->over_ = rt && rt->ContainsScreenPoint(screen);
    }
}

void UiModule::PointerUp(int pointerId, const Vec2& screen, bool canceled) {
    Pointer* found = FindPointer(pointerId);
    if (!found) return;
    // Copied and taken off the list before any handler runs, so a handler sees the pointer as
    // released and may change the list.
    Pointer p = *found;
    pointers_.erase(pointers_.begin() + (found - pointers_.data()));
    GameObject* hitNow = canceled ? nullptr : HitTest(screen);
    PointerEvent e{pointerId, screen, p.pressPosition, screen - p.last, hitNow};
    if (PointerHandler* h = p.press.get()) {
        h->OnPointerUp(e);
        // A click needs the release to lead to the same handler as the press, with no drag in
        // between. The handler is checked again because OnPointerUp may have destroyed it or
        // switched it off.
        if (!canceled && !p.dragging && p.press && HandlerFor(hitNow, false) == p.press.get() &&
            p.press->IsInteractable())
            p.press->OnPointerClick(e);
    }
    // Sent for a canceled pointer too, so each drag that began is also ended.
    if (p.dragging)
        if (PointerHandler* d = p.drag.get()) d->OnEndDrag(e);
}

// The new field is in place before the old one is told, so an onEndEdit listener already sees the
// new focus. The old field's composition is dropped, not inserted. The event comes last, once
// neither field is half changed.
void UiModule::SetFocus(InputField* f) {
    InputField* old = focused_.get();
    if (old == f) return;
    focused_ = f ? Ref<InputField>(f) : Ref<InputField>();
    if (f) {
        f->focused_ = true;
        f->Changed(false);
    }
    if (old) {
        old->focused_ = false;
        old->composition_.clear();
        old->Changed(false);
        old->onEndEdit.Invoke(old->text_);
    }
}

// False means that no field is being edited, so the caller can use the input for something else. A
// field that refuses the text still gives true.
bool UiModule::TextInput(const std::string& utf8) {
    InputField* f = focused_.get();
    if (!f) return false;
    f->InsertText(utf8);
    return true;
}

bool UiModule::TextComposition(const std::string& utf8, int cursor) {
    InputField* f = focused_.get();
    if (!f) return false;
    f->SetComposition(utf8, cursor);
    return true;
}

bool UiModule::KeyPress(UiKey key, bool shift) {
    InputField* f = focused_.get();
    if (!f) return false;
    f->KeyPress(key, shift);
    return true;
}

// Without a focused field, out is left untouched.
bool UiModule::TextInputRect(UiRect& out) {
    InputField* f = focused_.get();
    if (!f) return false;
    const auto* rt = f->GetComponent<RectTransform>();
    out = rt ? rt->screenRect() : UiRect{};
    return true;
}

// ------------------------------------------------------------- builders

Canvas* CreateCanvas(Engine& engine, const std::string& name, int sortingOrder) {
    GameObject* o = engine.CreateObject(name);
    // The rectangle is added ahead of the canvas, whose Awake asks for one through RectOf.
    RectOf(*o);
    auto* c = o->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
}

GameObject* CreateUiObject(Engine& engine, const std::string& name, GameObject* parent) {
    GameObject* o = engine.CreateObject(name);
    if (parent) o->transform().SetParent(&parent->transform(), false);
    RectOf(*o);
    // The pivot starts on the parent's pivot. The first sync takes that place as it is and works
    // out the anchored position from it. Without a parent the object stands alone at the origin.
    o->transform().SetLocalPosition(Vec3(0));
    return o;
}

}  // namespace vt
