#pragma once
// Touches, mouse, keys and text typed, as the game reads them each frame.
//
// Events (from SDL in a window, or injected by tests and bots) are queued as
// they arrive and become visible together at the start of the next frame,
// so every component sees the same state for a whole frame: a button that
// went down is "down" for exactly one frame, a finger that touched is
// "Began" for one frame, and so on. A press and release that arrive between
// the same two frames are spread over two frames so neither is lost.
//
// Screen coordinates are pixels with the origin at the BOTTOM-LEFT of the
// window and y up, as the renderer's screen points.
//
// Pointer presses go to the UI first: receivers added with
// AddPointerReceiver, then the engine's UiModule (engine/ui/ui.h) when it
// has one. When a press lands on a UI graphic the UI takes it, and
// pointerCapturedByUi() stays true until that pointer is released, so game
// code that steers with touches or the mouse checks it and leaves the press
// alone. Typed text, the input method's composition and editing keys go to
// the UI's focused text field, and text input is switched on while a field
// has focus. UI callbacks (a button's onClick) therefore run at the start of
// the frame, before any component's Update.
//
// No SDL type appears here; the window loop hands events over as
// `const void*` (an SDL_Event*), see ProcessSdlEvent.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace vt {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;           // stable while the finger is down
    Vec2 position{0};           // pixels, bottom-left origin
    Vec2 deltaPosition{0};      // pixels moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// Keys by their unshifted character where they have one (letters are the
// lower-case ASCII codes, digits '0'..'9'), else by the values below.
enum class KeyCode : int {
    None = 0,
    Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32,
    Quote = 39, Comma = 44, Minus = 45, Period = 46, Slash = 47,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Semicolon = 59, Equals = 61, LeftBracket = 91, Backslash = 92, RightBracket = 93, BackQuote = 96,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    Left = 1000, Right, Up, Down, Home, End, PageUp, PageDown, Insert,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, LeftGui, RightGui,
    KeypadEnter,
    // The phone's back key: Escape on a desktop, and what SDL reports as AC_Back.
    Back = Escape,
};
inline constexpr int kKeyCodeMax = 1100;

// Held modifier keys.
enum KeyMod : int { KeyModNone = 0, KeyModShift = 1, KeyModControl = 2, KeyModAlt = 4, KeyModGui = 8 };

// One key press as it arrived (auto-repeat included), for text editing.
struct KeyEvent {
    KeyCode key = KeyCode::None;
    bool down = true;
    bool repeat = false;
    int mods = KeyModNone;
};

// The text being composed by an input method (not yet committed).
struct Composition {
    std::string text;           // UTF-8, empty when nothing is being composed
    int cursor = 0;             // in code points from the start of text
    int selectionLength = 0;    // code points
};

// Something that receives pointer presses before the game: the UI. Return
// true from OnPointerDown to take the press; the same pointer's moves and
// release then go to that receiver only.
class PointerReceiver {
public:
    virtual ~PointerReceiver() = default;
    // A press at a screen point (pixels, bottom-left origin); true if taken.
    virtual bool OnPointerDown(int pointerId, const Vec2& screen) = 0;
    // The taken pointer moved.
    virtual void OnPointerMove(int pointerId, const Vec2& screen) {}
    // The taken pointer was released (or the touch cancelled).
    virtual void OnPointerUp(int pointerId, const Vec2& screen, bool canceled) {}
};

// Gamepad buttons by their position on a standard pad (A is the bottom face
// button: confirm; B the right one: back).
enum class GamepadButton : int {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
// Sticks read -1..1 with y UP (pushed forward is +1); triggers 0..1.
enum class GamepadAxis : int { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

// Pointer id of the mouse (touches use their finger ids, 0 and up).
inline constexpr int kMousePointerId = -1;

class Input : public EngineModule {
public:
    explicit Input(Engine& engine, int screenWidth = 1280, int screenHeight = 720);
    ~Input() override;

    // The input module of an engine, or nullptr.
    static Input* Of(Engine& engine) { return engine.GetModule<Input>(); }

    // ---- screen ----
    // Window size in pixels: SDL events are converted with it (the window
    // loop keeps it current; resize events also update it).
    void SetScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // ---- touches ----
    // Fingers down this frame (and those that ended this frame).
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // The i-th touch in order of first contact; index 0 is the first touch.
    const Touch& GetTouch(int index) const;

