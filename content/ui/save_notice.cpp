/*
 * Builds a translucent bar with one line of text at the top centre of a canvas and hands both to a
 * SaveNotice component, which works them from then on.
 */
#include "content/ui/save_notice.h"

#include "content/ui/kit.h"
#include "game/menu/SaveNotice.h"

namespace vt::content {

void AddSaveNotice(Engine& e, GameObject* canvasRoot) {
    // Top centre, within the narrowest screen's width, over everything else.
    GameObject* holder = UiBox(e, "SaveNotice", canvasRoot, Vec2(0.5f, 1.f), Vec2(0.5f, 1.f), Vec2(1300, 64), Vec2(0, -6));
    GameObject* panel = UiBox(e, "Panel", holder, Vec2(0.5f), Vec2(0.5f), Vec2(1300, 64), Vec2(0));
    Image* back = UiPanel(panel, Color(0.08f, 0.08f, 0.14f, 0.85f), 32.f);
    back->raycastTarget = false;
    GameObject* line = UiBox(e, "Line", panel, Vec2(0.5f), Vec2(0.5f), Vec2(1240, 56), Vec2(0));
    Text* t = UiLabel(e, line, "", 34, Color(1.f, 0.93f, 0.6f, 1.f));
    t->bestFit = true;
    t->bestFitMinSize = 22;
    // Sits on the holder, not on the panel it is given, so switching the panel off leaves the
    // component's own object active.
    auto* notice = holder->AddComponent<SaveNotice>();
    notice->panel = panel->ref();
    notice->text = t->ref<Text>();
}

}  // namespace vt::content
