/*
 * Assembles the main menu scene in code: the lit stage with its two figure holders, the menu
 * canvas over it and the shop that covers most of that canvas. RegisterMainScene hands the engine
 * two builders; loading the scene runs BuildMain, which calls BuildWorld first, then creates the
 * widgets through the Ui helper and stores references to them in MainMenu, MainUIState and Shop.
 * Those three share objects: captions go into one list in MainUIState for relabelling, and the two
 * figure holders are given to both the menu and the shop. Presses travel from a button's listener
 * straight to a method of MainMenu, Shop or PageButton. The order of creation matters, because
 * later siblings lie over earlier ones and some objects are looked up by name.
 */
#include "content/scenes/main_scene.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "content/models/role_portraits.h"
#include "content/prefabs/parts.h"
#include "content/ui/kit.h"
#include "content/ui/save_notice.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/match/GetNumManager.h"
#include "game/match/MoneyManage.h"
#include "game/shared/profile.h"
#include "game/menu/Localization.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MainUIState.h"
#include "game/menu/PageButton.h"
#include "game/menu/SeekerModelImg.h"
#include "game/menu/Shop.h"
#include "game/menu/TextTable.h"
#include "game/props/Bubble.h"
#include "game/props/Cloud.h"
#include "game/props/PoolManage.h"
#include "game/props/StartBuff.h"
#include "game/props/Reclaim.h"

namespace vt::content {

namespace {

const Color kGreen = HexColor(0x43c463), kGreenDark = HexColor(0x2e9e4b);
const Color kRed = HexColor(0xf0544f), kBlue = HexColor(0x3d8bfd), kPurple = HexColor(0x9b5de5);
const Color kGrey = HexColor(0x9aa3ad), kPanel = HexColor(0xfdf7ec), kInk = HexColor(0x3b3b4f);
const Color kGold = HexColor(0xffc83d), kAdvert = HexColor(0xff8c42);

// ---- building blocks ----

struct Ui {
    // The helper holds a reference and a bare pointer, so it is meant to live only as long as one
    // build. Listeners that stay on the buttons capture the menu, the shop or a component, not
    // this helper.
    Engine& e;
    // Must be set before the first Caption, Register or OfferButtons call, since each of them
    // writes into it.
    MainUIState* state;

    // The pivot is the middle of the box, so pos is where the middle lies, measured from the
    // anchor point with y upward. A 120 by 120 box at anchor (1, 1) and pos (-100, -80) therefore
    // ends 40 units short of the parent's right edge and 20 below its top.
    GameObject* Node(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos = Vec2(0)) {
        return UiBox(e, name, parent, anchor, Vec2(0.5f), size, pos);
    }
    Image* Panel(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos, Color c,
                 float radius = 28.f) {
        return UiPanel(Node(name, parent, anchor, size, pos), c, radius, radius > 0.f);
    }
    // Best fit is switched on with a floor of 24, so one box can take translations of different
    // length; fontSize is the size wanted when there is room. The text itself is left for the
    // caller to set.
    Text* Label(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos, int fontSize,
                Color c = Color(1, 1, 1, 1), bool outline = false) {
        auto* t = Node(name, parent, anchor, size, pos)->AddComponent<Text>();
        t->fontSize = fontSize;
        t->color = c;
        t->outline = outline;
        t->outlineColor = Color(0.1f, 0.1f, 0.2f, 1.f);
        t->bestFit = true;
        t->bestFitMinSize = 24;
        return t;
    }
    // A caption that MainUIState relabels on every language change.
    Text* Caption(const std::string& name, GameObject* parent, TextId id, Vec2 size, int fontSize,
                  Color c = Color(1, 1, 1, 1), Vec2 anchor = Vec2(0.5f), Vec2 pos = Vec2(0)) {
        Text* t = Label(name, parent, anchor, size, pos, fontSize, c);
        // English is only the text to begin with. The list entry keeps the label and its text id
        // rather than the string, so the label can be rewritten in another language later.
        t->SetText(std::string(TextTable::Of(e).Get(id, LanguageType::English)));
        state->captions.push_back({t->ref<Text>(), id});
        return t;
    }
    // The gradient runs to 82 percent of the colour with alpha kept, so a white button would shade
    // to 0.82 grey; callers that need a flat face must switch it off afterwards. A null onClick is
    // accepted and adds no listener, for buttons whose handler can only be made once the button
    // exists.
    Button* Btn(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos, Color c,
                std::function<void()> onClick, float radius = 36.f) {
        Image* img = Panel(name, parent, anchor, size, pos, c, radius);
        img->gradient = true;
        img->gradientColor = Color(c.r * 0.82f, c.g * 0.82f, c.b * 0.82f, c.a);
        auto* b = img->gameObject().AddComponent<Button>();
        if (onClick) b->onClick.AddListener(std::move(onClick));
        return b;
    }
    Image* Icon(const std::string& name, GameObject* parent, const char* icon, Vec2 anchor, Vec2 size, Vec2 pos,
                Color c = Color(1, 1, 1, 1)) {
        auto* img = Node(name, parent, anchor, size, pos)->AddComponent<Image>();
        img->icon = icon;
        img->color = c;
        // An icon usually sits on a button; if it took presses, it would swallow those meant for
        // the button under it.
        img->raycastTarget = false;
        img->preserveAspect = true;
        return img;
    }
    // Starts both clear and inactive. While inactive it neither draws nor blocks presses on what
    // lies under it, so whoever opens a panel has to activate it as well as raise its alpha.
    GameObject* Dimmer(const std::string& name, GameObject* parent) {
        GameObject* o = CreateUiObject(e, name, parent);
        RectOf(*o).Stretch();
        auto* img = o->AddComponent<Image>();
        img->color = Color(0, 0, 0, 0);
        o->SetActive(false);
        return o;
    }
    // A panel in the game's panel look that starts scaled to nothing and pops in.
    GameObject* PopPanel(const std::string& name, GameObject* parent, Vec2 size) {
        GameObject* o = Node(name, parent, Vec2(0.5f), size);
        // The qualifier is needed: inside Ui the bare name finds the member function Panel and
        // hides the one of the namespace.
        content::Panel(o);
        // Only the scale hides the panel; the object stays active. Opening it therefore means
        // growing the scale, not calling SetActive.
        o->transform().SetLocalScale(Vec3(0));
        return o;
    }
    // An offer's two buttons, as on the result panels: watch an advert (its
    // film mark pulses, a wait mark spins while no advert is ready) and decline.
    void OfferButtons(GameObject* panel, float y, MainUIState::AdvertButton& advert, Ref<Text>& declineText,
                      std::function<void()> onWatch, std::function<void()> onDecline, ButtonKind declineKind) {
        // Both advert and declineText are filled in here for the caller, which passes fields of
        // MainUIState. The decline button goes 140 units under the watch button, so a y of -60
        // puts it at -200.
        GameObject* watch = TextButton(e, "Watch", panel, Vec2(0, y), ButtonKind::Advert,
                                       TextTable::Of(e).Get(TextId::MenuWatch, LanguageType::English),
                                       LanguageType::English, std::move(onWatch), Vec2(420, 120));
        Register(watch->GetComponentInChildren<Text>(), TextId::MenuWatch);
        Image* film = nullptr;
        std::vector<Image*> images;
        // TextButton returns just the button's object, so the film mark is found again by its icon
        // name. Without a match the advert gets an empty reference instead of a null dereference.
        watch->GetComponentsInChildren<Image>(images);
        for (Image* img : images)
            if (img->icon == "film") film = img;
        Image* wait = Icon("WaitImg", watch, "arrow_right", Vec2(1, 0.5f), Vec2(56, 56), Vec2(-50, 0));
        advert = {watch->GetComponent<Button>()->ref<Button>(), film ? film->ref<Image>() : Ref<Image>(),
                  wait->gameObject().ref()};
        GameObject* decline = TextButton(e, "NoThanks", panel, Vec2(0, y - 140), declineKind,
                                         TextTable::Of(e).Get(TextId::MenuNoThanks, LanguageType::English),
                                         LanguageType::English, std::move(onDecline), Vec2(420, 104));
        Text* t = decline->GetComponentInChildren<Text>();
        t->language = -1;  // relabelled in every language: the font follows the script
        // This label is not added to the captions list; MainUIState reaches it through its own
        // field, so its wording can be set apart from the common relabelling.
        declineText = t->ref<Text>();
    }
    // For texts that TextButton has already made and filled: it only enlists them for relabelling.
    // A language of -1 marks a text that is not tied to one script.
    void Register(Text* t, TextId id) {
        t->language = -1;
        state->captions.push_back({t->ref<Text>(), id});
    }
};

// A bar along one edge of its parent (a frame's side), by its anchors.
struct Bar {
    const char* name;
    // min and max are anchors. Where they are equal on an axis the bar is thin there and size
    // gives its thickness; where they differ the bar stretches and size is 0, meaning no change to
    // the stretched length.
    Vec2 min, max, size;
};

// How far a bar of this width moves in from its edge to lie inside the parent.
Vec2 Inward(const Bar& b, float width) {
    // A bar is centred on its edge, so half of it would stick out without this shift. For the
    // right side, min.x and max.x are both 1 and a width of 12 gives (-6, 0); the left side gives
    // (6, 0), the top (0, -6). The exact comparison of floats works because the anchors are
    // literal zeros and ones.
    return Vec2(b.min.x == b.max.x ? (b.min.x == 0 ? 0.5f : -0.5f) * width : 0.f,
                b.min.y == b.max.y ? (b.min.y == 0 ? 0.5f : -0.5f) * width : 0.f);
}

// Serves both as the thickness of the bars and as the width given to Inward; the two must be equal
// for the bars to lie flush inside the card.
constexpr float kSelectedEdge = 8.f;

// A one-colour picture for images that change their look by swapping textures. The images that
// take them are made white, so that their own tint leaves the texture's colour as it is.
std::shared_ptr<Texture> Plain(Color c) {
    auto t = std::make_shared<Texture>(4, 4);
    t->Fill(c);
    return t;
}

// ---- the sky behind the stage ----

// A cloud or bubble of the 3-D world that stands where its screen-space
// stand-in (moved by Cloud or Bubble) is, on an upright plane behind the
// stage: drawn in the scene, the stage and the character are in front of it.
class BehindStage : public Component {
public:
    Ref<RectTransform> standIn;  // the drifting screen rectangle it follows
    float planeZ = 20.f;         // world z of its plane, behind the stage
    float across = 2.f;          // world units across its model at unit scale