    // ---- mouse ----
    // Button 0 primary (left), 1 secondary (right), 2 middle.
    bool GetMouseButton(int button) const;       // held now
    bool GetMouseButtonDown(int button) const;   // went down this frame
    bool GetMouseButtonUp(int button) const;     // went up this frame
    Vec2 mousePosition() const { return mousePosition_; }  // pixels, bottom-left origin
    Vec2 mouseDelta() const { return mouseDelta_; }        // pixels moved this frame, y up
    Vec2 mouseScroll() const { return mouseScroll_; }      // wheel steps this frame
    // "Mouse X" / "Mouse Y": mouse movement this frame in pixels times
    // mouseSensitivity (y up); "Horizontal" / "Vertical": arrow keys and
    // WASD as -1, 0 or 1. Any other name reads 0.
    float GetAxis(std::string_view name) const;
    float mouseSensitivity = 0.1f;

    // ---- keys ----
    bool GetKey(KeyCode key) const;        // held now
    bool GetKeyDown(KeyCode key) const;    // went down this frame
    bool GetKeyUp(KeyCode key) const;      // went up this frame
    bool anyKeyDown() const { return anyKeyDown_; }
    // The back key (Escape, a phone's back, a pad's B) went down this frame,
    // and no text field used it to end its editing.
    bool backPressed() const;
    int keyMods() const { return mods_; }
    // Key presses of this frame in arrival order, auto-repeats included.
    const std::vector<KeyEvent>& keyEvents() const { return keyEvents_; }

    // ---- gamepads ----
    // Pads plugged in now; they come and go at any time (hot-plug). Every
    // pad's buttons and sticks count together: one player, any pad.
    int gamepadCount() const { return static_cast<int>(pads_.size()); }
    bool GetGamepadButton(GamepadButton b) const;      // held now on any pad
    bool GetGamepadButtonDown(GamepadButton b) const;  // went down this frame
    // The axis of the pad pushed furthest, dead zone removed (|v| < deadZone
    // reads 0, the rest rescaled to reach 1 at the end of travel).
    float GetGamepadAxis(GamepadAxis a) const;
    float gamepadDeadZone = 0.2f;
    // The steering direction of keys and pad together, each component -1..1
    // (y up): arrow keys / WASD, else the left stick, else the d-pad.
    Vec2 moveAxes() const;

    // ---- clipboard ----
    // What a paste inserts: the system clipboard in a window, else a text
    // tests set with SetClipboardText.
    std::string clipboardText() const;
    void SetClipboardText(const std::string& utf8);

    // ---- text ----
    // Text committed this frame (UTF-8), by typing or by an input method.
    const std::string& inputString() const { return inputString_; }
    // What an input method is composing right now.
    const Composition& composition() const { return composition_; }
    // Asks for text input (on-screen keyboard / IME) while a text entry has
    // focus; the rectangle (pixels, bottom-left origin) is where the
    // composition window should appear. The window loop applies it.
    void SetTextInputActive(bool active, const Vec2& rectMin = Vec2(0), const Vec2& rectMax = Vec2(0));
    bool textInputActive() const { return textInputActive_; }
    Vec2 textInputRectMin() const { return textRectMin_; }
    Vec2 textInputRectMax() const { return textRectMax_; }

    // ---- UI capture ----
    // True while the current press (first touch or primary mouse button)
    // began on a UI receiver, up to and including its release frame.
    bool pointerCapturedByUi() const;
    // Receivers are asked in the reverse order they were added (the last
    // added, drawn on top, first). The receiver must be removed before it dies.
    void AddPointerReceiver(PointerReceiver* r);
    void RemovePointerReceiver(PointerReceiver* r);

    // ---- feeding events (window loop, tests, bots) ----
    // An SDL_Event* from the window loop; other pointer types are not allowed.
    // Returns true when the event was an input event it used.
    bool ProcessSdlEvent(const void* sdlEvent);
    // Finger down / moved / up at a screen point (bottom-left origin).
    void InjectTouch(int fingerId, TouchPhase phase, const Vec2& position);
    // Mouse moved to a screen point.
    void InjectMouseMove(const Vec2& position);
    // Mouse button pressed or released (position unchanged).
    void InjectMouseButton(int button, bool down);
    // Convenience: move there, then press or release button 0.
    void InjectMouse(const Vec2& position, bool down) { InjectMouseMove(position); InjectMouseButton(0, down); }
    void InjectMouseWheel(const Vec2& steps);
    void InjectKey(KeyCode key, bool down, bool repeat = false, int mods = KeyModNone);
    void InjectText(std::string_view utf8);
    void InjectComposition(std::string_view utf8, int cursor = 0, int selectionLength = 0);
    // Releases everything held (focus lost): keys up, buttons up, touches cancelled.
    void InjectReleaseAll();
    // A pad plugged in / pulled out (any id the caller likes; SDL's instance id in a window).
    void InjectGamepadAdded(int padId);
    void InjectGamepadRemoved(int padId);
    void InjectGamepadButton(int padId, GamepadButton b, bool down);
    // value -1..1 for sticks (y up), 0..1 for triggers.
    void InjectGamepadAxis(int padId, GamepadAxis a, float value);

