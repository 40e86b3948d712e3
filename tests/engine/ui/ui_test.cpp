/*
 * Checks the UI module through a real engine: how canvases scale, how anchored rectangles follow
 * resizes and edits, and how pointers, keys and typed text reach the widgets. Most tests build a
 * small tree on one canvas, feed it pointer or text events through the module, then read back
 * rectangles, callbacks or the list of drawn elements. Positions are screen pixels with y pointing
 * up, on a screen that starts at 1920x1080, where one canvas unit is one pixel. The layout tests
 * read plain transforms before they ask a rectangle anything, because a rectangle brings itself up
 * to date when asked and would hide a pass that missed it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace vt {
namespace {

// Member order matters here: the module is looked up in the engine and the canvas is created in
// it, so the engine has to be built first.
struct UiFixture : ::testing::Test {
    Engine e;
    UiModule& ui = UiModule::Of(e);
    Canvas* canvas = CreateCanvas(e, "Canvas");

    // A box under parent with fixed size, placed by anchors and anchored position.
    GameObject* Box(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos = Vec2(0)) {
        // A null parent means the fixture's canvas, so top-level boxes can leave it out.
        GameObject* o = CreateUiObject(e, name, parent ? parent : &canvas->gameObject());
        // Both anchors are the same point, so nothing stretches: size is the box's real size and
        // pos is the offset of its centre from that point of the parent.
        RectOf(*o).Set(anchor, anchor, Vec2(0.5f), size, pos);
        return o;
    }
    Image* ImageBox(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos = Vec2(0)) {
        return Box(name, parent, anchor, size, pos)->AddComponent<Image>();
    }
    Button* ButtonBox(const std::string& name, Vec2 pos, int* clicks) {
        Image* img = ImageBox(name, nullptr, Vec2(0.5f), Vec2(200, 100), pos);
        auto* b = img->gameObject().AddComponent<Button>();
        // The listener keeps the raw pointer, so the test's counter must live as long as the
        // button can be clicked.
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // Press and release of pointer 0 on one spot with no move between, which can't be taken for a
    // drag.
    void Click(Vec2 at) {
        ui.PointerDown(0, at);
        ui.PointerUp(0, at);
    }
};

void ExpectRect(const UiRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.01f);
    EXPECT_NEAR(r.y, y, 0.01f);
    EXPECT_NEAR(r.width, w, 0.01f);
    EXPECT_NEAR(r.height, h, 0.01f);
}

TEST_F(UiFixture, CanvasScalesFromTheReferenceResolution) {
    struct Case { int w, h; float match, factor; };
    const Case cases[] = {
        {1920, 1080, 1.f, 1.f},  {1280, 720, 1.f, 2.f / 3},     {2400, 1080, 1.f, 1.f},
        {2400, 1080, 0.f, 1.25f}, {2400, 1080, 0.5f, std::sqrt(1.25f)}, {1024, 768, 1.f, 768.f / 1080},
    };
    for (const Case& c : cases) {
        ui.SetScreenSize(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
        // Whatever the factor, the canvas's own rectangle covers the screen exactly in pixels;
        // only the units inside it change size.
        ExpectRect(RectOf(canvas->gameObject()).screenRect(), 0, 0, static_cast<float>(c.w), static_cast<float>(c.h));
    }
}

TEST_F(UiFixture, AnchorsPlaceRectanglesAndKeepThemThroughResizes) {
    // 200x100 box, 100 units in from the top-right corner.
    GameObject* corner = Box("corner", nullptr, Vec2(1, 1), Vec2(200, 100), Vec2(-200, -100));
    GameObject* bar = CreateUiObject(e, "bar", &canvas->gameObject());
    RectOf(*bar).Set(Vec2(0, 0), Vec2(1, 0), Vec2(0.5f, 0), Vec2(-40, 60), Vec2(0, 10));  // stretched along the bottom
    GameObject* child = Box("child", corner, Vec2(0, 0), Vec2(20, 20), Vec2(10, 10));     // at the corner box's bottom-left

    // The centre is at (1920 - 200, 1080 - 100) = (1720, 980); taking off half of 200x100 puts the
    // bottom-left corner at (1620, 930).
    ExpectRect(RectOf(*corner).screenRect(), 1920 - 300, 1080 - 150, 200, 100);
    // With the anchors apart in x, the size's x is a difference from the parent's width: 1920 - 40
    // = 1880, centred, so 20 remain on each side. In y the anchors meet, so 60 is the height
    // itself.
    ExpectRect(RectOf(*bar).screenRect(), 20, 10, 1880, 60);
    ExpectRect(RectOf(*child).screenRect(), 1620, 930, 20, 20);

    ui.SetScreenSize(2400, 1080);  // a wider phone
    // The height is unchanged, so the factor stays 1 and the box only rides 480 pixels right with
    // the edge it is anchored to.
    ExpectRect(RectOf(*corner).screenRect(), 2400 - 300, 1080 - 150, 200, 100);
    ExpectRect(RectOf(*bar).screenRect(), 20, 10, 2360, 60);
    EXPECT_EQ(RectOf(*corner).anchoredPosition(), Vec2(-200, -100));

    ui.SetScreenSize(1280, 720);  // everything two thirds
    // At factor 2/3 the offsets shrink along with the sizes: the centre is 133.3 left of the edge
    // and half the width is 66.7, which together make the 200 expected here.
    ExpectRect(RectOf(*corner).screenRect(), 1280 - 200, 720 - 100, 200 * 2.f / 3, 100 * 2.f / 3);
    ExpectRect(RectOf(*child).screenRect(), 1280 - 200, 720 - 100, 20 * 2.f / 3, 20 * 2.f / 3);

    // Moving the transform directly (as game code may) redefines the anchored position.
    ui.SetScreenSize(1920, 1080);
    Vec3 lp = corner->transform().localPosition();
    corner->transform().SetLocalPosition(Vec3(lp.x, lp.y - 50, 0));
    // The 50 taken off the local y turns up in the anchored position, -100 to -150, so the next
    // layout keeps the move instead of undoing it.
    EXPECT_EQ(RectOf(*corner).anchoredPosition(), Vec2(-200, -150));
    // Local scale scales about the pivot, children too.
    corner->transform().SetLocalScale(Vec3(2));
    // The move left the centre at (1720, 930). Doubling about the central pivot reaches 200 and
    // 100 out from there, so the corner is (1520, 830).
    ExpectRect(RectOf(*corner).screenRect(), 1720 - 200, 930 - 100, 400, 200);
}

TEST_F(UiFixture, TheLayoutPassMovesEveryLevelOnAResize) {
    // Read straight from the transforms: nothing here asks a RectTransform,
    // which would bring its chain up to date by itself.
    GameObject* panel = CreateUiObject(e, "panel", &canvas->gameObject());
    RectOf(*panel).Set(Vec2(0), Vec2(1), Vec2(0.5f), Vec2(-100, -100));  // 50 in from every edge
    GameObject* row = Box("row", panel, Vec2(1, 0), Vec2(100, 40), Vec2(-60, 30));
    GameObject* dot = Box("dot", row, Vec2(1, 1), Vec2(10, 10), Vec2(-5, -5));
    e.Frame(1.f / 60.f);
    // Adds up level by level: the panel's right edge is at 1870, the row's centre 60 left of it at
    // 1810, the row's right edge at 1860, and the dot 5 inside that at 1855.
    EXPECT_NEAR(dot->transform().position().x, 1920 - 50 - 60 + 50 - 5, 0.01f);
    EXPECT_NEAR(dot->transform().position().y, 50 + 30 + 20 - 5, 0.01f);
    // No frame runs between this resize and the reads below, so the new positions have to be in
    // the transforms by the time they are read.
    ui.SetScreenSize(2400, 1080);
    EXPECT_NEAR(row->transform().position().x, 2400 - 50 - 60, 0.01f);
    EXPECT_NEAR(dot->transform().position().x, 2400 - 50 - 60 + 50 - 5, 0.01f);
    EXPECT_NEAR(dot->transform().position().y, 50 + 30 + 20 - 5, 0.01f);
}

TEST_F(UiFixture, TheLayoutPassFollowsTheTreeAsItChanges) {
    // The pass keeps a flat copy of the tree: every kind of change must
    // reach it (read from the transforms, as above).
    GameObject* left = Box("left", nullptr, Vec2(0, 0.5f), Vec2(400, 400), Vec2(200, 0));
    GameObject* right = Box("right", nullptr, Vec2(1, 0.5f), Vec2(400, 400), Vec2(-200, 0));
    GameObject* dot = Box("dot", left, Vec2(1, 1), Vec2(10, 10), Vec2(-5, -5));
    e.Frame(1.f / 60.f);
    ui.SetScreenSize(2400, 1080);
    EXPECT_NEAR(dot->transform().position().x, 395, 0.01f);

    // Moved to a parent on the other side: it now rides with that one.
    dot->transform().SetParent(&right->transform(), false);
    // Local positions count from the new parent's centre: half of 400 less 5 is 195, the same
    // corner spot the dot had in its old parent.
    dot->transform().SetLocalPosition(Vec3(195, 195, 0));
    e.Frame(1.f / 60.f);
    ui.SetScreenSize(1920, 1080);
    EXPECT_NEAR(dot->transform().position().x, 1920 - 5, 0.01f);

    // A rectangle that joins after the first pass, below a plain transform.
    GameObject* holder = e.CreateObject("holder");
    holder->transform().SetParent(&canvas->gameObject().transform(), false);
    GameObject* late = Box("late", right, Vec2(0, 0), Vec2(10, 10), Vec2(5, 5));
    late->transform().SetParent(&holder->transform(), false);
    GameObject* late2 = Box("late2", right, Vec2(0, 0), Vec2(10, 10), Vec2(5, 5));
    e.Frame(1.f / 60.f);
    ui.SetScreenSize(2400, 1080);
    EXPECT_NEAR(late2->transform().position().x, 2400 - 400 + 5, 0.01f);
    // The local position becomes the plain anchored offset. Below the 400-unit box the same offset
    // from the bottom-left anchor would have been (-195, -195) from the centre.
    EXPECT_EQ(late->transform().localPosition(), Vec3(5, 5, 0));  // no rectangle above it to follow

    // Hidden, it is left where it was on its canvas; shown again, it catches up.
    const Vec3 before = right->transform().localPosition();
    // The local position is compared here because it would change if the pass still laid out the
    // hidden box for the narrower screen.
    right->SetActive(false);
    ui.SetScreenSize(1920, 1080);
    EXPECT_EQ(right->transform().localPosition(), before);
    right->SetActive(true);
    e.Frame(1.f / 60.f);
    EXPECT_NEAR(late2->transform().position().x, 1920 - 400 + 5, 0.01f);

    // Destroyed things leave the copy (the sanitizer build would catch a stale one).
    e.Destroy(left);
    e.Destroy(late2);
    e.Frame(1.f / 60.f);
    ui.SetScreenSize(2400, 1080);
    // The dot was created below the destroyed left box but has since moved to the right one, so it
    // must survive and still follow the right edge.
    EXPECT_NEAR(dot->transform().position().x, 2400 - 5, 0.01f);
}

// The layout keeps sizes and anchor references between frames: whatever
// input changes after they were taken, a tree laid out and asked before
// the change must end where one built with the change from the start does.
TEST(RetainedLayout, EveryInputChangeReachesTheRectanglesBelowIt) {
    // Each tree owns its engine, so a changed one and an unchanged one share no canvas or screen
    // size. Panel, row and dot form a chain of three levels with stretched and fixed anchors; the
    // fourth rectangle hangs straight off the canvas, outside that chain.
    struct Tree {
        Engine e;
        UiModule& ui = UiModule::Of(e);
        Canvas* canvas = CreateCanvas(e, "Canvas");
        RectTransform* panel = nullptr;
        RectTransform* row = nullptr;
        RectTransform* dot = nullptr;
        RectTransform* other = nullptr;
        Tree() {
            GameObject* p = CreateUiObject(e, "panel", &canvas->gameObject());
            panel = &RectOf(*p);
            // On a 1920x1080 canvas the anchors span 0.8 * 1920 = 1536 units, less 40, so the
            // panel is 1496 wide and 1080 - 100 = 980 high. Its size depends on the canvas, which
            // gives changes above it something to pass on.
            panel->Set(Vec2(0.1f, 0), Vec2(0.9f, 1), Vec2(0.5f), Vec2(-40, -100));
            GameObject* r = CreateUiObject(e, "row", p);
            row = &RectOf(*r);
            row->Set(Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 1), Vec2(-20, 80), Vec2(0, -10));
            GameObject* d = CreateUiObject(e, "dot", r);
            dot = &RectOf(*d);
            dot->Set(Vec2(1, 0), Vec2(1, 0), Vec2(1, 0), Vec2(30, 30), Vec2(-4, 4));
            GameObject* o = CreateUiObject(e, "other", &canvas->gameObject());
            other = &RectOf(*o);
            other->Set(Vec2(0), Vec2(0), Vec2(0), Vec2(50, 50), Vec2(7, 7));
        }
    };
    // The change is a plain function pointer, so the lambdas can't capture anything and the same
    // step can be played on either tree.
    struct Case { const char* what; void (*change)(Tree&); };
    const Case cases[] = {
        {"panel sizeDelta", [](Tree& t) { t.panel->sizeDelta = Vec2(-300, -60); }},
        {"panel anchors", [](Tree& t) { t.panel->anchorMin = Vec2(0.3f, 0.2f); }},
        {"panel pivot", [](Tree& t) { t.panel->pivot = Vec2(0, 1); }},
        {"panel SetSize", [](Tree& t) { t.panel->SetSize(Vec2(500, 300)); }},
        {"row anchors", [](Tree& t) { t.row->anchorMax = Vec2(0.5f, 1); }},
        {"row pivot", [](Tree& t) { t.row->pivot = Vec2(0, 0); }},
        {"dot anchors", [](Tree& t) { t.dot->anchorMin = t.dot->anchorMax = Vec2(0.5f); }},
        {"canvas match", [](Tree& t) { t.canvas->matchWidthOrHeight = 0.f; }},
        {"canvas reference", [](Tree& t) { t.canvas->referenceResolution = Vec2(1280, 720); }},
        {"screen size", [](Tree& t) { t.ui.SetScreenSize(2400, 1080); }},
        {"new parent", [](Tree& t) { t.dot->transform().SetParent(&t.panel->transform(), false); }},
    };
    for (const Case& c : cases) {
        // This tree gets the change before its first frame, so nothing could have been kept from
        // the old values; it is the reference.
        Tree early;
        early.ui.SetScreenSize(1600, 900);
        c.change(early);
        for (int i = 0; i < 2; ++i) early.e.Frame(1.f / 60.f);
        Tree late;
        late.ui.SetScreenSize(1600, 900);
        for (int i = 0; i < 2; ++i) late.e.Frame(1.f / 60.f);
        (void)late.dot->screenRect();  // sizes and references taken
        (void)late.other->anchoredPosition();
        // The counter isn't tied to one tree, and building a tree changes hierarchies too. It is
        // read after both trees exist and right before the change.
        const uint64_t hierarchy = HierarchyVersion();
        c.change(late);
        for (int i = 0; i < 2; ++i) late.e.Frame(1.f / 60.f);
        // Only a change of parent may touch the hierarchy: the rest must be
        // found by the stamps alone.
        if (std::string(c.what) != "new parent") {
            EXPECT_EQ(HierarchyVersion(), hierarchy) << c.what;
        }
        for (auto pick : {&Tree::panel, &Tree::row, &Tree::dot, &Tree::other}) {
            const RectTransform& a = *(late.*pick);
            const RectTransform& b = *(early.*pick);
            // The transform's position is compared before the size, the anchored position and the
            // screen rectangle, since asking a rectangle for those would first repair a stale
            // chain.
            EXPECT_EQ(a.transform().position(), b.transform().position()) << c.what << ": " << a.gameObject().name();
            EXPECT_EQ(a.size(), b.size()) << c.what << ": " << a.gameObject().name();
            EXPECT_EQ(a.anchoredPosition(), b.anchoredPosition()) << c.what << ": " << a.gameObject().name();
            EXPECT_EQ(a.screenRect(), b.screenRect()) << c.what << ": " << a.gameObject().name();
        }
    }
}

// The pass looks only at what was queued; a tree that is made to look at
// everything every frame (a global mark before each) is the reference. The
// steps are played to both and read from the transforms alone, since a
// rectangle asked brings itself up to date.
TEST(RetainedLayout, APassThatLooksOnlyAtTheQueueEndsWhereAFullPassDoes) {
    struct Tree {
        Engine e;
        UiModule& ui = UiModule::Of(e);
        Canvas* canvas = CreateCanvas(e, "Canvas");
        // Filled in creation order, and the steps address boxes by index: 0 is the panel, 1 the
        // row in it, 2 the dot in the row, 3 the side box, 4 the bar along its bottom.
        std::vector<GameObject*> o;
        Tree() {
            auto box = [&](GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 size, Vec2 at) {
                // The name takes the count before the push, so it equals the box's index and
                // matches the box number printed on failure.
                GameObject* b = CreateUiObject(e, "box" + std::to_string(o.size()), parent);
                RectOf(*b).Set(aMin, aMax, pivot, size, at);
                o.push_back(b);
                return b;
            };
            GameObject* panel = box(&canvas->gameObject(), Vec2(0.1f, 0), Vec2(0.9f, 1), Vec2(0.5f), Vec2(-40, -100), Vec2(0));
            GameObject* row = box(panel, Vec2(0, 1), Vec2(1, 1), Vec2(0.5f, 1), Vec2(-20, 80), Vec2(0, -10));
            box(row, Vec2(1, 0), Vec2(1, 0), Vec2(1, 0), Vec2(30, 30), Vec2(-4, 4));
            GameObject* side = box(&canvas->gameObject(), Vec2(1, 0.5f), Vec2(1, 0.5f), Vec2(1, 0.5f), Vec2(200, 300), Vec2(-10, 0));
            box(side, Vec2(0, 0), Vec2(1, 0), Vec2(0.5f, 0), Vec2(-10, 40), Vec2(0, 5));
        }
        RectTransform& R(int i) { return RectOf(*o[static_cast<size_t>(i)]); }
        // Shifts the transform behind the rectangle's back, so the layout has to notice the move
        // and turn it into a new anchored position.
        void Move(int i, Vec2 d) {
            const Vec3 p = o[static_cast<size_t>(i)]->transform().localPosition();
            o[static_cast<size_t>(i)]->transform().SetLocalPosition(p + Vec3(d.x, d.y, 0));
        }
    };
    using Step = void (*)(Tree&);
    // The steps build on each other, so their order is part of the test. Several change something
    // while it is hidden or its canvas is off, and a later step shows it again to see whether the
    // change was kept for then.
    const std::vector<std::pair<const char*, Step>> steps = {
        {"row moved by its transform", [](Tree& t) { t.Move(1, Vec2(15, -7)); }},
        {"panel resized: the row keeps its new offset", [](Tree& t) { t.R(0).sizeDelta = Vec2(-300, -60); }},
        {"dot moved and row's pivot changed at once", [](Tree& t) { t.Move(2, Vec2(-3, 9)); t.R(1).pivot = Vec2(0, 1); }},
        {"side hidden", [](Tree& t) { t.o[3]->SetActive(false); }},
        {"hidden side resized", [](Tree& t) { t.R(3).sizeDelta = Vec2(260, 300); }},
        {"side shown again: its bar follows the new size", [](Tree& t) { t.o[3]->SetActive(true); }},
        {"side hidden, its bar moved", [](Tree& t) { t.o[3]->SetActive(false); t.Move(4, Vec2(4, 4)); }},
        {"side shown and resized: the moved bar keeps its place", [](Tree& t) {
             // The bar was moved by 4 while the side box was 260 wide, which put it at local x
             // -130 + 4 = -126. Read against that width the offset is 4; read against the new
             // width of 200, whose middle is at -100, it would be -26. The queued pass must settle
             // the move against the same width as the full one.
             t.o[3]->SetActive(true);
             t.R(3).sizeDelta = Vec2(200, 300);
         }},
        {"canvas switched off", [](Tree& t) { t.canvas->SetEnabled(false); }},
        {"panel's anchors changed while it is off", [](Tree& t) { t.R(0).anchorMin = Vec2(0.3f, 0.2f); }},
        {"canvas on again", [](Tree& t) { t.canvas->SetEnabled(true); }},
        {"bar's anchors and a move of its parent", [](Tree& t) { t.R(4).anchorMax = Vec2(0.5f, 0); t.Move(3, Vec2(-20, 0)); }},
        {"nothing", [](Tree&) {}},
    };
    // Played in turn, not side by side: the reference's global marks would
    // send the other tree down the full path too.
    auto play = [&](bool everything) {
        std::vector<Vec3> seen;
        Tree t;
        t.ui.SetScreenSize(1600, 900);
        t.e.Frame(1.f / 60.f);
        for (const auto& step : steps) {
            step.second(t);
            // The mark goes after the change and before the frame, so the reference run looks at
            // the whole tree in the very pass that handles this step.
            if (everything) MarkLayoutStale();
            t.e.Frame(1.f / 60.f);
            for (GameObject* b : t.o) seen.push_back(b->transform().position());
        }
        // Anchored positions are asked only after the last step: asking earlier would bring the
        // rectangles up to date and hide what the queue missed.
        for (int i = 0; i < static_cast<int>(t.o.size()); ++i) {
            const Vec2 a = t.R(i).anchoredPosition();
            seen.push_back(Vec3(a.x, a.y, 0));
        }
        return seen;
    };
    const std::vector<Vec3> full = play(true);
    const std::vector<Vec3> queued = play(false);
    ASSERT_EQ(queued.size(), full.size());
    const size_t boxes = 5;
    for (size_t k = 0; k < full.size(); ++k) {
        // Each step recorded one position per box, so k = 37 is step 7, box 2. Indices past the
        // last step are the anchored positions added at the end, which have no step name to print.
        const size_t step = k / boxes;
        EXPECT_EQ(queued[k], full[k]) << (step < steps.size() ? steps[step].first : "anchored positions at the end")
                                      << ": box" << k % boxes;
    }
}

TEST_F(UiFixture, HitTestFindsTheTopmostTarget) {
    Image* back = ImageBox("back", nullptr, Vec2(0.5f), Vec2(400, 400));
    Image* front = ImageBox("front", nullptr, Vec2(0.5f), Vec2(100, 100));
    // Sorting orders 5 and -1 place these canvases above and below the fixture's own, whatever
    // order they were created in.
    Canvas* overlay = CreateCanvas(e, "Overlay", 5);
    Canvas* under = CreateCanvas(e, "Under", -1);  // made last, drawn first
    GameObject* popup = CreateUiObject(e, "popup", &overlay->gameObject());
    RectOf(*popup).Set(Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(50, 50));
    popup->AddComponent<Image>();
    GameObject* low = CreateUiObject(e, "low", &under->gameObject());
    RectOf(*low).Stretch();
    low->AddComponent<Image>();
    const Vec2 centre(960, 540);

    EXPECT_EQ(ui.HitTest(centre), popup) << "higher sorting order wins";
    popup->SetActive(false);
    EXPECT_EQ(ui.HitTest(centre), &front->gameObject()) << "later sibling is on top";
    // A graphic that is no raycast target stays visible but lets the test go on to what lies
    // beneath it.
    front->raycastTarget = false;
    EXPECT_EQ(ui.HitTest(centre), &back->gameObject());
    // The group works on the object it sits on as well as on what is below it, so the back image
    // stops taking hits.
    back->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(ui.HitTest(centre), low);
    EXPECT_EQ(ui.HitTest(Vec2(5, 5)), low);
    low->SetActive(false);
    // By now each image under the point is out for its own reason: two objects are inactive, one
    // is no raycast target and one is in a group that blocks nothing.
    EXPECT_EQ(ui.HitTest(centre), nullptr);
    EXPECT_FALSE(ui.IsPointerOverUi(centre));

    Text* caption = Box("caption", nullptr, Vec2(0.5f), Vec2(300, 80))->AddComponent<Text>();
    caption->SetText("Hide!");
    EXPECT_EQ(ui.HitTest(centre), nullptr) << "captions let presses through";
}

TEST_F(UiFixture, ButtonsClickOnPressAndReleaseOverThem) {
    int clicks = 0;
    Button* b = ButtonBox("Play", Vec2(0), &clicks);
    // The button covers x 860 to 1060 and y 490 to 590, so the first point is its centre and the
    // second is well clear of it.
    const Vec2 on(960, 540), off(100, 100);

    Click(on);
    EXPECT_EQ(clicks, 1);

    // The return value tells the caller whether the UI took the press; the pointer then stays
    // captured until its release, even when it leaves the button.
    EXPECT_TRUE(ui.PointerDown(0, on));
    EXPECT_TRUE(ui.IsPointerCaptured(0));
    EXPECT_TRUE(b->isPressed());
    ui.PointerMove(0, off);
    EXPECT_FALSE(b->isPressed()) << "dragged off: shown released";
    ui.PointerUp(0, off);
    EXPECT_EQ(clicks, 1) << "released elsewhere: no click";
    EXPECT_FALSE(ui.IsPointerCaptured(0));

    EXPECT_FALSE(ui.PointerDown(0, off)) << "a press on nothing is the game's";
    ui.PointerUp(0, on);
    EXPECT_EQ(clicks, 1) << "press elsewhere, release on it: no click";

    b->interactable = false;
    EXPECT_TRUE(ui.PointerDown(0, on)) << "a disabled button still takes the press";
    ui.PointerUp(0, on);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->tint(), b->disabledColor);
    b->interactable = true;

    // The button's own flag was just switched back on, so only the group can be what stops this
    // click.
    b->gameObject().AddComponent<CanvasGroup>()->interactable = false;
    Click(on);
    EXPECT_EQ(clicks, 1) << "a group switched off disables the button";
}

TEST_F(UiFixture, ClickOnLabelReachesTheButtonUnderIt) {
    int clicks = 0;
    Button* b = ButtonBox("Play", Vec2(0), &clicks);
    GameObject* label = CreateUiObject(e, "Label", &b->gameObject());
    RectOf(*label).Stretch();
    // The icon fills the button and lies on top, so it is what the hit test finds; the click has
    // to travel up to the parent that has the button.
    Image* icon = label->AddComponent<Image>();  // a hit target inside the button
    (void)icon;
    Click(Vec2(960, 540));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, PressedButtonIsDrawnSmallerAndTinted) {
    int clicks = 0;
    Button* b = ButtonBox("Play", Vec2(0), &clicks);
    auto find = [&](const Graphic* g) -> const UiElement* {
        for (const auto& el : ui.Elements())
            if (el.graphic == g) return &el;
        return nullptr;
    };
    const Graphic* g = b->GetComponent<Image>();
    ASSERT_NE(find(g), nullptr);
    // Corners 0 and 2 are diagonal, so their x difference is the drawn width. It is copied out as
    // a number before the press, to be compared with the element looked up afterwards.
    const float wideBefore = find(g)->corners[2].x - find(g)->corners[0].x;
    ui.PointerDown(0, Vec2(960, 540));
    const UiElement* pressed = find(g);
    EXPECT_NEAR(pressed->corners[2].x - pressed->corners[0].x, wideBefore * b->pressedScale, 0.01f);
    // If the shrunken size counted for hits, a press near the edge would drop off the button as
    // soon as it shrank.
    EXPECT_EQ(pressed->screenRect.width, wideBefore) << "hit tests use the full size";
    EXPECT_EQ(pressed->color, b->pressedColor);
    ui.PointerUp(0, Vec2(960, 540));
}

TEST_F(UiFixture, DragOnAScrollRowMovesItAndCancelsTheClick) {
    GameObject* view = Box("view", nullptr, Vec2(0.5f), Vec2(600, 200));
    view->AddComponent<Image>();
    view->AddComponent<RectMask>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = CreateUiObject(e, "ShopContent", view);
    // With anchor and pivot both at the left, the content's anchored x is the scroll offset
    // itself: 0 at rest and negative once scrolled.
    RectOf(*content).Set(Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(1800, 200));  // left edge at the view's left
    scroll->content = Ref<RectTransform>(&RectOf(*content));
    int clicks = 0;
    GameObject* skin = Box("skin", content, Vec2(0, 0.5f), Vec2(200, 200), Vec2(100, 0));
    skin->AddComponent<Image>();
    skin->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    GameObject* farSkin = Box("farSkin", content, Vec2(0, 0.5f), Vec2(200, 200), Vec2(1100, 0));  // past the view's right edge
    farSkin->AddComponent<Image>();

    const float left = RectOf(*content).screenRect().x;
    // The view spans x 660 to 1260 and the first skin 660 to 860, so this is the skin's centre.
    const Vec2 start(760, 540);  // on the first skin
    ASSERT_EQ(ui.HitTest(start), skin);
    ui.PointerDown(0, start);
    ui.PointerMove(0, start + Vec2(-30, 0));
    ui.PointerMove(0, start + Vec2(-130, 0));
    ui.PointerUp(0, start + Vec2(-130, 0));
    EXPECT_EQ(clicks, 0) << "a drag is no click";
    // The full 130 counts: moves are measured from the press, not added up, and the distance that
    // turned the press into a drag isn't lost.
    EXPECT_NEAR(RectOf(*content).screenRect().x, left - 130, 0.01f);

    // It cannot be dragged past its end.
    ui.PointerDown(0, start);
    // From 130 left of rest, 500 to the right would leave the content 370 past its start, so it is
    // stopped at the start.
    ui.PointerMove(0, start + Vec2(500, 0));
    ui.PointerUp(0, start + Vec2(500, 0));
    EXPECT_NEAR(RectOf(*content).screenRect().x, left, 0.01f);

    // A small wobble is still a click.
    ui.PointerDown(0, start);
    ui.PointerMove(0, start + Vec2(3, 0));
    ui.PointerUp(0, start + Vec2(3, 0));
    EXPECT_EQ(clicks, 1);

    // Parts of the row outside the view are clipped: no hit there.
    EXPECT_EQ(ui.HitTest(Vec2(1760, 540)), nullptr);
    // This point is inside the view but between the skins, which end at 860 and start again at
    // 1660. The content has no graphic of its own, so the view's image takes the hit.
    EXPECT_EQ(ui.HitTest(Vec2(1200, 540)), view);
}

TEST_F(UiFixture, SliderValueClampsFillsAndFollowsThePointer) {
    GameObject* bar = Box("slider", nullptr, Vec2(0.5f), Vec2(400, 40));
    bar->AddComponent<Image>();
    auto* s = bar->AddComponent<Slider>();
    GameObject* area = CreateUiObject(e, "Fill Area", bar);
    RectOf(*area).Stretch();
    GameObject* fill = CreateUiObject(e, "Fill", area);
    RectOf(*fill).Stretch();
    fill->AddComponent<Image>();
    s->fillRect = Ref<RectTransform>(&RectOf(*fill));
    std::vector<float> changes;
    s->onValueChanged.AddListener([&](float v) { changes.push_back(v); });

    // The maximum is raised before the value, because a value is clamped to the range in force
    // when it is set.
    s->SetMaxValue(45.f);
    s->SetValue(45.f);
    EXPECT_EQ(s->value(), 45.f);
    ExpectRect(RectOf(*fill).screenRect(), 760, 520, 400, 40);
    s->SetValue(15.f);
    // 15 of 45 is a third, so the fill is 133.3 of the 400 pixels wide, with its left edge staying
    // at 760.
    ExpectRect(RectOf(*fill).screenRect(), 760, 520, 400.f / 3, 40);
    s->SetValue(-5.f);
    EXPECT_EQ(s->value(), 0.f);
    s->SetValue(99.f);
    EXPECT_EQ(s->value(), 45.f);
    // Listeners get the clamped value, not the one asked for: -5 arrives as 0 and 99 as 45.
    EXPECT_EQ(changes, (std::vector<float>{45.f, 15.f, 0.f, 45.f}));
    s->SetValueWithoutNotify(30.f);
    EXPECT_EQ(changes.size(), 4u);

    s->SetMaxValue(17.f);
    s->wholeNumbers = true;
    ui.PointerDown(0, Vec2(760 + 400 * 0.75f, 540));  // three quarters along
    EXPECT_EQ(s->value(), 13.f);                       // 12.75 rounded
    ui.PointerMove(0, Vec2(760 + 400 * 0.1f, 540));
    // The pointer is far left of the bar, which starts at 760, yet the drag still drives the
    // slider and the value stops at 0.
    ui.PointerMove(0, Vec2(0, 540));                   // past the start
    ui.PointerUp(0, Vec2(0, 540));
    EXPECT_EQ(s->value(), 0.f);
}

TEST_F(UiFixture, InputFieldEditsByCodePointWithinItsLimit) {
    GameObject* box = Box("inputName", nullptr, Vec2(0.5f), Vec2(500, 80));
    box->AddComponent<Image>();
    auto* field = box->AddComponent<InputField>();
    GameObject* textObj = CreateUiObject(e, "Text", box);
    // The field shows its content through this separate text object, composition included, as
    // checked below.
    field->textComponent = Ref<Text>(textObj->AddComponent<Text>());
    GameObject* hint = CreateUiObject(e, "Placeholder", box);
    field->placeholder = hint->ref();
    field->characterLimit = 6;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });

    EXPECT_FALSE(ui.TextInput("x")) << "nothing focused";
    // Text goes to the focused field only, and a press and release on the box is what gives it
    // focus.
    ui.PointerDown(0, Vec2(960, 540));
    ui.PointerUp(0, Vec2(960, 540));
    ASSERT_EQ(ui.focusedInputField(), field);
    UiRect imeRect;
    EXPECT_TRUE(ui.TextInputRect(imeRect));

    ui.TextInput("Ann\n\t\x1b");  // control characters are dropped
    EXPECT_EQ(field->text(), "Ann");
    EXPECT_FALSE(hint->activeSelf());
    // The composition is shown at the caret but kept apart from the text, so an input method can
    // still change or drop it.
    ui.TextComposition("名", 1);
    EXPECT_EQ(field->text(), "Ann") << "a composition is not text yet";
    EXPECT_EQ(field->displayText(), "Ann名");
    EXPECT_EQ(field->textComponent->text(), "Ann名");
    // Three letters plus five new characters make 8, so only the first three of the new ones fit.
    // The composition is replaced by the commit, not added to it.
    ui.TextInput("名字非常长");  // commits, cut to the limit of 6 code points
    EXPECT_EQ(field->text(), "Ann名字非");
    EXPECT_EQ(field->composition(), "");
    // One press removes a whole code point, here a character of three bytes in UTF-8.
    ui.KeyPress(UiKey::Backspace);
    EXPECT_EQ(field->text(), "Ann名字");
    ui.KeyPress(UiKey::Home);
    // The flag extends the selection instead of just moving the caret, so two steps from the start
    // select the first two letters.
    ui.KeyPress(UiKey::Right, true);
    ui.KeyPress(UiKey::Right, true);
    ui.TextInput("J");  // replaces the selection "An"
    EXPECT_EQ(field->text(), "Jn名字");
    EXPECT_EQ(field->caretPosition(), 1);
    // The caret stands after the "J", so the one valid letter goes in there and not at the end.
    ui.TextInput(std::string("\xff\xfe") + "o");  // invalid UTF-8 is dropped
    EXPECT_EQ(field->text(), "Jon名字");

    // Nothing of the UI is under this point, but the press still takes the focus away, and the end
    // of the edit is reported once with the final text.
    ui.PointerDown(0, Vec2(10, 10));  // a press elsewhere ends the edit
    ui.PointerUp(0, Vec2(10, 10));
    EXPECT_EQ(ui.focusedInputField(), nullptr);
    EXPECT_EQ(ended, (std::vector<std::string>{"Jon名字"}));
    field->SetText("");
    EXPECT_TRUE(hint->activeSelf());
}

TEST_F(UiFixture, ElementsComeInDrawOrderWithGroupAlpha) {
    Image* panel = ImageBox("panel", nullptr, Vec2(0.5f), Vec2(800, 600));
    panel->color = Color(0, 0, 0, 0.8f);
    auto* group = panel->gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    // As a child of the panel the icon gets the group's alpha as well: its own 1 becomes 0.5,
    // while the panel's 0.8 becomes 0.4.
    Image* icon = ImageBox("icon", &panel->gameObject(), Vec2(0.5f), Vec2(64, 64));
    icon->icon = "coin";
    Text* label = Box("label", &panel->gameObject(), Vec2(0.5f), Vec2(300, 60))->AddComponent<Text>();
    label->SetText("120");
    Image* hidden = ImageBox("hidden", &panel->gameObject(), Vec2(0.5f), Vec2(10, 10));
    hidden->SetEnabled(false);
    Canvas* top = CreateCanvas(e, "Top", 1);
    Image* cover = CreateUiObject(e, "cover", &top->gameObject())->AddComponent<Image>();

    const auto& els = ui.Elements();
    std::vector<const Graphic*> order;
    for (const auto& el : els) order.push_back(el.graphic);
    // A parent is drawn before its children, siblings in the order they were made, and the canvas
    // with the higher order last. The disabled image yields no element at all.
    EXPECT_EQ(order, (std::vector<const Graphic*>{panel, icon, label, cover}));
    EXPECT_NEAR(els[0].color.a, 0.4f, 1e-6f);
    EXPECT_NEAR(els[1].color.a, 0.5f, 1e-6f);
    EXPECT_EQ(els[2].text, label);
    EXPECT_EQ(els[1].image->icon, "coin");
    EXPECT_FALSE(els[3].worldSpace);
}

}  // namespace
}  // namespace vt
