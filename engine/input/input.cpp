/*
 * Queues raw input events and turns them into state that stays fixed for a whole frame. The Inject
 * functions append to pending_, and BeginFrame runs ApplyPending once per frame number, which
 * clears last frame's edges, replays carried events before new ones and rebuilds the touch list.
 * An event that would hide an edge of the same key, button or finger goes to carry_ with all that
 * follow it, so order survives. Presses are offered to pointer receivers and then the UI module,
 * and captures_ remembers who took them. Text, editing keys and focus movement reach the UI last,
 * once the events are applied.
 */
#include "engine/input/input.h"

#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

namespace vt {

namespace {
// Means that no primary press is active. The mouse is pointer -1 and fingers count from 0, so
// neither of those values could serve as the marker.
constexpr int kNoPointer = 0x7fffffff;

// Left and right keys share one modifier bit. Other keys give 0, so the caller can set or clear
// the result in mods_ without testing the key first.
int KeyModsFromSide(KeyCode k) {
    switch (k) {
        case KeyCode::LeftShift: case KeyCode::RightShift: return KeyModShift;
        case KeyCode::LeftControl: case KeyCode::RightControl: return KeyModControl;
        case KeyCode::LeftAlt: case KeyCode::RightAlt: return KeyModAlt;
        case KeyCode::LeftGui: case KeyCode::RightGui: return KeyModGui;
        default: return 0;
    }
}
}  // namespace

// The key tables get one entry per possible key index, so a value that passed KeyIndex can be used
// as a subscript directly.
Input::Input(Engine& engine, int screenWidth, int screenHeight)
    : engine_(engine), screenWidth_(std::max(1, screenWidth)), screenHeight_(std::max(1, screenHeight)),
      keyHeld_(kKeyCodeMax, 0), keyDown_(kKeyCodeMax, 0), keyUp_(kKeyCodeMax, 0) {
    // The member's default of 0 is a valid finger id, so the marker has to be set here before the
    // first press arrives.
    primaryPointer_ = kNoPointer;
}

// Pads still plugged in own their platform handle until this point; injected pads have none and
// are skipped.
Input::~Input() {
    for (Pad& p : pads_)
        if (p.platform) ClosePlatformGamepad(p.platform);
}

// Zero or negative sizes are stored as 1, so the size read back is always positive.
void Input::SetScreenSize(int width, int height) {
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

// An index out of range yields a shared default touch, which has finger id 0 and phase Began. It
// looks like a real contact, so callers compare the index with touchCount() first.
const Touch& Input::GetTouch(int index) const {
    static const Touch kNone{};
    if (index < 0 || index >= static_cast<int>(touches_.size())) return kNone;
    return touches_[index];
}

// The range test comes before the array read, so an unknown button number simply reads as not
// pressed.
bool Input::GetMouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld_[b]; }
bool Input::GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
bool Input::GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }

// Returns the table index of a key, or -1 for None and for values outside 1 to kKeyCodeMax - 1.
// The getters and InjectKey rely on that -1 to keep bad keys away from the tables.
int Input::KeyIndex(KeyCode k) const {
    const int i = static_cast<int>(k);
    return i > 0 && i < kKeyCodeMax ? i : -1;
}

bool Input::GetKey(KeyCode k) const { int i = KeyIndex(k); return i >= 0 && keyHeld_[i]; }
bool Input::GetKeyDown(KeyCode k) const { int i = KeyIndex(k); return i >= 0 && keyDown_[i]; }
bool Input::GetKeyUp(KeyCode k) const { int i = KeyIndex(k); return i >= 0 && keyUp_[i]; }

// Mouse values come from this frame's accumulated movement, so they already depend on frame length
// and should not be multiplied by the frame time again.
float Input::GetAxis(std::string_view name) const {
    if (name == "Mouse X") return mouseDelta_.x * mouseSensitivity;
    if (name == "Mouse Y") return mouseDelta_.y * mouseSensitivity;
    if (name == "Mouse ScrollWheel") return mouseScroll_.y * 0.1f;
    // Opposite keys cancel to 0, while two keys for the same direction still count once: Left with
    // A gives -1, not -2.
    auto axis = [&](KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
        float v = 0.f;
        if (GetKey(neg1) || GetKey(neg2)) v -= 1.f;
        if (GetKey(pos1) || GetKey(pos2)) v += 1.f;
        return v;
    };
    if (name == "Horizontal") return axis(KeyCode::Left, KeyCode::A, KeyCode::Right, KeyCode::D);
    if (name == "Vertical") return axis(KeyCode::Down, KeyCode::S, KeyCode::Up, KeyCode::W);
    return 0.f;
}

