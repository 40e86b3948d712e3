// SDL events into the input queue. The only file of the input module that
// sees SDL.

#include <SDL.h>

#include "engine/input/input.h"

namespace vt {

// Letters and digits pass straight through because KeyCode gives them the same ASCII values as
// SDL: SDLK_a is 97, and so is KeyCode::A. The other keys are named one by one, since SDL's codes
// for arrows, modifiers and the like are huge numbers far beyond kKeyCodeMax. None means the key
// has no KeyCode.
KeyCode Input::KeyFromSdl(int k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(k);
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(k);
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_AC_BACK: return KeyCode::Back;  // a phone's back key
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_QUOTE: return KeyCode::Quote;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        case SDLK_SEMICOLON: return KeyCode::Semicolon;
        case SDLK_EQUALS: return KeyCode::Equals;
        case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDLK_BACKSLASH: return KeyCode::Backslash;
        case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDLK_BACKQUOTE: return KeyCode::BackQuote;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_LGUI: return KeyCode::LeftGui;
        case SDLK_RGUI: return KeyCode::RightGui;
        default: break;
    }
    // Both enums list F1 to F12 without gaps, so the offset carries over: SDLK_F5 is 4 past
    // SDLK_F1 and gives 1009 + 4 = 1013, KeyCode::F5. Inserting a key between these in KeyCode
    // would break the mapping.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    return KeyCode::None;
}