    // ---- frame ----
    // Applies the events queued since the last frame. The engine calls it at
    // the start of every frame; calling it again in the same frame does nothing.
    void BeginFrame(float dt, float unscaledDt) override;
    // Frames seen, for tools.
    uint64_t framesApplied() const { return framesApplied_; }

    // Mapping helpers, exposed for the window loop and tests.
    static KeyCode KeyFromSdl(int sdlKeycode);

private:
    struct Raw {
        enum Kind { TouchEv, MouseMove, MouseButton, Wheel, KeyEv, Text, Compose, ReleaseAll, PadAdd, PadRemove,
                    PadButton, PadAxis } kind;
        explicit Raw(Kind k) : kind(k) {}
        int id = 0;
        TouchPhase phase = TouchPhase::Began;
        Vec2 pos{0};
        bool down = false, repeat = false;
        bool synthetic = false;  // mouse event made up from a touch: not a UI pointer
        int mods = 0;
        KeyCode key = KeyCode::None;
        std::string text;
        int cursor = 0, selLen = 0;
        float value = 0.f;
        void* platform = nullptr;
    };
    struct Pad {
        int id = 0;
        void* platform = nullptr;  // SDL_GameController*, closed by the SDL half
        bool held[static_cast<int>(GamepadButton::Count)] = {};
        bool down[static_cast<int>(GamepadButton::Count)] = {};
        bool up[static_cast<int>(GamepadButton::Count)] = {};
        float axis[static_cast<int>(GamepadAxis::Count)] = {};
    };
    Pad* FindPad(int id);
    void ApplyPadEvent(Raw& e, bool& deferRest);
    void InitPlatformGamepads();
    void ClosePlatformGamepad(void* platform);
    void NavigateUi();
    std::vector<Pad> pads_;
    bool padsInitialized_ = false;
    Vec2 prevStick_{0};
    void SetPlatformClipboard(const std::string& utf8);
    bool backUsedByUi_ = false;
    std::string clipboard_;
    struct Finger {
        Touch touch;
        Vec2 prevPosition{0};
        bool endPending = false;
        bool canceled = false;
    };
    void ApplyPending();
    void SyncPlatformTextInput();
    void FeedFocusedField();
    int FingerFromSdl(int64_t sdlFinger, bool begin, bool end);
    Vec2 WindowToScreen(uint32_t windowId, int x, int y) const;
    void PressPointer(int id, const Vec2& pos);
    void MovePointer(int id, const Vec2& pos);
    void ReleasePointer(int id, const Vec2& pos, bool canceled);
    int KeyIndex(KeyCode k) const;

    Engine& engine_;
    int screenWidth_, screenHeight_;
    uint64_t lastFrameApplied_ = ~0ull;
    uint64_t framesApplied_ = 0;

    std::vector<Raw> pending_, carry_, work_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;

    bool mouseHeld_[3] = {false, false, false};
    bool mouseDown_[3] = {false, false, false};
    bool mouseUp_[3] = {false, false, false};
    Vec2 mousePosition_{0}, mouseDelta_{0}, mouseScroll_{0};
    bool mouseSeen_ = false;

    std::vector<uint8_t> keyHeld_, keyDown_, keyUp_;
    bool anyKeyDown_ = false;
    int mods_ = 0;
    std::vector<KeyEvent> keyEvents_;

    std::string inputString_;
    Composition composition_;
    bool textInputActive_ = false;
    bool compositionChanged_ = false;
    bool uiOwnsTextInput_ = false;
    Vec2 textRectMin_{0}, textRectMax_{0};

    std::vector<int64_t> sdlFingers_;  // SDL finger id per our finger id (-1 free)
    std::vector<PointerReceiver*> receivers_;
    struct Capture { int pointerId; PointerReceiver* receiver; bool ui; };
    std::vector<Capture> captures_;
    int primaryPointer_ = 0;      // pointer id of the current primary press, or 0x7fffffff
    bool primaryCaptured_ = false;
    bool primaryCaptureLinger_ = false;  // released this frame after a capture
};

}  // namespace vt
