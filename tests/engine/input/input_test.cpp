// Input: frame-by-frame touch phases, mouse and key edges, SDL event
// conversion, and pointer presses going to the UI before the game.

#include "engine/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/ui/ui.h"

namespace vt {
namespace {

// Gives each test an engine with an Input module for a 1280 x 720 screen. Injected events are not
// read back directly: a test queues them, calls Step, and then checks the state that the frame
// produced.
class InputTest : public ::testing::Test {
protected:
    InputTest() : input(engine.EmplaceModule<Input>(engine, 1280, 720)) {}
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Frame(1.f / 60.f);
    }
    // Must stay declared before input: members are initialised in this order, and the reference is
    // bound to a module that lives inside the engine.
    Engine engine;
    Input& input;
};

// What the first touch looked like during a frame, as game code saw it.
struct Seen {
    int count;
    TouchPhase phase;
    Vec2 delta;
};

// Samples the first touch from Update, so the tests see the state at the moment game code would
// read it, not after the frame has ended.
class TouchProbe : public Component {
public:
    std::vector<Seen> seen;
    void Update() override {
        Input* in = Input::Of(engine());
        // Read even when nothing touches the screen. An index out of range gives a blank touch
        // whose phase is Began, so the count has to tell whether the sample means anything.
        const Touch& t = in->GetTouch(0);
        seen.push_back({in->touchCount(), t.phase, t.deltaPosition});
    }
};

TEST_F(InputTest, FirstTouchGoesThroughBeganMovedStationaryEnded) {
    auto* probe = engine.CreateObject("probe")->AddComponent<TouchProbe>();
    Step();  // probe's Start
    // Drops the samples taken so far, so that index 0 is the frame in which the touch begins.
    probe->seen.clear();

    input.InjectTouch(0, TouchPhase::Began, Vec2(100, 100));
    Step();
    input.InjectTouch(0, TouchPhase::Moved, Vec2(110, 95));
    input.InjectTouch(0, TouchPhase::Moved, Vec2(130, 90));  // two moves, one frame
    Step();
    Step();  // held still
    input.InjectTouch(0, TouchPhase::Moved, Vec2(130, 90));  // a move that goes nowhere
    Step();
    // Lifts one pixel further right than the last position. The frame reports Ended, not Moved,
    // but still carries the delta of (1, 0).
    input.InjectTouch(0, TouchPhase::Ended, Vec2(131, 90));
    Step();
    Step();

    // One row for each Step after the clear. The second row sums both moves: from (100, 100) to
    // (130, 90) is (30, -10), measured from the previous frame's position and not from the
    // previous event.
    const Seen expected[] = {
        {1, TouchPhase::Began, Vec2(0)},       {1, TouchPhase::Moved, Vec2(30, -10)},
        {1, TouchPhase::Stationary, Vec2(0)},  {1, TouchPhase::Stationary, Vec2(0)},
        {1, TouchPhase::Ended, Vec2(1, 0)},    {0, TouchPhase::Began, Vec2(0)},
    };
    ASSERT_EQ(probe->seen.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(probe->seen[i].count, expected[i].count) << "frame " << i;
        // Without a touch, phase and delta are just those of the blank touch, so they are not
        // compared.
        if (expected[i].count) {
            EXPECT_EQ(probe->seen[i].phase, expected[i].phase) << "frame " << i;
            EXPECT_EQ(probe->seen[i].delta, expected[i].delta) << "frame " << i;
        }
    }
}

// Began and Ended arrive before the same frame. The end is kept back for the next frame, so code
// that looks once per frame cannot miss the tap.
TEST_F(InputTest, QuickTapBetweenTwoFramesIsSeenBeganThenEnded) {
    input.InjectTouch(3, TouchPhase::Began, Vec2(10, 10));
    input.InjectTouch(3, TouchPhase::Ended, Vec2(12, 10));
    Step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    // The finger keeps its injected id of 3 although it sits at index 0: index and id are
    // different things.
    EXPECT_EQ(input.GetTouch(0).fingerId, 3);
    Step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    Step();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, TouchesKeepOrderOfFirstContactAndIgnoreStrays) {
    input.InjectTouch(5, TouchPhase::Moved, Vec2(1, 1));  // never began: dropped
    input.InjectTouch(7, TouchPhase::Began, Vec2(10, 10));
    Step();
    input.InjectTouch(2, TouchPhase::Began, Vec2(50, 50));
    // Finger 7 gets no event for this frame and must stay listed all the same. The order follows
    // first contact, so 7 comes before 2.
    Step();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 7);  // the first touch stays first
    EXPECT_EQ(input.GetTouch(1).fingerId, 2);
    EXPECT_EQ(input.GetTouch(5).phase, TouchPhase::Began);  // out of range: a blank touch, no crash
}