    void LateUpdate() override {
        const RectTransform* r = standIn.get();
        const Camera* cam = Camera::Main(engine());
        if (!r || !cam) return;
        const UiRect box = r->screenRect();
        // Two rays go through the middles of the rectangle's left and right edges, and their hits
        // on the plane give both place and size. Hits at x = -3 and x = 5 with across = 2 put the
        // model at x = 1 with scale 4. The rectangle's height affects only where its middle lies,
        // not the scale.
        Vec3 left, right;
        if (!OnPlane(*cam, Vec2(box.x, box.center().y), left) || !OnPlane(*cam, Vec2(box.xMax(), box.center().y), right))
            return;
        transform().SetPosition((left + right) * 0.5f);
        // The lower bound keeps the scale from reaching zero or turning negative when the
        // rectangle has no width.
        transform().SetLocalScale(Vec3(std::max(0.01f, (right.x - left.x) / across)));
    }

private:
    // Solves origin.z + t * dir.z = planeZ for t. From z = -6 with dir.z = 1, a plane at 26 gives
    // t = 32. A ray almost parallel to the plane would divide by nearly zero, and t at or below 0
    // means the plane is not in front; both return false and leave out untouched.
    bool OnPlane(const Camera& cam, Vec2 screen, Vec3& out) const {
        Vec3 origin;
        const Vec3 dir = cam.ScreenPointToRay(screen, &origin);
        if (std::abs(dir.z) < 1e-4f) return false;
        const float t = (planeZ - origin.z) / dir.z;
        if (t <= 0.f) return false;
        out = origin + dir * t;
        return true;
    }
};

// A cloud of round lobes, two units across: a big middle, shoulders and
// small ends, a slightly bluer underside for the shading's soft bottom.
GameObject* CloudModel(Engine& e, const std::string& name) {
    GameObject* o = e.CreateObject(name);
    struct Lobe {
        float x, y, r;
        unsigned colour;
    };
    // Each lobe is x, y, radius and colour. They reach from -0.78 - 0.22 = -1.0 to 0.8 + 0.24 =
    // 1.04, which is why clouds are followed with across = 2; change the outer lobes and that
    // number has to change too.
    const Lobe lobes[] = {{0.f, 0.12f, 0.46f, 0xffffff},    {-0.42f, -0.02f, 0.34f, 0xffffff},
                          {0.44f, 0.f, 0.38f, 0xffffff},    {-0.78f, -0.12f, 0.22f, 0xf4f8ff},
                          {0.8f, -0.1f, 0.24f, 0xf4f8ff},   {-0.2f, -0.16f, 0.3f, 0xeaf2ff},
                          {0.24f, -0.15f, 0.3f, 0xeaf2ff}};
    int i = 0;
    for (const Lobe& l : lobes)
        Solid(e, "Lobe" + std::to_string(i++), o, UnitSphere(), HexColor(l.colour), Vec3(l.x, l.y, 0.f),
              Vec3(2.f * l.r, 2.f * l.r, 1.2f * l.r), Vec3(0), kShaderDiffuse);
    return o;
}

// A soap bubble one unit across: a clear blue ball with a bright glint.
GameObject* BubbleModel(Engine& e, const std::string& name) {
    GameObject* o = e.CreateObject(name);
    Solid(e, "Ball", o, UnitSphere(), HexColor(0xbfe8ff, 0.4f), Vec3(0), Vec3(1.f), Vec3(0), kShaderTransparent);
    // The glint lies on the negative z side, towards the camera. Its middle is about 0.53 from the
    // ball's centre, just beyond the ball's radius of 0.5, so it shows on the surface instead of
    // being veiled inside.
    Solid(e, "Glint", o, SmallSphere(), HexColor(0xffffff, 0.85f), Vec3(-0.22f, 0.24f, -0.42f), Vec3(0.18f), Vec3(0),
          kShaderUnlitTransparent);
    return o;
}

// ---- the shop's tip ----

GameObject* BuildAddWaitTip(Engine& e) {
    // The tip is made without a parent and without words, as a prefab does not know where it will
    // be shown. BuildMain gives the shop the AddCanvas node as the place for it.
    GameObject* o = CreateUiObject(e, profile::kAddWaitTip, nullptr);
    RectOf(*o).SetSize(Vec2(1100, 90));
    auto* t = o->AddComponent<Text>();
    t->fontSize = 46;
    t->outline = true;
    t->outlineColor = Color(0.1f, 0.1f, 0.2f, 1.f);
    t->bestFit = true;
    o->AddComponent<Reclaim>()->reclaimWatingTime = 1.f;
    return o;
}

// ---- the scene ----

void BuildWorld(Engine& e, GameObject*& display, GameObject*& preview) {
    // Hands back the two figure holders through its reference parameters. Both are children of the
    // stage, so sliding the stage carries them along, and both stand at its origin.
    GameObject* sun = e.CreateObject("Directional Light");
    sun->transform().SetEulerAngles(Vec3(45, -30, 0));
    sun->AddComponent<Light>()->intensity = 1.1f;
    GameObject* cam = e.CreateObject(profile::kMainCamera);
    cam->SetTag("MainCamera");
    cam->transform().SetPosition(Vec3(0, 1.6f, -6.f));
    cam->transform().SetEulerAngles(Vec3(8, 0, 0));
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 40.f;
    // The same sky colour is used again for the cover of the shop's window, and the ground's green
    // for the grass on it. Change them together, or the window will change colour when the cover
    // goes.
    camera->backgroundColor = HexColor(0x8fd3ff);
    // A round stage for the character on the left third of the screen; the
    // menu slides it along its row to suit the screen's shape.
    GameObject* stage = e.CreateObject("Stage");
    stage->transform().SetPosition(Vec3(-2.35f, 0.f, 0.f));
    // Centred at -0.05 and 0.1 thick, the disc has its top at y = 0, the height at which the
    // figure holders stand. The rim's top is lower, at -0.07, and the ground's at -0.2, so the
    // three surfaces do not fight for the same depth.
    Solid(e, "StageTop", stage, UnitCylinder(), HexColor(0xfff1c1), Vec3(0, -0.05f, 0), Vec3(2.2f, 0.1f, 2.2f));
    Solid(e, "StageRim", stage, UnitCylinder(), HexColor(0xffb74d), Vec3(0, -0.12f, 0), Vec3(2.4f, 0.1f, 2.4f));
    Solid(e, "Ground", nullptr, UnitBox(), HexColor(0x9be27a), Vec3(0, -0.7f, 6), Vec3(40, 1, 30));
    display = e.CreateObject("SeekModel");
    // Passing false keeps the local values, so the holder lands on the stage's origin instead of
    // staying at the world's. The half turn that follows makes the figure look back at the camera,
    // which stands at negative z.
    display->transform().SetParent(&stage->transform(), false);
    display->transform().SetEulerAngles(Vec3(0, 180, 0));
    // Models are drawn at a seventh of actor size; these scales frame the
    // tallest (content::kRoleModelMaxHeight) whole, walking under the name
    // field and dancing inside the shop's window.
    display->transform().SetLocalScale(Vec3(12.f));
    preview = e.CreateObject("ModelPoint");
    preview->transform().SetParent(&stage->transform(), false);
    preview->transform().SetEulerAngles(Vec3(0, 180, 0));
    preview->transform().SetLocalScale(Vec3(9.5f));
}

void BuildMain(Engine& e) {
    // Everything up to EndBuild is one build: components are added first and given their
    // references much further down, before they wake. New objects and wiring belong inside this
    // pair of calls.
    e.BeginBuild();
    // These two outlive a scene change, and a later copy removes itself, so they can be created on
    // each visit to the menu.
    e.CreateObject("Localization")->AddComponent<Localization>();
    e.CreateObject("GetNumManager")->AddComponent<GetNumManager>();
    e.CreateObject(profile::kMoneyManage)->AddComponent<MoneyManage>();
    // The menu's own pool: the shop's tips never reach a pool of a scene that is gone.
    GameObject* father = e.CreateObject(profile::kPoolFather);
    e.CreateObject("PoolManage")->AddComponent<PoolManage>()->m_FatherObject = father->ref();

    GameObject *displayObj = nullptr, *previewPoint = nullptr;
    BuildWorld(e, displayObj, previewPoint);
    GameObject* ambientWorld = e.CreateObject("AmbientWorld");
    auto* display = displayObj->AddComponent<SeekerModelImg>();

    Canvas* canvas = CreateCanvas(e, profile::kMainCanvas);
    canvas->navigable = true;
    GameObject* root = &canvas->gameObject();
    auto* menu = root->AddComponent<MainMenu>();
    auto* state = root->AddComponent<MainUIState>();
    // Made only after MainUIState is on the canvas, because its captions go straight into that
    // component.
    Ui ui{e, state};
    // Found by name, so BuildWorld must have run before this.
    menu->mainCamera = e.Find(profile::kMainCamera)->ref();
    menu->mainCamera->AddComponent<StartBuff>();

    // Ambient decoration: Cloud and Bubble drift screen rectangles (drawn
    // nothing) under one holder; clouds and bubbles of the world follow them
    // on planes behind the stage, so the character always stands in front.
    GameObject* ambient = CreateUiObject(e, "Ambient", root);
    RectOf(*ambient).Stretch();
    menu->ambient = ambient->ref();
    menu->ambientWorld = ambientWorld->ref();
    // Ties a model to its screen rectangle. The pose it is created with does not matter, as
    // BehindStage sets position and scale anew; across must match the model's own width, 2 for a
    // cloud and 1 for a bubble.
    auto follow = [&](GameObject* model, GameObject* standIn, float planeZ, float across) {
        auto* f = model->AddComponent<BehindStage>();
        f->standIn = RectOf(*standIn).ref<RectTransform>();
        f->planeZ = planeZ;
        f->across = across;
        model->transform().SetParent(&ambientWorld->transform(), true);
    };
    for (int i = 0; i < 3; ++i) {
        // Measured from the bottom left corner: the clouds begin at (300, 880), (1000, 770) and
        // (1700, 660).
        GameObject* c = ui.Node("Cloud" + std::to_string(i), ambient, Vec2(0), Vec2(300, 130), Vec2(300 + 700 * i, 880 - 110 * i));
        c->AddComponent<Cloud>();
        follow(CloudModel(e, "CloudModel" + std::to_string(i)), c, 26.f, 2.f);
    }
    for (int i = 0; i < 4; ++i) {
        // The bubbles are squares of 70, 90, 110 and 130 units. They begin under the bottom edge
        // at y = -200, -500, -800 and -1100, so they are spread out instead of entering together.
        GameObject* b = ui.Node("Bubble" + std::to_string(i), ambient, Vec2(0), Vec2(70 + 20 * i), Vec2(900 + 150 * i, -200 - 300 * i));
        b->AddComponent<Bubble>();
        follow(BubbleModel(e, "BubbleModel" + std::to_string(i)), b, 5.f, 1.f);
    }

    // Title and name entry, top left.
    Text* title = ui.Label("Title", root, Vec2(0, 1), Vec2(760, 150), Vec2(420, -110), 110, kGold, true);
    title->SetText(std::string(TextTable::Of(e).Get(TextId::GameTitle, LanguageType::English)));
    state->captions.push_back({title->ref<Text>(), TextId::GameTitle});
    Image* nameBox = ui.Panel("NameInput", root, Vec2(0, 1), Vec2(640, 110), Vec2(380, -250), Color(1, 1, 1, 0.95f), 30.f);
    auto* field = nameBox->gameObject().AddComponent<InputField>();
    Text* typed = ui.Label("Text", &nameBox->gameObject(), Vec2(0.5f), Vec2(580, 90), Vec2(0), 48, kInk);
    // A typed name stays on one line at one size; with best fit on, the letters would change size
    // while the player types.
    typed->bestFit = false;
    typed->wrap = false;
    Text* hint = ui.Label("Placeholder", &nameBox->gameObject(), Vec2(0.5f), Vec2(580, 90), Vec2(0), 44, kGrey);
    field->textComponent = typed->ref<Text>();
    field->placeholder = hint->gameObject().ref();
    menu->inputName = field->ref<InputField>();
    menu->nameInput = nameBox->gameObject().ref();
    // The same hint text is handed to the menu here and to MainUIState next, besides being the
    // field's placeholder. Replace it in all three places or they will drift apart.
    menu->exName = hint->ref<Text>();
    state->nameInputPlaceholder = hint->ref<Text>();

    // Coins, settings and language, top right.
    Image* badge = ui.Panel("MoneySum", root, Vec2(1, 1), Vec2(330, 96), Vec2(-610, -80), Color(0, 0, 0, 0.35f), 48.f);
    badge->raycastTarget = false;
    ui.Icon("Coin", &badge->gameObject(), "coin", Vec2(0, 0.5f), Vec2(76, 76), Vec2(50, 0), kGold);
    // This label belongs to Shop, which does not exist yet; it is handed over with the rest of the
    // shop's wiring near the end.
    Text* moneyText = ui.Label("MoneySumText", &badge->gameObject(), Vec2(0.5f), Vec2(200, 80), Vec2(30, 0), 52);
    // The listener captures the bare menu pointer. That holds because MainMenu sits on the canvas
    // root which these buttons hang under; a button that could outlive the canvas would need a Ref
    // instead.
    Button* settings = ui.Btn("SettingButton", root, Vec2(1, 1), Vec2(120, 120), Vec2(-100, -80), kPurple,
                              [menu] { menu->SettingButtonOnclick(); }, 60.f);
    ui.Icon("Gear", &settings->gameObject(), "gear", Vec2(0.5f), Vec2(80, 80), Vec2(0));
    Button* language = ui.Btn("LanguageButton", root, Vec2(1, 1), Vec2(250, 120), Vec2(-300, -80), kBlue,
                              [menu] { menu->LanguageBtnOnclick(); }, 40.f);
    ui.Icon("Globe", &language->gameObject(), "globe", Vec2(0, 0.5f), Vec2(60, 60), Vec2(45, 0));
    Text* languageCaption = ui.Label("LanguageText", &language->gameObject(), Vec2(0.5f), Vec2(160, 80), Vec2(28, 0), 40);
    // Despite its name, the field holds a text: the caption on the language button.
    menu->languageImg = languageCaption->ref<Text>();
    // Role buttons, right of centre.
    auto role = [&](const char* name, TextId caption, Color c, float y, std::function<void()> fn, const char* icon) {
        Button* b = ui.Btn(name, root, Vec2(1, 0.5f), Vec2(520, 150), Vec2(-420, y), c, std::move(fn), 75.f);
        ui.Icon("Icon", &b->gameObject(), icon, Vec2(0, 0.5f), Vec2(90, 90), Vec2(85, 0));
        ui.Caption("Caption", &b->gameObject(), caption, Vec2(340, 110), 64, Color(1, 1, 1, 1), Vec2(0.5f), Vec2(40, 0));
        return b;
    };
    Button* seek = role("SeekButton", TextId::MenuSeek, kRed, 150, [menu] { menu->SeekBtnOnclick(); }, "penetrate");
    Button* hide = role("HideButton", TextId::MenuHide, kBlue, -30, [menu] { menu->HideBtnOnclick(); }, "invincible");
    role("RandomButton", TextId::MenuRandom, kPurple, -210, [menu] { menu->RandomBtnOnclick(); }, "star");
    seek->transform().SetLocalScale(Vec3(1.1f));  // resting scale: it pulses down to 1 as hide pulses up
    menu->seekButton = seek->gameObject().ref();
    menu->hideButton = hide->gameObject().ref();
    Button* shopButton = ui.Btn("ShopButton", root, Vec2(1, 0), Vec2(330, 130), Vec2(-230, 110), kGold,
                                [menu] { menu->ShopButtonOnclick(); }, 65.f);
    ui.Icon("Cart", &shopButton->gameObject(), "cart", Vec2(0, 0.5f), Vec2(80, 80), Vec2(70, 0));
    ui.Caption("Caption", &shopButton->gameObject(), TextId::MenuShop, Vec2(200, 100), 54, Color(1, 1, 1, 1), Vec2(0.5f), Vec2(40, 0));

    // The folding list under the language button, over the role buttons.
    GameObject* list = ui.Node("LanguageList", root, Vec2(1, 1), Vec2(280, 470), Vec2(-300, -390));
    // With the pivot at the top edge, growing the y scale from 0 to 1 unfolds the list downwards
    // instead of from its middle.
    RectOf(*list).pivot = Vec2(0.5f, 1.f);
    // The position now refers to the top edge rather than the middle, so it goes up by half the
    // height, 470 / 2 = 235, to leave the open list where it was laid out. Its top is then 155
    // under the screen's top, 15 below the language button's lower edge.
    list->transform().SetLocalPosition(list->transform().localPosition() + Vec3(0, 235, 0));
    ui.Panel("ListBack", list, Vec2(0.5f), Vec2(280, 470), Vec2(0), kPanel, 30.f);
    // This table, the slots after it and the numeric values of LanguageType must keep the same
    // order, since one index i picks the handler, the menu's field and the language's own name.
    const std::array<void (MainMenu::*)(), 4> pick = {&MainMenu::ChineseBtnOnclick, &MainMenu::EnglishBtnOnclick,
                                                      &MainMenu::ArabicBtnOnclick, &MainMenu::HindiBtnOnclick};
    std::array<Ref<GameObject>*, 4> slots = {&menu->ChineseBtn, &menu->EnglishBtn, &menu->ArabicBtn, &menu->HindiBtn};
    for (int i = 0; i < 4; ++i) {
        // Copied out so that the listener holds its own handler; the table is a local and is gone
        // by the time anyone presses.
        auto handler = pick[static_cast<size_t>(i)];
        Button* b = ui.Btn(std::string("Language") + std::to_string(i), list, Vec2(0.5f), Vec2(250, 95),
                           Vec2(0, 165 - 110 * i), kBlue, [menu, handler] { (menu->*handler)(); }, 30.f);
        ui.Icon("Selected", &b->gameObject(), "check", Vec2(0, 0.5f), Vec2(44, 44), Vec2(34, 0), kGold);  // child 0: the selection mark
        Text* name = ui.Label("Name", &b->gameObject(), Vec2(0.5f), Vec2(170, 80), Vec2(20, 0), 40);
        name->SetText(std::string(TextTable::Of(e).Get(TextId::LanguageName, static_cast<LanguageType>(i))));
        // Each language is shown by its own name, so the text is tied to language i and is not in
        // the captions list: it must not change when the language does.
        name->language = i;
        *slots[static_cast<size_t>(i)] = b->gameObject().ref();
    }
    // Folded by its height alone; the width stays 1, so only y has to be animated.
    list->transform().SetLocalScale(Vec3(1, 0, 1));
    menu->languageBtnContentTrans = list->ref();

    // The dimmer shared by settings and the starting-buff offer.
    GameObject* dimmer = ui.Dimmer("SettingBG", root);
    menu->settingBG = dimmer->ref();

    // Settings panel.
    GameObject* setting = ui.PopPanel("SettingPanel", root, Vec2(900, 720));
    ui.Caption("Title", setting, TextId::MenuSettings, Vec2(600, 110), 70, kInk, Vec2(0.5f, 1), Vec2(0, -80));
    // One row of the settings as data: the pointers to members say which method of the menu a
    // switch calls and which three of its fields receive the switch's parts. A new row needs those
    // members in MainMenu.
    struct SwitchRow {
        TextId name;
        const char* icon;
        void (MainMenu::*onClick)();
        Ref<Image> MainMenu::*image;
        Ref<GameObject> MainMenu::*on;
        Ref<GameObject> MainMenu::*off;
    };
    const SwitchRow rows[3] = {
        {TextId::MenuMusic, "note", &MainMenu::MusicSwitchButton, &MainMenu::musicSwitch, &MainMenu::musicOn, &MainMenu::musicOff},
        {TextId::MenuSound, "speaker", &MainMenu::AudioSwitchButton, &MainMenu::audioSwitch, &MainMenu::audioOn, &MainMenu::audioOff},
        {TextId::MenuVibration, "vibrate", &MainMenu::VibrationSwitchButton, &MainMenu::vibrationSwitch, &MainMenu::vibrationOn,
         &MainMenu::vibrationOff}};
    // The order is part of the contract: grey is index 0 and green index 1.
    menu->SwitchImg = {Plain(kGrey), Plain(kGreen)};
    for (int i = 0; i < 3; ++i) {
        const SwitchRow& r = rows[i];
        const float y = 130 - 150 * i;
        ui.Icon("Icon", setting, r.icon, Vec2(0.5f), Vec2(80, 80), Vec2(-340, y), kInk);
        ui.Caption("Name", setting, r.name, Vec2(330, 90), 50, kInk, Vec2(0.5f), Vec2(-110, y));
        // Copied because the row table is local to this function while the listener stays with the
        // button.
        auto fn = r.onClick;
        Button* sw = ui.Btn("Switch", setting, Vec2(0.5f), Vec2(250, 100), Vec2(230, y), Color(1, 1, 1, 1),
                            [menu, fn] { (menu->*fn)(); }, 50.f);
        // Btn has switched the gradient on; left so, it would shade the grey or green picture that
        // the switch is given.
        sw->GetComponent<Image>()->gradient = false;
        // The dot binds tighter than the arrow-star, so this reads r.image first and then picks
        // that field of the menu.
        menu->*r.image = sw->GetComponent<Image>()->ref<Image>();
        // Both words are built on the same spot and both start active. The menu receives each as
        // an object so that it can show one and hide the other.
        Text* on = ui.Caption("On", &sw->gameObject(), TextId::MenuOn, Vec2(220, 80), 44);
        Text* off = ui.Caption("Off", &sw->gameObject(), TextId::MenuOff, Vec2(220, 80), 44);
        menu->*r.on = on->gameObject().ref();
        menu->*r.off = off->gameObject().ref();
    }
    Button* music = ui.Btn("RandomMusic", setting, Vec2(0.5f), Vec2(120, 100), Vec2(-330, -290), kPurple,
                           [menu] { menu->RandomMusic(); }, 50.f);
    ui.Icon("Note", &music->gameObject(), "note", Vec2(0.5f), Vec2(64, 64), Vec2(0));
    Button* close = ui.Btn("Close", setting, Vec2(0.5f), Vec2(300, 100), Vec2(120, -290), kGrey,
                           [menu] { menu->SettingCloceButtonOnclick(); }, 50.f);
    ui.Caption("Caption", &close->gameObject(), TextId::MenuBack, Vec2(260, 80), 46);
    menu->settingPanel = setting->ref();

    // Starting-buff offer.
    GameObject* buff = ui.PopPanel("RandomBuffPanel", root, Vec2(1000, 640));
    // Neither text nor caption entry is given here: MainUIState owns the wording of this question
    // through its field.
    state->randomBuffText = ui.Label("Question", buff, Vec2(0.5f), Vec2(860, 260), Vec2(0, 140), 50, kInk)->ref<Text>();
    ui.OfferButtons(buff, -60, state->randomBuffWatchBtn, state->noBuffText, [menu] { menu->RandomBuffBtnOnclick(); },
                    [menu] { menu->NoBuffBtnOnclick(); }, ButtonKind::Primary);
    // The middle is 30 units in from the panel's corner and the button is 90 wide, so it overhangs
    // the corner by 15 on both sides.
    Button* buffBack = ui.Btn("Back", buff, Vec2(1, 1), Vec2(90, 90), Vec2(-30, -30), kGrey,
                              [menu] { menu->RandomBuffBackBtnOnclick(); }, 45.f);
    ui.Icon("X", &buffBack->gameObject(), "arrow_left", Vec2(0.5f), Vec2(56, 56), Vec2(0));
    menu->randomBuffPanel = buff->ref();

    // The back key's question on the bare menu.
    GameObject* quit = ui.PopPanel("QuitPanel", root, Vec2(860, 460));
    ui.Caption("Question", quit, TextId::MenuQuitQuestion, Vec2(760, 150), 60, kInk, Vec2(0.5f), Vec2(0, 90));
    GameObject* quitNo = TextButton(e, "QuitNo", quit, Vec2(-190, -110), ButtonKind::Primary,
                                    TextTable::Of(e).Get(TextId::MenuQuitNo, LanguageType::English),
                                    LanguageType::English, [menu] { menu->QuitNoBtnOnclick(); }, Vec2(320, 120));
    ui.Register(quitNo->GetComponentInChildren<Text>(), TextId::MenuQuitNo);
    GameObject* quitYes = TextButton(e, "QuitYes", quit, Vec2(190, -110), ButtonKind::Back,
                                     TextTable::Of(e).Get(TextId::MenuQuitYes, LanguageType::English),
                                     LanguageType::English, [menu] { menu->QuitYesBtnOnclick(); }, Vec2(320, 120));
    ui.Register(quitYes->GetComponentInChildren<Text>(), TextId::MenuQuitYes);
    menu->quitPanel = quit->ref();

    // ---- the shop, parked off the right edge ----
    GameObject* shopPanel = CreateUiObject(e, "ShopBGPanel", root);
    RectOf(*shopPanel).Stretch();
    menu->shopBGPanel = shopPanel->ref();
    // A framed window on the left of the shop looks onto the stage, where the
    // dancing preview of the pressed skin stands in the real scene; the rest
    // of the shop is opaque, the menu's title and name entry included.
    constexpr float kWindowRight = 0.36f, kWindowTop = 0.7f, kRim = 12.f;
    Image* window = ui.Panel("PreviewFrame", shopPanel, Vec2(0.5f), Vec2(0), Vec2(0), Color(0, 0, 0, 0), 0.f);
    window->shadow = false;
    window->raycastTarget = true;  // presses in the window stay in the shop
    // With the anchors spread, a size of 0 means exactly the area between them. The zero size and
    // position passed to Panel are placeholders that this call replaces.
    RectOf(window->gameObject()).Set(Vec2(0, 0), Vec2(kWindowRight, kWindowTop), Vec2(0.5f), Vec2(0));
    Image* shopTop = ui.Panel("ShopTop", shopPanel, Vec2(0.5f), Vec2(0), Vec2(0), kPanel, 0.f);
    RectOf(shopTop->gameObject()).Set(Vec2(0, kWindowTop), Vec2(kWindowRight, 1), Vec2(0.5f), Vec2(0));
    Image* shopBack = ui.Panel("ShopBack", shopPanel, Vec2(0.5f), Vec2(0), Vec2(0), kPanel, 0.f);
    RectOf(shopBack->gameObject()).Set(Vec2(kWindowRight, 0), Vec2(1, 1), Vec2(0.5f), Vec2(0));
    // Sky and grass in the window while the shop slides (the menu changes the figures over when it stops).
    Image* cover = ui.Panel("WindowCover", &window->gameObject(), Vec2(0.5f), Vec2(0), Vec2(0), HexColor(0x8fd3ff), 0.f);
    cover->shadow = false;
    cover->raycastTarget = false;
    RectOf(cover->gameObject()).Stretch();
    Image* grass = ui.Panel("Grass", &cover->gameObject(), Vec2(0.5f), Vec2(0), Vec2(0), HexColor(0x9be27a), 0.f);
    grass->shadow = false;
    grass->raycastTarget = false;
    RectOf(grass->gameObject()).Set(Vec2(0, 0), Vec2(1, 0.86f), Vec2(0.5f), Vec2(0));
    cover->gameObject().SetActive(false);
    menu->shopWindowCover = cover->gameObject().ref();
    const Bar rims[4] = {{"RimLeft", Vec2(0, 0), Vec2(0, 1), Vec2(kRim, 0)},
                         {"RimRight", Vec2(1, 0), Vec2(1, 1), Vec2(kRim, 0)},
                         {"RimBottom", Vec2(0, 0), Vec2(1, 0), Vec2(0, kRim)},
                         {"RimTop", Vec2(0, 1), Vec2(1, 1), Vec2(0, kRim)}};
    // The rims are made after the cover, so the gold frame stays visible while the cover is shown.
    // They take no presses; those go to the window behind them.
    for (const Bar& b : rims) {
        Image* rim = ui.Panel(b.name, &window->gameObject(), Vec2(0.5f), Vec2(0), Vec2(0), kGold, 0.f);
        rim->shadow = false;
        rim->raycastTarget = false;
        RectOf(rim->gameObject()).Set(b.min, b.max, Vec2(0.5f), b.size, Inward(b, kRim));
    }
    // From here on most positions are relative to the right part of the shop, so an anchor of 0.5
    // means the middle of that part and not of the screen.
    GameObject* shopArea = &shopBack->gameObject();
    ui.Caption("Title", &shopTop->gameObject(), TextId::MenuShop, Vec2(440, 120), 84, kInk, Vec2(0.5f), Vec2(0, 0));
    Image* shopBadge = ui.Panel("ShopMoneySum", shopArea, Vec2(1, 1), Vec2(330, 96), Vec2(-330, -80), Color(0, 0, 0, 0.45f), 48.f);
    shopBadge->raycastTarget = false;
    ui.Icon("Coin", &shopBadge->gameObject(), "coin", Vec2(0, 0.5f), Vec2(76, 76), Vec2(50, 0), kGold);
    Text* shopMoney = ui.Label("ShopMoneySumText", &shopBadge->gameObject(), Vec2(0.5f), Vec2(200, 80), Vec2(30, 0), 52);
    // Viewport and the scrolling row.
    Image* view = ui.Panel("Viewport", shopArea, Vec2(0.5f), Vec2(1100, 330), Vec2(0, 130), Color(1, 1, 1, 0.001f), 0.f);
    // Stretched across with a size of -220, the viewport leaves 110 units free on each side. The
    // page arrows, 90 wide and centred 55 from the edge, take up 10 to 100 of that and stay clear
    // of the cards.
    RectOf(view->gameObject()).Set(Vec2(0, 0.5f), Vec2(1, 0.5f), Vec2(0.5f), Vec2(-220, 330), Vec2(0, 130));
    view->gameObject().AddComponent<RectMask>();
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    GameObject* row = CreateUiObject(e, profile::kShopContent, &view->gameObject());
    const float cell = 250.f;
    // Pivot and anchor are at the left, so the row starts at the viewport's left edge and extends
    // to the right. Three skins would make it 3 * 250 + 20 = 770 wide.
    RectOf(*row).Set(Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(0, 0.5f), Vec2(cell * kSkinCount + 20, 310), Vec2(0));
    scroll->content = RectOf(*row).ref<RectTransform>();
    // Shop sits on the row itself, whose children are the cards. They are created in skin order,
    // and skinImg is filled in the same loop, so index i means the same skin in both.
    auto* shop = row->AddComponent<Shop>();
    for (int i = 0; i < kSkinCount; ++i) {
        // Card i has its middle at 20 + 250 * i + 110: card 0 covers 20 to 240 and card 1 covers
        // 270 to 490, with 30 between them.
        Image* frame = ui.Panel("Skin" + std::to_string(i), row, Vec2(0, 0.5f), Vec2(220, 280),
                                Vec2(20 + cell * i + 110, 0), Color(1, 1, 1, 1), 30.f);
        frame->gameObject().AddComponent<Button>();  // Shop binds each with its index
        Image* icon = ui.Icon("Icon", &frame->gameObject(), "", Vec2(0.5f), Vec2(170, 170), Vec2(0, 25));
        icon->raycastTarget = false;
        Image* inUse = ui.Icon("InUse", &frame->gameObject(), "", Vec2(0.5f, 0), Vec2(180, 34), Vec2(0, 30), kGreen);
        // Half of the mark's height of 34, which rounds its ends fully.
        inUse->cornerRadius = 17.f;
        // The frame of the card last pressed: four bars along its edges.
        GameObject* selected = CreateUiObject(e, Shop::kSelectedFrameName, &frame->gameObject());
        RectOf(*selected).Stretch();
        const Bar edges[4] = {{"Left", Vec2(0, 0), Vec2(0, 1), Vec2(kSelectedEdge, 0)},
                              {"Right", Vec2(1, 0), Vec2(1, 1), Vec2(kSelectedEdge, 0)},
                              {"Bottom", Vec2(0, 0), Vec2(1, 0), Vec2(0, kSelectedEdge)},
                              {"Top", Vec2(0, 1), Vec2(1, 1), Vec2(0, kSelectedEdge)}};
        for (const Bar& b : edges) {
            auto* bar = CreateUiObject(e, b.name, selected)->AddComponent<Image>();
            bar->color = kBlue;
            bar->raycastTarget = false;
            RectOf(bar->gameObject()).Set(b.min, b.max, Vec2(0.5f), b.size, Inward(b, kSelectedEdge));
        }
        selected->SetActive(false);
        shop->skinImg.push_back(RolePortrait(e, i));  // drawn from the skin's model, once a run
    }
    // Both pairs are indexed, so their order matters: pale grey before pale yellow for the cards,
    // grey before dark ink for the dots.
    shop->skinBtnImg = {Plain(HexColor(0xd7dbe0)), Plain(HexColor(0xffe7a3))};
    shop->pageDotImg = {Plain(kGrey), Plain(kInk)};
    // There are three dots whatever kSkinCount is; a change in the number of pages has to be made
    // here and in Shop's pageDot as well.
    for (int i = 0; i < 3; ++i) {
        Image* dot = ui.Panel("PageDot" + std::to_string(i), shopArea, Vec2(0.5f), Vec2(28, 28), Vec2(-50 + 50 * i, -70),
                              Color(1, 1, 1, 1), 14.f);
        dot->shadow = false;
        dot->raycastTarget = false;
        shop->pageDot[static_cast<size_t>(i)] = dot->ref<Image>();
    }
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the left arrow and side 1 the right. No handler is passed, because it needs
        // the PageButton that is added to this very button in the next step.
        Button* arrow = ui.Btn(side ? "PageRight" : "PageLeft", shopArea, Vec2(side ? 1.f : 0.f, 0.5f), Vec2(90, 150),
                               Vec2(side ? -55.f : 55.f, 130), kBlue, nullptr, 30.f);
        auto* page = arrow->gameObject().AddComponent<PageButton>();
        // Holds a Ref instead of a pointer and checks it at each press, so a press does nothing
        // once the component is gone.
        arrow->onClick.AddListener([w = page->ref<PageButton>()] {
            if (PageButton* p = w.get()) p->Page();
        });
        page->isLeft = side == 0;
        page->contentTransform = RectOf(*row).ref<RectTransform>();
        ui.Icon("Arrow", &arrow->gameObject(), side ? "arrow_right" : "arrow_left", Vec2(0.5f), Vec2(60, 60), Vec2(0));
    }
    GameObject* priceTag = ui.Node("PriceTag", shopArea, Vec2(0.5f), Vec2(460, 100), Vec2(-270, -190));
    Text* price = ui.Label("Price", priceTag, Vec2(0.5f), Vec2(300, 90), Vec2(70, 0), 60, kInk);
    ui.Icon("PriceCoin", priceTag, "coin", Vec2(0.5f), Vec2(64, 64), Vec2(-110, 0), kGold);
    // Shares the row at y = -190 with the price tag and the buy buttons and overlaps them. Shop is
    // given each of these objects so that it can show one set at a time.
    GameObject* ownedTag = ui.Node("OwnedTag", shopArea, Vec2(0.5f), Vec2(520, 110), Vec2(0, -190));
    Image* tickDisc = ui.Panel("Tick", ownedTag, Vec2(0.5f), Vec2(96, 96), Vec2(-170, 0), kGreen, 48.f);
    tickDisc->raycastTarget = false;
    ui.Icon("Check", &tickDisc->gameObject(), "check", Vec2(0.5f), Vec2(64, 64), Vec2(0));
    Text* inUseText = ui.Caption("InUse", ownedTag, TextId::ShopInUse, Vec2(340, 90), 56, kGreenDark, Vec2(0.5f), Vec2(75, 0));
    inUseText->alignment = TextAnchor::MiddleLeft;  // beside its tick
    Button* buyButton = ui.Btn("BuyButton", shopArea, Vec2(0.5f), Vec2(340, 120), Vec2(180, -190), kGreen,
                               [shop] { shop->BuyButtonOnclick(); }, 60.f);
    ui.Caption("Caption", &buyButton->gameObject(), TextId::ShopBuy, Vec2(300, 90), 56);
    // Has exactly the same place and size as the buy button, so only one of the two may be visible
    // at once.
    Button* adBuy = ui.Btn("ADBuyButton", shopArea, Vec2(0.5f), Vec2(340, 120), Vec2(180, -190), kAdvert,
                           [shop] { shop->ADBuyButtonOnclick(); }, 60.f);
    Image* adBuyFilm = ui.Icon("ADImg", &adBuy->gameObject(), "film", Vec2(0, 0.5f), Vec2(64, 64), Vec2(55, 0));
    Image* adBuyWait = ui.Icon("WaitImg", &adBuy->gameObject(), "arrow_right", Vec2(1, 0.5f), Vec2(50, 50), Vec2(-45, 0));
    ui.Caption("Caption", &adBuy->gameObject(), TextId::MenuUnlock, Vec2(220, 90), 52, Color(1, 1, 1, 1), Vec2(0.5f), Vec2(30, 0));
    // The same three parts that OfferButtons fills in for an offer: the button, its film mark and
    // its wait mark, in that order.
    state->ADBuyBtn = {adBuy->ref<Button>(), adBuyFilm->ref<Image>(), adBuyWait->gameObject().ref()};
    Button* add = ui.Btn("AddButton", shopArea, Vec2(1, 1), Vec2(96, 96), Vec2(-110, -80), kGreen,
                         [shop] { shop->AddBtnOnclick(); }, 48.f);
    ui.Label("Plus", &add->gameObject(), Vec2(0.5f), Vec2(80, 80), Vec2(0), 64)->SetText("+");
    Button* shopClose = ui.Btn("ShopClose", shopArea, Vec2(0, 0), Vec2(260, 100), Vec2(170, 90), kGrey,
                               [menu] { menu->ShopCloseButtonOnclick(); }, 50.f);
    ui.Icon("Arrow", &shopClose->gameObject(), "arrow_left", Vec2(0, 0.5f), Vec2(50, 50), Vec2(45, 0));
    ui.Caption("Caption", &shopClose->gameObject(), TextId::MenuBack, Vec2(170, 80), 44, Color(1, 1, 1, 1), Vec2(0.5f), Vec2(25, 0));