// A focused text field that consumed Escape suppresses this for the whole frame, including a press
// of the pad's B in that frame.
bool Input::backPressed() const {
    if (backUsedByUi_) return false;
    return GetKeyDown(KeyCode::Back) || GetGamepadButtonDown(GamepadButton::B);
}

bool Input::GetGamepadButton(GamepadButton b) const {
    const int i = static_cast<int>(b);
    if (i < 0 || i >= static_cast<int>(GamepadButton::Count)) return false;
    for (const Pad& p : pads_)
        if (p.held[i]) return true;
    return false;
}

// Edges are kept per pad, so a second pad pressing a button that another pad already holds still
// reports a press here.
bool Input::GetGamepadButtonDown(GamepadButton b) const {
    const int i = static_cast<int>(b);
    if (i < 0 || i >= static_cast<int>(GamepadButton::Count)) return false;
    for (const Pad& p : pads_)
        if (p.down[i]) return true;
    return false;
}

// Picks the value with the largest magnitude over all pads, keeping its sign, and removes the dead
// zone afterwards. With no pads the result is 0.
float Input::GetGamepadAxis(GamepadAxis a) const {
    const int i = static_cast<int>(a);
    if (i < 0 || i >= static_cast<int>(GamepadAxis::Count)) return 0.f;
    float best = 0.f;
    for (const Pad& p : pads_)
        if (std::abs(p.axis[i]) > std::abs(best)) best = p.axis[i];
    // The upper limit of 0.95 keeps the divisor 1 - dz above zero whatever value the public field
    // was given.
    const float dz = std::clamp(gamepadDeadZone, 0.f, 0.95f);
    const float m = std::abs(best);
    if (m < dz) return 0.f;
    // Rescaling avoids a jump at the edge of the dead zone. With a dead zone of 0.2, a raw -0.6
    // becomes (0.6 - 0.2) / 0.8 = 0.5 and gets its sign back as -0.5.
    return std::copysign(std::min(1.f, (m - dz) / (1.f - dz)), best);
}

// The first source that is not zero wins and sources are never added up. Opposite keys held
// together cancel to zero, so the stick or d-pad may then steer.
Vec2 Input::moveAxes() const {
    const Vec2 keys(GetAxis("Horizontal"), GetAxis("Vertical"));
    if (keys != Vec2(0)) return keys;
    const Vec2 stick(GetGamepadAxis(GamepadAxis::LeftX), GetGamepadAxis(GamepadAxis::LeftY));
    if (stick != Vec2(0)) return stick;
    float x = 0.f, y = 0.f;
    if (GetGamepadButton(GamepadButton::DpadLeft)) x -= 1.f;
    if (GetGamepadButton(GamepadButton::DpadRight)) x += 1.f;
    if (GetGamepadButton(GamepadButton::DpadDown)) y -= 1.f;
    if (GetGamepadButton(GamepadButton::DpadUp)) y += 1.f;
    return Vec2(x, y);
}

// Keeps a local copy besides handing the text to the platform.
void Input::SetClipboardText(const std::string& utf8) {
    clipboard_ = utf8;
    SetPlatformClipboard(utf8);
}

// The pointer leads into pads_, so it is valid only until a pad is added or removed. Returns
// nullptr for an unknown id.
Input::Pad* Input::FindPad(int id) {
    for (Pad& p : pads_)
        if (p.id == id) return &p;
    return nullptr;
}

// Records the wanted state and passes it to the platform at once. Switching off also drops an
// unfinished composition, as no entry is left to commit it.
void Input::SetTextInputActive(bool active, const Vec2& rectMin, const Vec2& rectMax) {
    textInputActive_ = active;
    textRectMin_ = rectMin;
    textRectMax_ = rectMax;
    if (!active) composition_ = Composition{};
    SyncPlatformTextInput();
}

