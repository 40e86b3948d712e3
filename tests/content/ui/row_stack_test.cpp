// The result rows' stacker: shown rows stand one spacing apart from the top,
// and after frames where it had nothing to do it still follows every change
// that moves a row's place (a row hidden or shown, a row moved by hand, the
// spacing, the box resized, a row added).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ui/kit.h"
#include "content/ui/row_stack.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace vt {
namespace {

struct Stack {
    Engine e;
    GameObject* box = nullptr;
    content::RowStack* stack = nullptr;
    std::vector<GameObject*> rows;

    Stack() {
        e.BeginBuild();
        GameObject* root = &CreateCanvas(e, "Canvas")->gameObject();
        box = content::UiBox(e, "Box", root, Vec2(0.5f), Vec2(0.5f), Vec2(900, 600), Vec2(0));
        stack = box->AddComponent<content::RowStack>();
        for (int i = 0; i < 4; ++i) AddRow();
        e.EndBuild();
    }
    GameObject* AddRow() {
        rows.push_back(content::UiBox(e, "Row" + std::to_string(rows.size()), box, Vec2(0.5f, 1), Vec2(0.5f, 1),
                                      Vec2(900, 84), Vec2(0, -500)));
        return rows.back();
    }
    void Frames(int n = 3) {
        for (int i = 0; i < n; ++i) e.Frame(1.f / 60.f);
    }
    float Y(int i) const { return rows[static_cast<size_t>(i)]->GetComponent<RectTransform>()->anchoredPosition().y; }
    // Every shown row one spacing below the one before, from the top.
    void ExpectStacked(const char* after) const {
        float y = 0.f;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i]->activeSelf()) continue;
            EXPECT_FLOAT_EQ(Y(static_cast<int>(i)), y) << "row " << i << " after " << after;
            y -= stack->spacing;
        }
    }
};

TEST(RowStack, FollowsEveryChangeAfterIdleFrames) {
    Stack s;
    s.Frames();
    s.ExpectStacked("the first frames");

    s.rows[1]->SetActive(false);
    s.Frames();
    s.ExpectStacked("a row hidden");
    EXPECT_FLOAT_EQ(s.Y(2), -s.stack->spacing) << "the next row takes the hidden one's place";

    s.rows[1]->SetActive(true);
    s.Frames();
    s.ExpectStacked("the row shown again");

    s.rows[2]->GetComponent<RectTransform>()->SetAnchoredPosition(Vec2(0, 40));
    s.Frames();
    s.ExpectStacked("a row moved by hand");

    s.rows[3]->transform().SetLocalPosition(Vec3(0, 999, 0));
    s.Frames();
    s.ExpectStacked("a row's transform moved");

    s.stack->spacing = 120.f;
    s.Frames();
    s.ExpectStacked("a new spacing");
    EXPECT_FLOAT_EQ(s.Y(3), -360.f);

    // The rows hang from the box's top edge: a taller box moves them all.
    const Vec3 before = s.rows[0]->transform().localPosition();
    s.box->GetComponent<RectTransform>()->SetSize(Vec2(900, 800));
    s.Frames();
    s.ExpectStacked("the box resized");
    EXPECT_NE(s.rows[0]->transform().localPosition().y, before.y);

    s.rows[0]->GetComponent<RectTransform>()->pivot = Vec2(0.5f, 1.f);
    s.Frames();
    s.ExpectStacked("a row's own pivot changed");

    s.AddRow();
    s.Frames();
    s.ExpectStacked("a row added");
    EXPECT_FLOAT_EQ(s.Y(4), -4 * s.stack->spacing);
}

}  // namespace
}  // namespace vt
