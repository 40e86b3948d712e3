/*
 * Builds the first scene and the scene loader's template, which covers the screen while scenes
 * change. BuildBoot instantiates the loader before anything else, because the title on its curtain
 * is then wired into the Localization component together with one logo per language. Loading is
 * given the bar's slider, and the percentage follows by listening to that slider. The curtain and
 * the boot background share one sky gradient.
 */
#include "content/scenes/boot_scene.h"

#include <string>

#include "content/prefabs/parts.h"
#include "content/scenes/boot_warm_up.h"
#include "content/scenes/transition_curtain.h"
#include "content/ui/kit.h"
#include "engine/animation/animation.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/loading/Loading.h"
#include "game/loading/SceneLoader.h"
#include "game/loading/Transition.h"
#include "game/menu/Localization.h"
#include "game/menu/TextTable.h"

namespace vt::content {

namespace {

// Drawn above every scene's own canvases.
constexpr int kLoaderSortingOrder = 1000;
// Seconds each transition clip lasts.
constexpr float kClipSeconds = 0.45f;

const Color kSkyTop = HexColor(0x5ec8ff);
const Color kSkyBottom = HexColor(0x2f7fe0);

Image* FullScreenPanel(GameObject* o, const Color& top, const Color& bottom) {
    RectOf(*o).Stretch();
    Image* img = UiPanel(o, top, 0);
    img->gradient = true;
    img->gradientColor = bottom;
    return img;
}

// The title in one language: a big outlined caption, off until the
// language component shows the current one.
GameObject* Logo(Engine& e, GameObject* parent, const char* name, LanguageType lang) {
    GameObject* o = UiBox(e, name, parent, Vec2(0.5f, 0.62f), Vec2(0.5f, 0.5f), Vec2(1400, 260), Vec2(0));
    Text* t = UiLabel(e, o, std::string(TextTable::Of(e).Get(TextId::GameTitle, lang)), 190, HexColor(0xffe14d),
                      FontFor(lang), true);
    t->outlineWidth = 9.f;
    t->outlineColor = HexColor(0x1b3a73);
    o->SetActive(false);
    return o;
}

GameObject* BuildSceneLoader(Engine& e) {
    Canvas* canvas = CreateCanvas(e, "SceneLoader", kLoaderSortingOrder);
    GameObject* root = &canvas->gameObject();
    auto* loader = root->AddComponent<SceneLoader>();

    // Takes every press while a switch runs; invisible.
    GameObject* blocker = UiBox(e, "InputBlocker", root, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(0));
    RectOf(*blocker).Stretch();
    // Alpha 0 hides the panel, but unlike the decorative ones its raycastTarget is not cleared, so
    // once switched on it swallows presses.
    UiPanel(blocker, Color(0, 0, 0, 0), 0);
    blocker->SetActive(false);

    GameObject* trans = UiBox(e, "Transition", root, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(0));
    RectOf(*trans).Stretch();
    auto* anim = trans->AddComponent<Animator>();
    anim->AddState("Uncover", kClipSeconds, /*loop=*/false);
    anim->AddState("Cover", kClipSeconds, /*loop=*/false);
    anim->AddTransition("", "Cover", {AnimatorCondition::Trigger("Start")});
    anim->AddTransition("", "Uncover", {AnimatorCondition::Trigger("End")});
    // The 1 puts the clip at its end; from 0 an uncovering would play as soon as the loader
    // appears.
    anim->Play("Uncover", 1.f);  // the screen starts uncovered
    auto* transition = trans->AddComponent<Transition>();
    transition->animator = anim->ref<Animator>();

    GameObject* curtain = UiBox(e, "Curtain", trans, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(0));
    FullScreenPanel(curtain, kSkyTop, kSkyBottom)->shadow = true;
    GameObject* band = UiBox(e, "Band", curtain, Vec2(0.5f, 0.5f), Vec2(0.5f), Vec2(2200, 330), Vec2(0));
    UiPanel(band, Color(1, 1, 1, 0.18f), 0)->raycastTarget = false;
    GameObject* title = UiBox(e, "Title", curtain, Vec2(0.5f, 0.5f), Vec2(0.5f), Vec2(1400, 260), Vec2(0));
    // The title starts in English and may be replaced by another language later, so its font is
    // left to Auto, whereas each logo has one language and a fixed font.
    Text* titleText = UiLabel(e, title, std::string(TextTable::Of(e).Get(TextId::GameTitle, LanguageType::English)), 170,
                              HexColor(0xffe14d), TextLanguage::Auto, true);
    titleText->outlineWidth = 8.f;
    titleText->outlineColor = HexColor(0x1b3a73);
    curtain->SetActive(false);

    // TransitionCurtain is put on Transition and not on the curtain it controls, since the curtain
    // starts inactive and must be switched on from outside.
    auto* pose = trans->AddComponent<TransitionCurtain>();
    pose->animator = anim->ref<Animator>();
    pose->curtain = curtain->ref();

    loader->currentTransition = transition->ref<Transition>();
    loader->inputBlocker = blocker->ref();
    // The language component sets the title when it wakes (in the boot
    // scene); a loader made later by a level takes the current one now.
    if (Localization::instance) {
        // On a first boot there is no Localization yet, and the English title stays until one
        // wakes. A title reference that is already held is kept, not replaced.
        titleText->SetText(std::string(TextTable::Of(e).Get(TextId::GameTitle, Localization::instance->thisLanguageType)));
        if (!Localization::instance->transtionText) Localization::instance->transtionText = Ref<Text>(titleText);
    }
    return root;
}

void BuildBoot(Engine& e) {
    GameObject* loaderObj = e.Instantiate(SceneLoader::kPrefabPath);
    // Stays null if one of the three names is not found, and the wiring further down is then
    // skipped. The names are those given in BuildSceneLoader, so renaming a child there means
    // changing it here too.
    Text* transitionTitle = nullptr;
    if (Transform* t = loaderObj->transform().Find("Transition"))
        if (Transform* c = t->Find("Curtain"))
            if (Transform* ti = c->Find("Title")) transitionTitle = ti->gameObject().GetComponentInChildren<Text>();

    GameObject* canvasObj = &CreateCanvas(e, "BootCanvas")->gameObject();
    GameObject* bg = UiBox(e, "Background", canvasObj, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(0));
    FullScreenPanel(bg, kSkyTop, kSkyBottom)->raycastTarget = false;
    // Soft toy-like blobs behind the title.
    const struct { Vec2 at; float size; unsigned rgb; } blobs[] = {
        {{-720, 330}, 260, 0xffffff}, {{760, 360}, 200, 0xffffff}, {{-820, -380}, 320, 0x9be564}, {{840, -360}, 280, 0xff9f43}};
    // Half the size as corner radius turns each square panel into a disc: 260 across gives 130.
    for (const auto& b : blobs) {
        GameObject* o = UiBox(e, "Blob", canvasObj, Vec2(0.5f), Vec2(0.5f), Vec2(b.size), b.at);
        UiPanel(o, HexColor(b.rgb, 0.25f), b.size * 0.5f)->raycastTarget = false;
    }

    e.CreateObject("WarmUp")->AddComponent<BootWarmUp>();

    auto* loc = e.CreateObject("Localization")->AddComponent<Localization>();
    loc->logoZh = Logo(e, canvasObj, "logoZh", LanguageType::Chinese)->ref();
    loc->logoEn = Logo(e, canvasObj, "logoEn", LanguageType::English)->ref();
    loc->logoAr = Logo(e, canvasObj, "logoAr", LanguageType::Arabic)->ref();
    loc->logoHi = Logo(e, canvasObj, "logoHi", LanguageType::Hindi)->ref();
    if (transitionTitle) loc->transtionText = Ref<Text>(transitionTitle);

    // The loading bar and its percentage.
    GameObject* bar = UiBox(e, "LoadingBar", canvasObj, Vec2(0.5f, 0.25f), Vec2(0.5f), Vec2(1100, 70), Vec2(0));
    Image* fill = nullptr;
    Slider* slider = UiSlider(e, bar, Color(0.08f, 0.16f, 0.35f, 0.55f), HexColor(0x5ad16b), 35, &fill);
    fill->gradient = true;
    fill->gradientColor = HexColor(0x34a853);
    slider->interactable = false;
    slider->wholeNumbers = true;
    slider->SetMinValue(0);
    slider->SetMaxValue(100);
    slider->SetValue(0);
    GameObject* pct = UiBox(e, "Percentage", canvasObj, Vec2(0.5f, 0.25f), Vec2(0.5f), Vec2(400, 90), Vec2(0, -95));
    // Written by hand because the slider's value is set before the listener is added, so that
    // first 0 does not reach the label.
    Text* pctText = UiLabel(e, pct, "0%", 56, Color::White(), TextLanguage::English, true);
    Ref<Text> pctRef(pctText);
    // The listener holds a Ref and not the bare pointer, so a change that arrives after the label
    // is gone finds null and does nothing. The cast drops the decimals: 42.0 is shown as "42%".
    slider->onValueChanged.AddListener([pctRef](float v) {
        if (Text* t = pctRef.get()) t->SetText(std::to_string(static_cast<int>(v)) + "%");
    });
    auto* loading = bar->AddComponent<Loading>();
    loading->slider = Ref<Slider>(slider);
}

}  // namespace

// Both go together: BuildBoot instantiates the loader by its path, so the template has to be
// registered before the scene is built.
void RegisterBootScene(Engine& engine) {
    engine.RegisterPrefab(SceneLoader::kPrefabPath, BuildSceneLoader);
    engine.RegisterScene("Boot", BuildBoot);
}

}  // namespace vt::content