// The second flag covers the release frame, when the capture itself is already gone but the game
// can still see the pointer go up.
bool Input::pointerCapturedByUi() const { return primaryCaptured_ || primaryCaptureLinger_; }

// Null and repeated registrations are ignored, so a receiver is asked at most once per press.
void Input::AddPointerReceiver(PointerReceiver* r) {
    if (r && std::find(receivers_.begin(), receivers_.end(), r) == receivers_.end()) receivers_.push_back(r);
}

void Input::RemovePointerReceiver(PointerReceiver* r) {
    receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), r), receivers_.end());
    // A capture by a receiver that goes away ends quietly; the press stays
    // captured (the game must not pick it up halfway) until released.
    for (auto& c : captures_)
        if (c.receiver == r) c.receiver = nullptr;
}

// ------------------------------------------------------------- injection

void Input::InjectTouch(int fingerId, TouchPhase phase, const Vec2& position) {
    // As with the other Inject functions, nothing changes until the next ApplyPending; the getters
    // keep showing the current frame.
    Raw r(Raw::TouchEv);
    r.id = fingerId;
    r.phase = phase;
    r.pos = position;
    pending_.push_back(std::move(r));
}

void Input::InjectMouseMove(const Vec2& position) {
    Raw r(Raw::MouseMove);
    r.pos = position;
    pending_.push_back(std::move(r));
}

// Numbers outside 0 to 2 are refused here because ApplyPending uses the id as an array index
// unchecked. The press has no position of its own and takes the mouse position in force when it is
// applied.
void Input::InjectMouseButton(int button, bool down) {
    if (button < 0 || button > 2) return;
    Raw r(Raw::MouseButton);
    r.id = button;
    r.down = down;
    pending_.push_back(std::move(r));
}

void Input::InjectMouseWheel(const Vec2& steps) {
    Raw r(Raw::Wheel);
    r.pos = steps;
    pending_.push_back(std::move(r));
}

void Input::InjectKey(KeyCode key, bool down, bool repeat, int mods) {
    // Keys without a table entry stop here, so ApplyPending can use KeyIndex without testing for
    // -1.
    if (KeyIndex(key) < 0) return;
    Raw r(Raw::KeyEv);
    r.key = key;
    r.down = down;
    r.repeat = repeat;
    r.mods = mods;
    pending_.push_back(std::move(r));
}

void Input::InjectText(std::string_view utf8) {
    if (utf8.empty()) return;
    Raw r(Raw::Text);
    // The text is copied because the caller's view may be gone by the time the frame applies it.
    r.text.assign(utf8.data(), utf8.size());
    pending_.push_back(std::move(r));
}

// Unlike InjectText, empty text is queued as well: it is how an input method reports that the
// composition has ended.
void Input::InjectComposition(std::string_view utf8, int cursor, int selectionLength) {
    Raw r(Raw::Compose);
    r.text.assign(utf8.data(), utf8.size());
    r.cursor = std::max(0, cursor);
    r.selLen = std::max(0, selectionLength);
    pending_.push_back(std::move(r));
}

void Input::InjectReleaseAll() { pending_.push_back(Raw(Raw::ReleaseAll)); }

void Input::InjectGamepadAdded(int padId) {
    Raw r(Raw::PadAdd);
    r.id = padId;
    pending_.push_back(std::move(r));
}

void Input::InjectGamepadRemoved(int padId) {
    Raw r(Raw::PadRemove);
    r.id = padId;
    pending_.push_back(std::move(r));
}

// The button index travels in the cursor field of the raw event; InjectGamepadAxis does the same
// with the axis index. Both are range checked here since ApplyPadEvent indexes with them directly.
void Input::InjectGamepadButton(int padId, GamepadButton b, bool down) {
    if (static_cast<int>(b) < 0 || b >= GamepadButton::Count) return;
    Raw r(Raw::PadButton);
    r.id = padId;
    r.cursor = static_cast<int>(b);
    r.down = down;
    pending_.push_back(std::move(r));
}