// Down and up are edges, true for one frame; GetMouseButton is the level between them. In the
// frame of the release the up edge is true and the level is already false.
TEST_F(InputTest, MouseButtonEdgesLastOneFrameAndAClickIsNeverLost) {
    input.InjectMouseMove(Vec2(200, 300));
    input.InjectMouseButton(0, true);
    Step();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));
    Step();
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0));
    input.InjectMouseButton(0, false);
    Step();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButton(0));
    Step();
    EXPECT_FALSE(input.GetMouseButtonUp(0));

    // Down and up between the same two frames: down now, up next frame.
    input.InjectMouseButton(0, true);
    input.InjectMouseButton(0, false);
    Step();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    Step();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FALSE(input.GetMouseButton(0));
    // Buttons outside 0..2 are ignored.
    input.InjectMouseButton(7, true);
    Step();
    EXPECT_FALSE(input.GetMouseButton(7));
}

TEST_F(InputTest, MouseAxesAreThisFramesMovementTimesSensitivity) {
    input.InjectMouseMove(Vec2(100, 100));
    Step();
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.f);  // the first position is no movement
    input.InjectMouseMove(Vec2(110, 104));
    // Two moves within one frame add up: (100, 100) to (130, 90) gives a delta of (30, -10). The
    // axes are a tenth of that, 3 and -1, while mouseDelta stays in pixels.
    input.InjectMouseMove(Vec2(130, 90));
    Step();
    EXPECT_EQ(input.mouseDelta(), Vec2(30, -10));
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 3.f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), -1.f);
    EXPECT_EQ(input.mousePosition(), Vec2(130, 90));
    Step();
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.f);
    // An unknown axis name reads as 0 and raises no error.
    EXPECT_EQ(input.GetAxis("no such axis"), 0.f);
}

// Follows Escape through press, auto-repeat and release, then covers a quick tap, the two movement
// axes and key codes out of range.
TEST_F(InputTest, KeysHaveDownHeldUpAndEscapeIsTheBackKey) {
    input.InjectKey(KeyCode::Escape, true);
    Step();
    EXPECT_TRUE(input.backPressed());
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(input.anyKeyDown());
    input.InjectKey(KeyCode::Escape, true, /*repeat=*/true);
    Step();
    EXPECT_FALSE(input.backPressed());  // auto-repeat is no new press
    EXPECT_TRUE(input.GetKey(KeyCode::Escape));
    // The list holds the events of this frame alone: the repeat is in it, the press from the frame
    // before is gone. Text editing can use the repeats that GetKeyDown leaves out.
    ASSERT_EQ(input.keyEvents().size(), 1u);
    EXPECT_TRUE(input.keyEvents()[0].repeat);
    input.InjectKey(KeyCode::Escape, false);
    Step();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(input.GetKey(KeyCode::Escape));

    // Tapped between two frames: seen down, then up.
    input.InjectKey(KeyCode::Space, true);
    input.InjectKey(KeyCode::Space, false);
    Step();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
    Step();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));

    // One letter key and one arrow key together: both sets feed the axes, D to the right and Up
    // upwards.
    input.InjectKey(KeyCode::D, true);
    input.InjectKey(KeyCode::Up, true);
    Step();
    EXPECT_EQ(input.GetAxis("Horizontal"), 1.f);
    EXPECT_EQ(input.GetAxis("Vertical"), 1.f);
    input.InjectKey(static_cast<KeyCode>(-3), true);  // out of range: ignored
    input.InjectKey(static_cast<KeyCode>(99999), true);
    // No check follows, since running this frame without a crash is the whole test for the two
    // invalid codes.
    Step();
}