    // The shop's dimmer, its two offers and the tip's parent, over the shop.
    GameObject* shopDimmer = ui.Dimmer("ShopSettingBG", shopPanel);
    // Builds one offer and stores its parts in the fields of MainUIState named by the member
    // pointers. The advert field is passed on by reference, so OfferButtons writes directly into
    // the state.
    auto offer = [&](const char* name, Ref<Text> MainUIState::*question, Ref<Text> MainUIState::*noThanks,
                     MainUIState::AdvertButton MainUIState::*advert, std::function<void()> onWatch,
                     std::function<void()> onClose) {
        GameObject* p = ui.PopPanel(name, shopPanel, Vec2(1000, 600));
        state->*question = ui.Label("Question", p, Vec2(0.5f), Vec2(860, 240), Vec2(0, 130), 50, kInk)->ref<Text>();
        ui.OfferButtons(p, -60, state->*advert, state->*noThanks, std::move(onWatch), std::move(onClose), ButtonKind::Back);
        return p;
    };
    GameObject* addPanel = offer("AddPanel", &MainUIState::addText, &MainUIState::noAddText, &MainUIState::addWatchBtn,
                                 [shop] { shop->AddWatchBtnOnclick(); }, [shop] { shop->AddCloseBtnOnclick(); });
    GameObject* noEnough = offer("NoEnoughPanel", &MainUIState::noEnoughText, &MainUIState::noEnoughCloseText,
                                 &MainUIState::noEnoughWatchBtn, [shop] { shop->NoEnoughWatchOnclick(); },
                                 [shop] { shop->NoEnoughCloseOnclick(); });
    // A mere attachment point for the tips. The anchor 0.68 is the middle of the shop's right
    // part, (0.36 + 1) / 2, so it has to follow when the window's width changes. Being created
    // last, it puts the tips above the offers.
    GameObject* tips = ui.Node("AddCanvas", shopPanel, Vec2(0.68f, 0.5f), Vec2(10, 10), Vec2(0, 200));