void Input::InjectGamepadAxis(int padId, GamepadAxis a, float value) {
    // A NaN or infinite value is refused, because clamping would not turn a NaN into a usable
    // number.
    if (static_cast<int>(a) < 0 || a >= GamepadAxis::Count || !std::isfinite(value)) return;
    Raw r(Raw::PadAxis);
    r.id = padId;
    r.cursor = static_cast<int>(a);
    r.value = std::clamp(value, -1.f, 1.f);
    pending_.push_back(std::move(r));
}

// Pads: a button pressed and released between two frames shows as down for
// one frame and up the next, as keys do.
void Input::ApplyPadEvent(Raw& e, bool& deferRest) {
    switch (e.kind) {
        case Raw::PadAdd:
            if (!FindPad(e.id)) {
                Pad p;
                p.id = e.id;
                p.platform = e.platform;
                pads_.push_back(p);
            }
            break;
        case Raw::PadRemove:
            for (auto it = pads_.begin(); it != pads_.end(); ++it)
                if (it->id == e.id) {
                    // The handle is closed before its owner is erased. The loop must stop after
                    // the erase, which invalidates the iterator.
                    if (it->platform) ClosePlatformGamepad(it->platform);
                    pads_.erase(it);
                    break;
                }
            break;
        case Raw::PadButton: {
            Pad* p = FindPad(e.id);
            if (!p) break;
            const int b = e.cursor;
            // A repeated report of the same state makes no new edge.
            if (p->held[b] == e.down) break;
            // An opposite edge in the same frame is put off. For press, release, press in one
            // batch, the first frame shows the press, the second the release and the third the new
            // press.
            if ((e.down && p->up[b]) || (!e.down && p->down[b])) {
                carry_.push_back(std::move(e));
                deferRest = true;
                break;
            }
            p->held[b] = e.down;
            (e.down ? p->down : p->up)[b] = true;
            break;
        }
        case Raw::PadAxis:
            // Axes have no edges, so the last value in a frame replaces earlier ones. Events for
            // an unknown pad are ignored.
            if (Pad* p = FindPad(e.id)) p->axis[e.cursor] = e.value;
            break;
        default: break;
    }
}

// ------------------------------------------------------------ the frame

void Input::BeginFrame(float, float) {
    // lastFrameApplied_ starts at the largest 64-bit value, so frame 0 counts as new and gets
    // applied.
    const uint64_t frame = engine_.time().frameCount();
    if (frame == lastFrameApplied_) return;
    lastFrameApplied_ = frame;
    ++framesApplied_;
    ApplyPending();
}

// Finds who takes a press and records it, so that later moves and the release go to the same
// place. For the UI module the capture has a null receiver and the ui flag set. A press nobody
// takes leaves no capture, yet it can still become the primary one.
void Input::PressPointer(int id, const Vec2& pos) {
    PointerReceiver* taker = nullptr;
    for (auto it = receivers_.rbegin(); it != receivers_.rend(); ++it) {
        if ((*it)->OnPointerDown(id, pos)) {
            taker = *it;
            break;
        }
    }
    bool taken = taker != nullptr;
    bool byUi = false;
    if (!taken) {
        // The engine's UI canvases are the usual receiver.
        if (UiModule* ui = engine_.GetModule<UiModule>()) byUi = taken = ui->PointerDown(id, pos);
    }
    if (taken) captures_.push_back({id, taker, byUi});
    // The first pointer down becomes the primary one (first touch or mouse).
    if (primaryPointer_ == kNoPointer) {
        // Further pointers pressed while this one is down may be captured too, but they do not
        // change what pointerCapturedByUi() reports.
        primaryPointer_ = id;
        primaryCaptured_ = taken;
    }
}

void Input::MovePointer(int id, const Vec2& pos) {
    // A capture whose receiver was removed has a null receiver and no ui flag, so its moves go
    // nowhere.
    for (auto& c : captures_) {
        if (c.pointerId != id) continue;
        if (c.receiver) c.receiver->OnPointerMove(id, pos);
        else if (c.ui)
            if (UiModule* ui = engine_.GetModule<UiModule>()) ui->PointerMove(id, pos);
    }
}