TEST_F(InputTest, LosingFocusReleasesEverything) {
    input.InjectKey(KeyCode::W, true);
    input.InjectMouseButton(0, true);
    input.InjectTouch(0, TouchPhase::Began, Vec2(5, 5));
    Step();
    // Keys and buttons get a normal up edge, so code waiting for a release still sees one. A touch
    // ends as Canceled and not as Ended, which lets game code tell an interruption from a lifted
    // finger; it is listed for one more frame and then dropped.
    input.InjectReleaseAll();
    Step();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
    EXPECT_FALSE(input.GetKey(KeyCode::W));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
    Step();
    EXPECT_EQ(input.touchCount(), 0);
}

// Feeds one SDL event of each kind and then runs a single frame. SDL counts y from the top, the
// engine from the bottom, so the mouse at y 20 must read 720 - 20 = 700.
TEST_F(InputTest, SdlEventsArriveInScreenPixelsWithYUp) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 20;  // near the top of the window
    EXPECT_TRUE(input.ProcessSdlEvent(&e));
    // SDL_Event is a union, so it is cleared before each new type; otherwise bytes of the last
    // event would show up in the fields of the next.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 20;
    input.ProcessSdlEvent(&e);
    e = SDL_Event{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 123456789;
    // SDL gives finger positions as fractions of the window: 0.25 * 1280 = 320, and with y turned
    // over (1 - 0.75) * 720 = 180.
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    input.ProcessSdlEvent(&e);
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    // The Android back button. It must come out as the same back press that Escape gives.
    e.key.keysym.sym = SDLK_AC_BACK;
    input.ProcessSdlEvent(&e);
    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "é");
    input.ProcessSdlEvent(&e);
    e = SDL_Event{};
    e.type = SDL_QUIT;
    // Quit is left to the caller, and a null event is accepted and refused in the same way.
    EXPECT_FALSE(input.ProcessSdlEvent(&e));
    EXPECT_FALSE(input.ProcessSdlEvent(nullptr));
    Step();

    EXPECT_EQ(input.mousePosition(), Vec2(100, 700));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);  // SDL's long ids become small ones
    EXPECT_EQ(input.GetTouch(0).position, Vec2(320, 180));
    EXPECT_TRUE(input.backPressed());
    EXPECT_EQ(input.inputString(), "é");

    // Samples the mapping in its different groups: letters, digits, function keys, arrows and
    // modifiers. A key without a counterpart, here volume up, gives None.
    struct Case { int sdl; KeyCode key; } keys[] = {
        {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_a, KeyCode::A},        {SDLK_z, KeyCode::Z},
        {SDLK_5, KeyCode::Alpha5},      {SDLK_F12, KeyCode::F12},    {SDLK_LEFT, KeyCode::Left},
        {SDLK_RETURN, KeyCode::Return}, {SDLK_LSHIFT, KeyCode::LeftShift}, {SDLK_VOLUMEUP, KeyCode::None},
    };
    for (const auto& c : keys) EXPECT_EQ(Input::KeyFromSdl(c.sdl), c.key) << c.sdl;
}

// ---------------------------------------------------------------- the UI

