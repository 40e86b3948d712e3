// Every skin is seen whole where the menu shows it: on the menu's stage,
// under the title and the name field, and dancing in the shop's preview
// window, inside its frame. Tall skins (the frog's eyes, the mage's hat,
// the beanpole) are the ones this catches. And the shop's skin buttons
// show each skin's own portrait.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/models/role_portraits.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/menu/MainMenu.h"
#include "game/menu/SeekerModelImg.h"
#include "game/menu/Shop.h"
#include "game/shared/profile.h"

namespace vt {
namespace {

// The size goes to the input, the renderer and the UI alike, and also gives the parameterised
// tests their names.
struct Screen {
    int width, height;
};

// The screen-space box of everything a model draws, over a stretch of its
// animation (the walk's bob, the dance's raised arms).
struct Extent {
    // Starts inside out, so the first point added sets all four sides. Depth is ignored.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    void Add(const Vec3& p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
};

// Runs the real menu scene without a window or sound, with one skin chosen, and measures where
// things land on the screen. Each instance owns its own engine, so nothing carries over from one
// skin to the next.
class Menu {
public:
    Menu(Screen s, int skin) {
        engine.EmplaceModule<HeadlessAudio>(engine);
        engine.EmplaceModule<Vibration>(false);
        engine.EmplaceModule<Input>(engine, s.width, s.height);
        engine.EmplaceModule<PhysicsWorld>(engine);
        engine.EmplaceModule<NavWorld>(engine);
        engine.EmplaceModule<HeadlessRenderer>(engine, s.width, s.height);  // the poses are worked out for drawn frames
        // Must match the renderer's size, since the tests compare UI rectangles with points that
        // come from the camera's screen mapping.
        UiModule::Of(engine).SetScreenSize(s.width, s.height);
        // The preferences are written before the scene is loaded, so the chosen skin is in place
        // when the menu starts.
        Prefs::Of(engine).SetInt(profile::kPlayerModel, skin);
        Prefs::Of(engine).SetInt(profile::BuyKey(skin), 1);
        content::RegisterContent(engine);
        engine.LoadScene(profile::kSceneMain);
        Run(0.3f);
    }
    // Steps whole frames of 1/60 second. Adding 0.5 rounds to the nearest count, so a product that
    // lands just under 18 for 0.3 seconds still gives 18 frames.
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60.f + 0.5f); i < n; ++i) engine.Frame(1.f / 60.f);
    }
    // Samples the pose about every 0.1 seconds, which is 6 frames, and merges the samples into one
    // box. A longer watch catches more of the animation; a peak between two samples can be missed.
    Extent Watch(const Ref<GameObject>& model, float seconds) {
        Extent e;
        const Camera* cam = Camera::Main(engine);
        for (float t = 0.f; t < seconds; t += 0.1f) {
            Run(0.1f);
            // Tested after the frames have run and before the model is used again; what was
            // gathered so far is returned.
            if (!model || !cam) return e;
            const Camera::ScreenMapping map = cam->screenMapping();
            std::vector<MeshRenderer*> parts;
            model->GetComponentsInChildren(parts);
            for (const MeshRenderer* r : parts) {
                // Vertices are stored in the part's own space, so they go to the world first and
                // to the screen after that. Using each vertex and not a bounding box keeps the
                // result tight when a part is tilted. Renderers under the model need a mesh here.
                const Mat4 m = r->transform().localToWorld();
                for (const Vertex& v : r->mesh->vertices) e.Add(map(Vec3(m * Vec4(v.position, 1.f))));
            }
        }
        return e;
    }
    UiRect RectNamed(const char* name) {
        GameObject* o = engine.Find(name);
        // An unknown name gives a default rectangle and not a crash.
        return o ? RectOf(*o).screenRect() : UiRect{};
    }
    Engine engine;
};

class RoleFraming : public ::testing::TestWithParam<Screen> {};

TEST_P(RoleFraming, EverySkinIsSeenWholeOnTheStageAndInTheShop) {
    const Screen s = GetParam();
    // A new Menu for each skin runs the whole path from saved choice to stage, then opens the shop
    // in the same scene.
    for (int skin = 0; skin < kSkinCount; ++skin) {
        const std::string name = profile::kRoleModelNames[static_cast<size_t>(skin)];
        Menu m(s, skin);
        auto* display = m.engine.Find("SeekModel")->GetComponent<SeekerModelImg>();
        ASSERT_TRUE(display && display->model) << name;
        const Extent onStage = m.Watch(display->model, 1.5f);
        const UiRect field = m.RectNamed("NameInput");
        // Screen y grows upwards, so the model's highest point must stay below the field's lower
        // edge, which is y.
        EXPECT_LT(onStage.top, field.y) << name << " reaches behind the name field on the stage";
        EXPECT_GT(onStage.bottom, 0.f) << name;
        EXPECT_GT(onStage.left, 0.f) << name;

        MainMenu* menu = m.engine.Find(profile::kMainCanvas)->GetComponent<MainMenu>();
        Shop* shop = m.engine.Find(profile::kShopContent)->GetComponent<Shop>();
        // The shop is opened before the skin is picked, and the model is only read after the
        // frames that follow.
        menu->ShopButtonOnclick();
        shop->ModelButtonOnclick(skin);
        m.Run(1.6f);  // the shop has slid in
        ASSERT_TRUE(shop->model) << name;
        const Extent preview = m.Watch(shop->model, 1.2f);
        const UiRect frame = m.RectNamed("PreviewFrame");
        // The limit is the lower edge of the frame's top rim, not the outer frame, so a tall hat
        // may not cover the rim either.
        const UiRect rimTop = m.RectNamed("RimTop");
        EXPECT_LT(preview.top, rimTop.y) << name << " reaches past the top of the preview window";
        EXPECT_GT(preview.left, frame.x) << name;
        EXPECT_LT(preview.right, frame.xMax()) << name;
    }
}

TEST(RoleFramingShop, EachSkinButtonShowsThatSkinsPortrait) {
    Menu m(Screen{1280, 720}, 0);
    Shop* shop = m.engine.Find(profile::kShopContent)->GetComponent<Shop>();
    // Must hold before the loop, which indexes the list by skin.
    ASSERT_EQ(shop->modelButtonList.size(), static_cast<size_t>(kSkinCount));
    for (int skin = 0; skin < kSkinCount; ++skin) {
        GameObject* button = shop->modelButtonList[static_cast<size_t>(skin)].get();
        ASSERT_NE(button, nullptr);
        // A button without an Icon child ends as a null icon, which the assertion below reports
        // together with the skin's number.
        Image* icon = button->transform().Find("Icon") ? button->transform().Find("Icon")->gameObject().GetComponent<Image>()
                                                       : nullptr;
        ASSERT_NE(icon, nullptr) << skin;
        // Compared with the portrait for the same index, so two buttons with swapped pictures fail
        // even though both show a valid one.
        EXPECT_EQ(icon->texture, content::RolePortrait(m.engine, skin)) << "button " << skin;
    }
}

// The three screens differ in shape, not just in size: 16:9, the wider 20:9 and the narrower 4:3.
// A change to the camera or layout may fit one and cut off a skin on another.
INSTANTIATE_TEST_SUITE_P(Screens, RoleFraming,
                         ::testing::Values(Screen{1280, 720}, Screen{2400, 1080}, Screen{1024, 768}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the sizes are joined with an x, as in 1280x720.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace vt