namespace {
// Each KMOD mask covers the left and right key together, so left Ctrl with right Shift gives 2 | 1
// = 3. Lock states such as Caps Lock are dropped.
int ModsFromSdl(uint16_t m) {
    int r = 0;
    if (m & KMOD_SHIFT) r |= KeyModShift;
    if (m & KMOD_CTRL) r |= KeyModControl;
    if (m & KMOD_ALT) r |= KeyModAlt;
    if (m & KMOD_GUI) r |= KeyModGui;
    return r;
}

// Code points in a UTF-8 string prefix of n bytes.
int Utf8Length(const char* s) {
    int n = 0;
    // Counts each byte that is not a continuation byte (10xxxxxx), up to the terminating zero. The
    // two bytes C3 A9 therefore count as one code point.
    for (; *s; ++s)
        if ((static_cast<unsigned char>(*s) & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

// With a 2560x1440 screen shown in a 1280x720 window both scales are 2, so the window point (100,
// 50) becomes (200, 1440 - 100) = (200, 1340).
Vec2 Input::WindowToScreen(uint32_t windowId, int x, int y) const {
    // Window coordinates are points with y down; the screen is drawable
    // pixels with y up. They differ on high-density displays.
    float sx = 1.f, sy = 1.f;
    float h = static_cast<float>(screenHeight_);
    // The scale stays 1 when video is not running, the window id is unknown or the window reports
    // no size; the size check also prevents a division by zero.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(w, &ww, &wh);
            if (ww > 0 && wh > 0) {
                sx = static_cast<float>(screenWidth_) / ww;
                sy = static_cast<float>(screenHeight_) / wh;
            }
        }
    }
    return Vec2(x * sx, h - y * sy);
}

// Turns SDL's arbitrary 64-bit finger ids into small ids that are indices into sdlFingers_. An id
// holds from begin to end and is then reused: fingers 50 and 60 get 0 and 1, and once 50 lifts, a
// new finger 70 gets 0. Returns -1 for a finger that was never begun.
int Input::FingerFromSdl(int64_t sdlFinger, bool begin, bool end) {
    int id = -1;
    for (size_t i = 0; i < sdlFingers_.size(); ++i)
        if (sdlFingers_[i] == sdlFinger) id = static_cast<int>(i);
    if (id < 0 && begin) {
        // The lowest free slot wins, as the loop stops once id is set; the list grows only when
        // every slot is taken.
        for (size_t i = 0; i < sdlFingers_.size() && id < 0; ++i)
            if (sdlFingers_[i] == -1) id = static_cast<int>(i);
        if (id < 0) {
            id = static_cast<int>(sdlFingers_.size());
            sdlFingers_.push_back(-1);
        }
        sdlFingers_[id] = sdlFinger;
    }
    // The slot is freed but id is still returned, so the caller can report the release under the
    // id the finger had.
    if (id >= 0 && end) sdlFingers_[id] = -1;
    return id;
}

// Brings SDL's text input in line with textInputActive_. The rectangle is sent on every call while
// active, so it can follow the field, but start and stop are called only when SDL's state differs.
void Input::SyncPlatformTextInput() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (textInputActive_) {
        SDL_Rect r;
        r.x = static_cast<int>(textRectMin_.x);
        // SDL measures from the top, so the rectangle's upper edge becomes its y: on a 720 pixel
        // high screen, a field from y 100 to 140 gives y 580 and height 40.
        r.y = static_cast<int>(screenHeight_ - textRectMax_.y);
        r.w = static_cast<int>(textRectMax_.x - textRectMin_.x);
        r.h = static_cast<int>(textRectMax_.y - textRectMin_.y);
        SDL_SetTextInputRect(&r);
        if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    } else if (SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
}

namespace {
// Count stands for a button GamepadButton does not have. Callers must test for it before using the
// result as an index, because the arrays in Pad have exactly Count entries.
GamepadButton PadButtonFromSdl(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
        default: return GamepadButton::Count;
    }
}
}  // namespace

// The controller subsystem starts with the first event of a window; SDL
// then reports the pads already plugged in as added, so hot-plug and the
// pads present at start take one path.
void Input::InitPlatformGamepads() {
    // Set before the checks, so the start is attempted once per Input, whether or not video is
    // running.
    padsInitialized_ = true;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    // SDL counts subsystem starts, so one that is already running is left as it is.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Pads without an SDL handle have a null platform and are skipped. Once the controller subsystem
// has shut down, SDL has already closed its controllers and the handle must not be used.
void Input::ClosePlatformGamepad(void* platform) {
    if (platform && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_GameControllerClose(static_cast<SDL_GameController*>(platform));
}

std::string Input::clipboardText() const {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        // SDL allocates the returned text, so it is copied into out first and then released with
        // SDL's own free.
        SDL_free(t);
        return out;
    }
    // Reached without a window, and also in a window when the system clipboard holds no text.
    return clipboard_;
}

void Input::SetPlatformClipboard(const std::string& utf8) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(utf8.c_str());
}

// Translates one event and queues it; nothing read by the game changes until BeginFrame, apart
// from the screen size. Most events go through the Inject methods, but those that need a platform
// handle or the synthetic flag are pushed to pending_ directly, since those methods have no
// parameter for them.
bool Input::ProcessSdlEvent(const void* p) {
    if (!p) return false;
    if (!padsInitialized_) InitPlatformGamepads();
    const SDL_Event& e = *static_cast<const SDL_Event*>(p);
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here; the pad is known by its instance id after.
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) return true;
            // Button, axis and removal events name the pad by this instance id, so it is the one
            // to store.
            const int id = static_cast<int>(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)));
            for (const Pad& known : pads_)
                if (known.id == id) {
                    SDL_GameControllerClose(pad);  // opened twice: SDL counts references
                    return true;
                }
            // A pad opened since the last frame is still in the queue and not yet in pads_, so
            // both are searched for duplicates.
            for (const Raw& r : pending_)
                if (r.kind == Raw::PadAdd && r.id == id) {
                    SDL_GameControllerClose(pad);
                    return true;
                }
            Raw r(Raw::PadAdd);
            r.id = id;
            // The open handle travels with the queued event, so whatever consumes or drops that
            // event also takes over closing it.
            r.platform = pad;
            pending_.push_back(std::move(r));
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: InjectGamepadRemoved(static_cast<int>(e.cdevice.which)); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const GamepadButton b = PadButtonFromSdl(e.cbutton.button);
            if (b == GamepadButton::Count) return false;
            InjectGamepadButton(static_cast<int>(e.cbutton.which), b, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            GamepadAxis a = GamepadAxis::Count;
            // Scales SDL's 16-bit value: 32767 gives 1 and 16384 about 0.5. Triggers start at 0,
            // so they stay in 0..1.
            float v = e.caxis.value / 32767.f;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: a = GamepadAxis::LeftX; break;
                case SDL_CONTROLLER_AXIS_LEFTY: a = GamepadAxis::LeftY; v = -v; break;  // SDL's y is down
                case SDL_CONTROLLER_AXIS_RIGHTX: a = GamepadAxis::RightX; break;
                case SDL_CONTROLLER_AXIS_RIGHTY: a = GamepadAxis::RightY; v = -v; break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: a = GamepadAxis::TriggerLeft; break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: a = GamepadAxis::TriggerRight; break;
                default: return false;
            }
            InjectGamepadAxis(static_cast<int>(e.caxis.which), a, v);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool down = e.type == SDL_FINGERDOWN, up = e.type == SDL_FINGERUP;
            const int id = FingerFromSdl(static_cast<int64_t>(e.tfinger.fingerId), down, up);
            // A move or release of a finger with no slot is swallowed: it counts as used, but
            // nothing is queued.
            if (id < 0) return true;
            // SDL gives touches as fractions of the window with y down, so no window lookup is
            // needed: (0.25, 0.25) on 1280x720 becomes (320, 540).
            const Vec2 pos(e.tfinger.x * screenWidth_, (1.f - e.tfinger.y) * screenHeight_);
            InjectTouch(id, down ? TouchPhase::Began : up ? TouchPhase::Ended : TouchPhase::Moved, pos);
            return true;
        }
        case SDL_MOUSEMOTION: {
            Raw r(Raw::MouseMove);
            r.pos = WindowToScreen(e.motion.windowID, e.motion.x, e.motion.y);
            // SDL can also send mouse events for a touch, marked with this id. The flag lets the
            // UI ignore them, so one finger does not press twice.
            r.synthetic = e.motion.which == SDL_TOUCH_MOUSEID;
            pending_.push_back(std::move(r));
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                    : e.button.button == SDL_BUTTON_MIDDLE                                     ? 2
                                                                                               : -1;
            // Extra mouse buttons are refused here, because the mouse state arrays hold three
            // entries.
            if (b < 0) return false;
            const bool synthetic = e.button.which == SDL_TOUCH_MOUSEID;
            // The button event carries no position, so a move to the click point is queued ahead
            // of it. In the other order the press would land wherever the mouse was before.
            Raw m(Raw::MouseMove);
            m.pos = WindowToScreen(e.button.windowID, e.button.x, e.button.y);
            m.synthetic = synthetic;
            pending_.push_back(std::move(m));
            Raw r(Raw::MouseButton);
            r.id = b;
            r.down = e.type == SDL_MOUSEBUTTONDOWN;
            r.synthetic = synthetic;
            pending_.push_back(std::move(r));
            return true;
        }
        case SDL_MOUSEWHEEL: {
            // With flipped (natural) scrolling SDL reports the opposite sign, and -1 turns it
            // back. The precise values keep fractions of a step from smooth wheels and trackpads.
            const float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            InjectMouseWheel(Vec2(e.wheel.preciseX, e.wheel.preciseY) * dir);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyCode k = KeyFromSdl(e.key.keysym.sym);
            if (k == KeyCode::None) return false;
            InjectKey(k, e.type == SDL_KEYDOWN, e.key.repeat != 0, ModsFromSdl(e.key.keysym.mod));
            return true;
        }
        case SDL_TEXTINPUT: InjectText(e.text.text); return true;
        case SDL_TEXTEDITING: {
            // SDL gives the cursor and selection in code points.
            const int len = Utf8Length(e.edit.text);
            // The cursor is held to the text's end, so a start of 5 in a text of 3 code points
            // becomes 3. A negative selection length becomes 0.
            InjectComposition(e.edit.text, std::min(e.edit.start, len), std::max(0, e.edit.length));
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while we were not looking would stay held.
                InjectReleaseAll();
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                if (SDL_Window* w = SDL_GetWindowFromID(e.window.windowID)) {
                    int dw = 0, dh = 0;
                    // Screen size is kept in drawable pixels, which can exceed the window size on
                    // high-density displays; the window size serves only when no drawable size is
                    // reported. Later touch and mouse conversions use the new size at once.
                    SDL_GL_GetDrawableSize(w, &dw, &dh);
                    if (dw <= 0 || dh <= 0) SDL_GetWindowSize(w, &dw, &dh);
                    SetScreenSize(dw, dh);
                }
                // The resize is noted but reported as not used, because it is no input event.
                return false;
            }
            return false;
        default: return false;
    }
}

}  // namespace vt