class UiInputTest : public InputTest {
protected:
    // Builds a canvas with a button and an input field. The UI gets the same screen size as Input,
    // because pointer positions in screen pixels are tested against the widgets' rectangles.
    UiInputTest() {
        UiModule::Of(engine).SetScreenSize(1280, 720);
        engine.BeginBuild();
        Canvas* canvas = CreateCanvas(engine, "Canvas");
        GameObject* b = CreateUiObject(engine, "Button", &canvas->gameObject());
        b->AddComponent<Image>();
        button = b->AddComponent<Button>();
        // 300 x 100 canvas units at the top-left corner.
        RectOf(*b).Set(Vec2(0, 1), Vec2(0, 1), Vec2(0, 1), Vec2(300, 100));
        GameObject* f = CreateUiObject(engine, "Field", &canvas->gameObject());
        f->AddComponent<Image>();
        field = f->AddComponent<InputField>();
        // The same setup in the top-right corner. At a scale of 2/3 the 400 x 80 units become
        // about 267 x 53 pixels, so x from 1013 and y from 667 up to the corner, which holds
        // onField.
        RectOf(*f).Set(Vec2(1, 1), Vec2(1, 1), Vec2(1, 1), Vec2(400, 80));
        engine.EndBuild();
        button->onClick.AddListener([this] { ++clicks; });
        // Lets one frame pass with the finished canvas before a test sends its first press.
        Step();
    }
    // Canvas scale is 720 / 1080: the button covers x 0..200, y 653..720.
    const Vec2 onButton{100, 690};
    const Vec2 onField{1200, 700};
    const Vec2 offUi{640, 300};
    Button* button = nullptr;
    InputField* field = nullptr;
    int clicks = 0;
};

TEST_F(UiInputTest, APressOnAWidgetIsTheUisAndNotTheGames) {
    // Mouse and touch must behave alike. The captured column is also the expected pressed state of
    // the button, as it is the widget under onButton.
    struct Case { const char* name; bool touch; Vec2 at; bool captured; int clicks; } cases[] = {
        {"mouse on button", false, onButton, true, 1},
        {"touch on button", true, onButton, true, 1},
        {"mouse off the UI", false, offUi, false, 0},
        {"touch off the UI", true, offUi, false, 0},
    };
    for (const auto& c : cases) {
        // All cases share one engine and one button, so the count starts afresh for each.
        clicks = 0;
        if (c.touch) input.InjectTouch(0, TouchPhase::Began, c.at);
        else input.InjectMouse(c.at, true);
        Step();
        EXPECT_EQ(input.pointerCapturedByUi(), c.captured) << c.name;
        EXPECT_EQ(button->isPressed(), c.captured) << c.name;
        Step();
        EXPECT_EQ(input.pointerCapturedByUi(), c.captured) << c.name << " (held)";
        if (c.touch) input.InjectTouch(0, TouchPhase::Ended, c.at);
        else input.InjectMouse(c.at, false);
        Step();
        // The release frame still belongs to the UI, so game code that acts
        // on release does not fire either.
        EXPECT_EQ(input.pointerCapturedByUi(), c.captured) << c.name << " (release)";
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // Capture outlasts the release by no more than the release frame itself; here the pointer
        // is free for the game again.
        Step();
        EXPECT_FALSE(input.pointerCapturedByUi()) << c.name << " (after)";
    }
}

TEST_F(UiInputTest, ACapturedPressStaysTheUisWhenItMovesOffTheWidget) {
    input.InjectMouse(onButton, true);
    Step();
    input.InjectMouseMove(offUi);
    Step();
    EXPECT_TRUE(input.pointerCapturedByUi());
    // Capture is settled by where the press began and lasts until the release, while the pressed
    // look follows the pointer and goes once it leaves the button.
    EXPECT_FALSE(button->isPressed());
    input.InjectMouseButton(0, false);
    Step();
    EXPECT_EQ(clicks, 0);  // released away from the button: no click
}