void Input::ReleasePointer(int id, const Vec2& pos, bool canceled) {
    for (auto it = captures_.begin(); it != captures_.end(); ++it) {
        if (it->pointerId == id) {
            // Both values are copied out because the erase below invalidates the iterator, and the
            // capture is gone before the callback runs.
            PointerReceiver* r = it->receiver;
            const bool byUi = it->ui;
            captures_.erase(it);
            if (r) r->OnPointerUp(id, pos, canceled);
            else if (byUi)
                if (UiModule* ui = engine_.GetModule<UiModule>()) ui->PointerUp(id, pos, canceled);
            break;
        }
    }
    if (id == primaryPointer_) {
        // The game still sees the release this frame; keep it marked taken.
        primaryCaptureLinger_ = primaryCaptured_;
        primaryCaptured_ = false;
        // The next press of any pointer becomes primary; a second finger already down is not
        // promoted.
        primaryPointer_ = kNoPointer;
    }
}

void Input::ApplyPending() {
    // Edges last one frame.
    std::fill(keyDown_.begin(), keyDown_.end(), 0);
    std::fill(keyUp_.begin(), keyUp_.end(), 0);
    // Only the edges are reset; held state lives on until a release arrives.
    for (int b = 0; b < 3; ++b) mouseDown_[b] = mouseUp_[b] = false;
    anyKeyDown_ = false;
    keyEvents_.clear();
    inputString_.clear();
    mouseDelta_ = Vec2(0);
    mouseScroll_ = Vec2(0);
    primaryCaptureLinger_ = false;
    backUsedByUi_ = false;
    for (Pad& p : pads_)
        for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b) p.down[b] = p.up[b] = false;

    // Fingers that ended last frame leave; the rest start out still.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                  [](const Finger& f) {
                                      return f.touch.phase == TouchPhase::Ended ||
                                             f.touch.phase == TouchPhase::Canceled;
                                  }),
                   fingers_.end());
    for (auto& f : fingers_) {
        // This is the base that deltaPosition is measured from for the whole frame.
        f.prevPosition = f.touch.position;
        f.touch.deltaPosition = Vec2(0);
        f.touch.phase = TouchPhase::Stationary;
    }

    // Events held back from the last frame go first. The two buffers trade
    // places each frame, so neither allocates once warm.
    std::vector<Raw>& events = work_;
    // Clearing first means the swap leaves carry_ empty, ready for the events held back by this
    // pass.
    events.clear();
    events.swap(carry_);
    events.insert(events.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    // The queue is emptied before any event is applied, so whatever a UI callback injects during
    // the loop waits for the next frame.
    pending_.clear();

    bool mouseChangedThisFrame[3] = {false, false, false};
    bool deferRest = false;
    for (size_t ei = 0; ei < events.size(); ++ei) {
        Raw& e = events[ei];
        // Once one event is held back, the rest follow it even if unrelated; applying them now
        // would let them overtake it.
        if (deferRest) {
            carry_.push_back(std::move(e));
            continue;
        }
        switch (e.kind) {
            case Raw::TouchEv: {
                auto it = std::find_if(fingers_.begin(), fingers_.end(),
                                       [&](const Finger& f) { return f.touch.fingerId == e.id; });
                if (e.phase == TouchPhase::Began) {
                    if (it != fingers_.end()) {
                        if (it->touch.phase == TouchPhase::Began) {
                            // Lifted and put down again within one frame:
                            // show the new contact next frame.
                            carry_.push_back(std::move(e));
                            deferRest = true;
                            break;
                        }
                        continue;  // a finger already down cannot begin again
                    }
                    Finger f;
                    f.touch.fingerId = e.id;
                    f.touch.position = f.prevPosition = e.pos;
                    f.touch.phase = TouchPhase::Began;
                    fingers_.push_back(f);
                    PressPointer(e.id, e.pos);
                } else if (it == fingers_.end()) {
                    // Moves and ends of a finger we never saw begin are dropped.
                } else if (e.phase == TouchPhase::Moved || e.phase == TouchPhase::Stationary) {
                    if (it->touch.phase == TouchPhase::Ended || it->touch.phase == TouchPhase::Canceled) break;
                    it->touch.position = e.pos;
                    // Measured from the frame's start, not from the previous event: starting at x
                    // 10 with moves to 14 and 20, the delta ends as 10.
                    it->touch.deltaPosition = e.pos - it->prevPosition;
                    // A finger that touched this frame keeps Began although it has moved, so the
                    // game does not miss the start of the contact.
                    if (it->touch.phase != TouchPhase::Began && it->touch.deltaPosition != Vec2(0))
                        it->touch.phase = TouchPhase::Moved;
                    MovePointer(e.id, e.pos);
                } else {  // Ended or Canceled
                    if (it->touch.phase == TouchPhase::Began) {
                        // Began this very frame: end it next frame so the
                        // game sees both.
                        it->touch.position = e.pos;
                        it->touch.deltaPosition = e.pos - it->prevPosition;
                        carry_.push_back(std::move(e));
                        deferRest = true;
                        break;
                    }
                    it->touch.position = e.pos;
                    it->touch.deltaPosition = e.pos - it->prevPosition;
                    it->touch.phase = e.phase;
                    ReleasePointer(e.id, e.pos, e.phase == TouchPhase::Canceled);
                }
                break;
            }
            case Raw::MouseMove: {
                const Vec2 d = e.pos - mousePosition_;
                // The first position ever seen gives no delta; otherwise the mouse would seem to
                // leap there from the origin.
                if (mouseSeen_) mouseDelta_ += d;
                mouseSeen_ = true;
                mousePosition_ = e.pos;
                // A mouse event made up from a touch is left out, because the finger itself
                // already drives the UI pointer.
                if (mouseHeld_[0] && !e.synthetic) MovePointer(kMousePointerId, e.pos);
                break;
            }
            case Raw::MouseButton: {
                const int b = e.id;
                if (mouseChangedThisFrame[b] && mouseHeld_[b] != e.down) {
                    // A click inside one frame: the release waits a frame,
                    // and so does everything after it, to keep the order.
                    carry_.push_back(std::move(e));
                    deferRest = true;
                    break;
                }
                if (mouseHeld_[b] == e.down) break;
                mouseHeld_[b] = e.down;
                mouseChangedThisFrame[b] = true;
                if (e.down) mouseDown_[b] = true;
                else mouseUp_[b] = true;
                if (b == 0 && !e.synthetic) {
                    if (e.down) PressPointer(kMousePointerId, mousePosition_);
                    else ReleasePointer(kMousePointerId, mousePosition_, false);
                }
                break;
            }
            case Raw::Wheel: mouseScroll_ += e.pos; break;
            case Raw::KeyEv: {
                const int k = KeyIndex(e.key);
                // Logged before the checks below, so auto-repeats reach text editing although they
                // change no held state or edge.
                keyEvents_.push_back({e.key, e.down, e.repeat, e.mods});
                if (e.repeat) break;
                if (e.down) {
                    if (!keyHeld_[k]) {
                        if (keyUp_[k]) {
                            // Released and pressed again in one frame.
                            carry_.push_back(std::move(e));
                            // The carried event will be logged when it is replayed, so its entry
                            // is taken back to avoid handling it twice.
                            keyEvents_.pop_back();
                            deferRest = true;
                            break;
                        }
                        keyHeld_[k] = 1;
                        keyDown_[k] = 1;
                        anyKeyDown_ = true;
                        mods_ |= KeyModsFromSide(e.key);
                    }
                } else if (keyHeld_[k]) {
                    if (keyDown_[k]) {
                        // Pressed and released in one frame: up next frame.
                        carry_.push_back(std::move(e));
                        keyEvents_.pop_back();
                        deferRest = true;
                        break;
                    }
                    keyHeld_[k] = 0;
                    keyUp_[k] = 1;
                    mods_ &= ~KeyModsFromSide(e.key);
                }
                // Modifiers reported with the event replace the ones tracked from the side keys; a
                // report of 0 leaves the tracked ones in place.
                if (e.mods) mods_ = e.mods;
                break;
            }
            case Raw::Text:
                inputString_ += e.text;
                // Committed text ends the composition, and the field is told about it only if
                // there was something to clear.
                if (!composition_.text.empty()) compositionChanged_ = true;
                composition_ = Composition{};
                break;
            case Raw::Compose:
                compositionChanged_ = true;
                composition_.text = std::move(e.text);
                composition_.cursor = e.cursor;
                composition_.selectionLength = e.selLen;
                break;
            case Raw::PadAdd:
            case Raw::PadRemove:
            case Raw::PadButton:
            case Raw::PadAxis: ApplyPadEvent(e, deferRest); break;
            case Raw::ReleaseAll: {
                // Runs without the one-edge-per-frame delay: a key that went down in this same
                // frame shows both its down and up edges.
                for (int k = 0; k < kKeyCodeMax; ++k)
                    if (keyHeld_[k]) {
                        keyHeld_[k] = 0;
                        keyUp_[k] = 1;
                    }
                mods_ = 0;
                for (int b = 0; b < 3; ++b)
                    if (mouseHeld_[b]) {
                        mouseHeld_[b] = false;
                        mouseUp_[b] = true;
                        // Reported as cancelled, so a receiver can tell the lost press from an
                        // ordinary release.
                        if (b == 0) ReleasePointer(kMousePointerId, mousePosition_, true);
                    }
                for (auto& f : fingers_) {
                    // Fingers that already ended this frame have had their release and keep their
                    // phase.
                    if (f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled) continue;
                    f.touch.phase = TouchPhase::Canceled;
                    ReleasePointer(f.touch.fingerId, f.touch.position, true);
                }
                composition_ = Composition{};
                for (Pad& p : pads_) {
                    for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
                        if (p.held[b]) {
                            p.held[b] = false;
                            p.up[b] = true;
                        }
                    for (float& a : p.axis) a = 0.f;
                }
                break;
            }
        }
    }

    // Rebuilt after all events, so a pointer callback that runs during the loop still reads the
    // previous frame's touches.
    touches_.clear();
    for (auto& f : fingers_) touches_.push_back(f.touch);

    FeedFocusedField();
    NavigateUi();
    // Stored after NavigateUi, which compares the new stick position with the previous one to find
    // a push.
    prevStick_ = Vec2(GetGamepadAxis(GamepadAxis::LeftX), GetGamepadAxis(GamepadAxis::LeftY));
}