    // Shop was added long before these objects existed, so its references are filled in together
    // here. They must all be set before EndBuild.
    shop->moneySumText = moneyText->ref<Text>();
    shop->ShopMoneySumText = shopMoney->ref<Text>();
    shop->buyButton = buyButton->gameObject().ref();
    shop->ADBuyButton = adBuy->gameObject().ref();
    shop->buyPriceText = price->ref<Text>();
    shop->priceTag = priceTag->ref();
    shop->ownedTag = ownedTag->ref();
    shop->inUseText = inUseText->gameObject().ref();
    shop->modelPointTransform = previewPoint->ref();
    shop->seekModel = displayObj->ref();
    shop->addCanvas = tips->ref();
    shop->settingBG = shopDimmer->ref();
    shop->addPanel = addPanel->ref();
    shop->noEnoughPanel = noEnough->ref();
    (void)display;
    // The same two figure holders that Shop has just received: both components work on the same
    // objects, so a change to scale or visibility in one is seen by the other.
    menu->menuDisplay = displayObj->ref();
    menu->shopPreview = previewPoint->ref();
    menu->stage = e.Find("Stage")->ref();
    // Added to the root after the shop, so the notice is not hidden when the shop covers the menu.
    AddSaveNotice(e, root);
    e.EndBuild();
}

}  // namespace

// Nothing is built here; the builders are only stored under their names. The tip is registered
// under the same constant that BuildAddWaitTip uses as its object's name, so keep the two the
// same.
void RegisterMainScene(Engine& engine) {
    engine.RegisterPrefab(profile::kAddWaitTip, BuildAddWaitTip);
    engine.RegisterScene(profile::kSceneMain, BuildMain);
}

}  // namespace vt::content