TEST_F(UiInputTest, TouchMadeUpMouseEventsDoNotPressTwice) {
    // SDL reports a touch also as a mouse press with SDL_TOUCH_MOUSEID.
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 9;
    // Turns the engine position back into SDL's terms: fractions with y from the top for the
    // finger, whole pixels for the mouse below. Both end up 30 pixels below the top edge, so
    // either one alone would hit the button.
    e.tfinger.x = onButton.x / 1280.f;
    e.tfinger.y = 1.f - onButton.y / 720.f;
    input.ProcessSdlEvent(&e);
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.x = static_cast<int>(onButton.x);
    m.button.y = static_cast<int>(720 - onButton.y);
    input.ProcessSdlEvent(&m);
    Step();
    EXPECT_TRUE(input.GetMouseButton(0));  // the game may still read it as a mouse
    // Changing just the type is enough here: the up events read the same union members, so the
    // finger id, the position and the touch mark stay valid.
    e.type = SDL_FINGERUP;
    input.ProcessSdlEvent(&e);
    m.type = SDL_MOUSEBUTTONUP;
    input.ProcessSdlEvent(&m);
    Step();
    // Two presses and releases went in at the same spot, but the UI counts the touch alone, so
    // there is one click.
    EXPECT_EQ(clicks, 1);
}

// A receiver that counts its calls and answers every press with a fixed yes or no. The answer
// decides whether the press goes on to the next receiver.
class Recorder : public PointerReceiver {
public:
    explicit Recorder(bool take) : take_(take) {}
    bool OnPointerDown(int, const Vec2&) override { ++downs; return take_; }
    void OnPointerUp(int, const Vec2&, bool) override { ++ups; }
    int downs = 0, ups = 0;

private:
    bool take_;
};

TEST_F(UiInputTest, ReceiversAddedByHandComeBeforeTheCanvasesLastFirst) {
    // Local objects, registered by address: Input belongs to the fixture and outlives this body,
    // so both are removed again before it ends.
    Recorder under(true), over(false);
    input.AddPointerReceiver(&under);
    // Added last, so asked first. It declines, under takes the press, and the canvas is not asked;
    // the release then goes to the one that took the press.
    input.AddPointerReceiver(&over);
    input.InjectMouse(onButton, true);
    Step();
    input.InjectMouse(onButton, false);
    Step();
    EXPECT_EQ(over.downs, 1);
    EXPECT_EQ(under.downs, 1);
    EXPECT_EQ(under.ups, 1);
    EXPECT_EQ(over.ups, 0);   // it declined the press
    EXPECT_EQ(clicks, 0);     // taken before the canvas saw it
    input.RemovePointerReceiver(&under);
    input.RemovePointerReceiver(&over);
    // The same click again, now with both receivers gone, reaches the button. That shows they were
    // what kept it away before.
    input.InjectMouse(onButton, true);
    Step();
    input.InjectMouse(onButton, false);
    Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, TypingGoesToTheFocusedFieldAndSwitchesTextInputOn) {
    EXPECT_FALSE(input.textInputActive());
    // A full click focuses the field, and the focus is what turns text input on.
    input.InjectMouse(onField, true);
    Step();
    input.InjectMouse(onField, false);
    Step();
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(input.textInputActive());

    input.InjectText("Ab");
    // Unfinished text from the input method is kept beside the field's text and not in it, so
    // text() stays "Ab" until the commit.
    input.InjectComposition("你", 1);
    Step();
    EXPECT_EQ(field->text(), "Ab");
    EXPECT_EQ(field->composition(), "你");
    input.InjectText("你好");  // the input method commits
    Step();
    EXPECT_EQ(field->text(), "Ab你好");
    EXPECT_EQ(field->composition(), "");
    // A press and one repeat in the same frame delete twice, a whole character each time: first 好,
    // then 你, although each takes three bytes in UTF-8.
    input.InjectKey(KeyCode::Backspace, true);
    input.InjectKey(KeyCode::Backspace, true, true);  // held: repeats edit too
    Step();
    EXPECT_EQ(field->text(), "Ab");
    input.InjectKey(KeyCode::Backspace, false);
    input.InjectKey(KeyCode::Return, true);
    Step();
    EXPECT_FALSE(field->isFocused());
    // Return has taken the focus away; text input gets one more frame to follow and switch off.
    Step();
    EXPECT_FALSE(input.textInputActive());
}

}  // namespace
}  // namespace vt