// Typing goes to the UI's focused text field, and the platform's text input
// (on-screen keyboard, input method) is on exactly while one has focus.
void Input::FeedFocusedField() {
    UiModule* ui = engine_.GetModule<UiModule>();
    InputField* field = ui ? ui->focusedInputField() : nullptr;
    if (field) {
        // Committed text goes in before the composition state and before the editing keys,
        // whatever order they arrived in within the frame.
        if (!inputString_.empty()) ui->TextInput(inputString_);
        if (compositionChanged_) ui->TextComposition(composition_.text, composition_.cursor);
        for (const KeyEvent& k : keyEvents_) {
            if (!k.down) continue;
            const bool shift = (k.mods & KeyModShift) != 0;
            switch (k.key) {
                case KeyCode::Backspace: ui->KeyPress(UiKey::Backspace, shift); break;
                case KeyCode::Delete: ui->KeyPress(UiKey::Delete, shift); break;
                case KeyCode::Left: ui->KeyPress(UiKey::Left, shift); break;
                case KeyCode::Right: ui->KeyPress(UiKey::Right, shift); break;
                case KeyCode::Home: ui->KeyPress(UiKey::Home, shift); break;
                case KeyCode::End: ui->KeyPress(UiKey::End, shift); break;
                case KeyCode::Return: case KeyCode::KeypadEnter:
                    // Holding the key sends a single Submit, while the deleting and cursor keys
                    // above do act on auto-repeat.
                    if (!k.repeat) ui->KeyPress(UiKey::Submit, shift);
                    break;
                case KeyCode::Escape:
                    // Ends the editing; the same press must not also close the screen.
                    if (!k.repeat) ui->KeyPress(UiKey::Cancel, shift);
                    backUsedByUi_ = true;
                    break;
                case KeyCode::A:
                    if (k.mods & KeyModControl) ui->KeyPress(UiKey::SelectAll, shift);
                    break;
                case KeyCode::V:
                    if (k.mods & KeyModControl) ui->TextInput(clipboardText());
                    break;
                // The focused field is looked up again since an earlier key in this loop may have
                // changed the focus. An empty selection leaves the clipboard as it was.
                case KeyCode::C:
                    if (k.mods & KeyModControl)
                        if (InputField* f = ui->focusedInputField(); f && f->selectionEnd() > f->selectionBegin())
                            SetClipboardText(f->selectedText());
                    break;
                default: break;
            }
        }
        // The field may have lost focus through Submit or Cancel.
        field = ui->focusedInputField();
    }
    // Cleared even without a focused field, so an old change is not delivered to a field that gets
    // focus later.
    compositionChanged_ = false;
    UiRect r;
    if (field && ui->TextInputRect(r)) {
        const Vec2 mn(r.x, r.y), mx(r.xMax(), r.yMax());
        // The platform is told only when the state or rectangle differs, not on each frame of
        // editing.
        if (!textInputActive_ || mn != textRectMin_ || mx != textRectMax_) SetTextInputActive(true, mn, mx);
        // Remembers that the UI switched text input on. Without this flag the branch below would
        // also turn off text input the game had requested itself.
        uiOwnsTextInput_ = true;
    } else if (uiOwnsTextInput_) {
        uiOwnsTextInput_ = false;
        SetTextInputActive(false);
    }
}

}  // namespace vt

namespace vt {

// Keys and pads move the UI's focus over navigable canvases and press what
// is focused. While a text field is being typed in, only Tab, Up and Down
// (and the pad) leave it: the other keys edit the text.
void Input::NavigateUi() {
    UiModule* ui = engine_.GetModule<UiModule>();
    if (!ui) return;
    const bool typing = ui->focusedInputField() != nullptr;
    Vec2 dir(0);
    // Several keys in one frame do not add up: the last one decides the tab step, and likewise the
    // direction.
    int tab = 0;  // reading order: 1 forward, -1 back
    bool submit = false;
    for (const KeyEvent& k : keyEvents_) {
        if (!k.down) continue;
        switch (k.key) {
            case KeyCode::Up: dir = Vec2(0, 1); break;
            case KeyCode::Down: dir = Vec2(0, -1); break;
            case KeyCode::Tab: tab = (k.mods & KeyModShift) ? -1 : 1; break;
            case KeyCode::Left: if (!typing) dir = Vec2(-1, 0); break;
            case KeyCode::Right: if (!typing) dir = Vec2(1, 0); break;
            case KeyCode::Return: case KeyCode::KeypadEnter: case KeyCode::Space:
                if (!typing && !k.repeat) submit = true;
                break;
            default: break;
        }
    }
    // Pad input is read after the keys and the stick after the d-pad, so the later source replaces
    // an earlier direction.
    if (GetGamepadButtonDown(GamepadButton::DpadUp)) dir = Vec2(0, 1);
    if (GetGamepadButtonDown(GamepadButton::DpadDown)) dir = Vec2(0, -1);
    if (GetGamepadButtonDown(GamepadButton::DpadLeft)) dir = Vec2(-1, 0);
    if (GetGamepadButtonDown(GamepadButton::DpadRight)) dir = Vec2(1, 0);
    // The stick steps once each time it is pushed past half way.
    const Vec2 stick(GetGamepadAxis(GamepadAxis::LeftX), GetGamepadAxis(GamepadAxis::LeftY));
    // Half way is measured after the dead zone: at the default 0.2 a raw push of about 0.6 reads
    // 0.5. Going from 0.3 to 0.6 steps once, and staying at 0.6 does not step again.
    auto pushed = [](float now, float before) { return std::abs(now) >= 0.5f && std::abs(before) < 0.5f; };
    if (pushed(stick.x, prevStick_.x)) dir = Vec2(stick.x > 0 ? 1.f : -1.f, 0);
    if (pushed(stick.y, prevStick_.y)) dir = Vec2(0, stick.y > 0 ? 1.f : -1.f);
    if (GetGamepadButtonDown(GamepadButton::A)) submit = true;
    // Tab takes precedence over a direction from the same frame, so the focus moves once at most.
    if (tab != 0) ui->FocusNext(tab < 0);
    else if (dir != Vec2(0)) ui->MoveFocus(dir);
    // Comes after the move, so a direction and a confirm in the same frame press the newly focused
    // element.
    if (submit) ui->SubmitFocus();
}

}  // namespace vt
