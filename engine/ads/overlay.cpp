// The local network's full-screen advert: a short clip drawn from plain
// shapes (a sun, a bouncing ball over rolling stripes), the title, a
// countdown to the reward and a close button. It runs on real time, so a
// frozen game (time scale 0) does not freeze it.

#include <cmath>
#include <string>

#include "engine/ads/ads.h"
#include "engine/ui/ui.h"

namespace vt {

namespace {

// Builds the advert's canvas as ordinary scene objects and poses it from the time the advert has
// been shown. OverlayUpdate drives it all: the first call with showing true builds the tree and
// stores references in Overlay, the same call and later ones move, tint and relabel the parts, and
// a call with showing false destroys the root. Each pose is computed afresh from shownSeconds, so
// no animation state builds up between calls. A press on the close button goes to RequestClose.
constexpr int kOverlaySortingOrder = 30000;  // above every game canvas and the scene transition
// The wrap width 1560 in OverlayUpdate is this count times the 260 stripe width, so change them
// together. A multiple of 3 keeps neighbours differently coloured across the wrap as well.
constexpr int kStripes = 6;

// The anchor is passed as both minimum and maximum, so the box keeps a fixed size, and pos offsets
// its centre from that anchor. The parent must not be null.
GameObject* Box(Engine& e, const char* name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos) {
    GameObject* o = e.CreateObject(name);
    o->transform().SetParent(&parent->transform(), false);
    RectOf(*o).Set(anchor, anchor, Vec2(0.5f), size, pos);
    return o;
}

Text* Label(Engine& e, const char* name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos, int fontSize) {
    GameObject* o = Box(e, name, parent, anchor, size, pos);
    Text* t = o->AddComponent<Text>();
    t->fontSize = fontSize;
    t->color = Color(1, 1, 1, 1);
    t->outline = true;
    return t;
}

// Replaces the first "{n}" only; a pattern without one comes back unchanged. "Wait {n} s" with 5
// gives "Wait 5 s".
std::string WithSeconds(const std::string& pattern, int n) {
    std::string s = pattern;
    if (const size_t at = s.find("{n}"); at != std::string::npos) s.replace(at, 3, std::to_string(n));
    return s;
}

}  // namespace

// Root doubles as the "already built" flag. The other references are tested before each use and
// overwritten by the next build.
struct LocalAdNetwork::Overlay {
    Ref<GameObject> root;
    Ref<Image> sky, sun, ball, shadow;
    Ref<Image> stripes[kStripes];
    Ref<Text> title, countdown;
    Ref<GameObject> closeButton;
    Ref<Image> progress;
};

LocalAdNetwork::LocalAdNetwork(Engine& engine, AdNetworkSettings settings)
    : AdNetwork(engine, settings), overlay_(std::make_unique<Overlay>()) {}

// Defined here because unique_ptr needs the complete Overlay type to delete it.
LocalAdNetwork::~LocalAdNetwork() = default;

// Null before the first build and after the advert is hidden.
GameObject* LocalAdNetwork::overlay() const { return overlay_->root.get(); }

void LocalAdNetwork::OverlayUpdate(bool showing) {
    Overlay& o = *overlay_;
    if (!showing) {
        if (GameObject* r = o.root.get()) engine_.Destroy(r);
        // Cleared at once, so repeated hide calls do nothing and the next show builds a new tree.
        o.root = Ref<GameObject>();
        return;
    }
    Engine& e = engine_;
    const AdOverlayTexts& texts = overlayTexts();
    if (!o.root) {
        GameObject* root = e.CreateObject("AdvertOverlay");
        e.DontDestroyOnLoad(root);
        Canvas* canvas = root->AddComponent<Canvas>();
        canvas->sortingOrder = kOverlaySortingOrder;
        canvas->navigable = true;
        // The backdrop takes every press, so nothing under the advert reacts.
        GameObject* back = e.CreateObject("Backdrop");
        back->transform().SetParent(&root->transform(), false);
        RectOf(*back).Stretch();
        back->AddComponent<Image>()->color = Color(0.05f, 0.05f, 0.09f, 1.f);

        GameObject* frame = Box(e, "Clip", root, Vec2(0.5f), Vec2(1400, 760), Vec2(0, -10));
        Image* sky = frame->AddComponent<Image>();
        sky->cornerRadius = 36;
        sky->gradient = true;
        // The clip's images take no presses, which leaves those to the backdrop.
        sky->raycastTarget = false;
        frame->AddComponent<RectMask>();  // the rolling hills stay inside the clip
        o.sky = sky->ref<Image>();
        for (int i = 0; i < kStripes; ++i) {
            GameObject* s = Box(e, "Stripe", frame, Vec2(0.5f, 0.f), Vec2(260, 150), Vec2(0, 75));
            Image* img = s->AddComponent<Image>();
            img->cornerRadius = 60;
            img->raycastTarget = false;
            o.stripes[i] = img->ref<Image>();
        }
        Image* sun = Box(e, "Sun", frame, Vec2(0.8f, 0.75f), Vec2(170, 170), Vec2(0))->AddComponent<Image>();
        // Half the side length, which turns the square into a circle; the ball and close button do
        // the same.
        sun->cornerRadius = 85;
        sun->color = Color(1.f, 0.85f, 0.25f, 1.f);
        sun->raycastTarget = false;
        o.sun = sun->ref<Image>();
        Image* shadow = Box(e, "Shadow", frame, Vec2(0.5f, 0.f), Vec2(150, 30), Vec2(0, 165))->AddComponent<Image>();
        shadow->cornerRadius = 15;
        shadow->color = Color(0, 0, 0, 0.25f);
        shadow->raycastTarget = false;
        o.shadow = shadow->ref<Image>();
        Image* ball = Box(e, "Ball", frame, Vec2(0.5f, 0.f), Vec2(140, 140), Vec2(0, 240))->AddComponent<Image>();
        ball->cornerRadius = 70;
        ball->shadow = true;
        ball->raycastTarget = false;
        o.ball = ball->ref<Image>();

        o.title = Label(e, "Title", root, Vec2(0.5f, 1.f), Vec2(1200, 90), Vec2(0, -70), 56)->ref<Text>();
        o.countdown = Label(e, "Countdown", root, Vec2(0.5f, 0.f), Vec2(1200, 80), Vec2(0, 60), 46)->ref<Text>();
        GameObject* bar = Box(e, "Progress", root, Vec2(0.5f, 0.f), Vec2(1400, 14), Vec2(0, 14));
        Image* fill = bar->AddComponent<Image>();
        fill->color = Color(1.f, 0.78f, 0.24f, 1.f);
        fill->fillMethod = Image::FillMethod::Horizontal;
        fill->raycastTarget = false;
        o.progress = fill->ref<Image>();

        GameObject* close = Box(e, "CloseButton", root, Vec2(1.f, 1.f), Vec2(110, 110), Vec2(-80, -70));
        Image* face = close->AddComponent<Image>();
        face->cornerRadius = 55;
        face->color = Color(1, 1, 1, 0.9f);
        Button* button = close->AddComponent<Button>();
        // The listener holds a raw this, so the network must outlive the button.
        button->onClick.AddListener([this] { RequestClose(); });
        Text* x = Label(e, "X", close, Vec2(0.5f), Vec2(110, 110), Vec2(0), 60);
        x->SetText("X");
        x->color = Color(0.15f, 0.15f, 0.2f, 1.f);
        x->outline = false;
        o.closeButton = close->ref();
        close->SetActive(false);
        o.root = root->ref();
    }

    // The clip, on real time since the advert opened.
    const double t = shownSeconds();
    const float ft = static_cast<float>(t);
    if (Image* sky = o.sky.get()) {
        // Maps the sine to 0..1, one slow cycle in about 10.5 s.
        const float w = 0.5f + 0.5f * std::sin(ft * 0.6f);
        sky->color = Color(0.35f + 0.2f * w, 0.7f, 1.f, 1.f);
        sky->gradientColor = Color(1.f, 0.6f + 0.2f * w, 0.85f, 1.f);
    }
    static const Color kStripeColours[3] = {Color(0.36f, 0.8f, 0.4f, 1), Color(0.25f, 0.65f, 0.33f, 1),
                                            Color(0.55f, 0.88f, 0.45f, 1)};
    for (int i = 0; i < kStripes; ++i)
        if (Image* s = o.stripes[i].get()) {
            // Hills rolling right to left, wrapping round the clip's width.
            const float x = std::fmod(static_cast<float>(i) * 260.f - ft * 220.f, 1560.f);
            // fmod keeps the sign of its dividend, hence the added 1560. Stripe 0 at 1 s: -220
            // becomes 1340, then x = 560 from the centre. -380 is the clip's bottom edge, half of
            // 760.
            s->transform().SetLocalPosition(Vec3((x < 0 ? x + 1560.f : x) - 780.f, -380.f + 75.f, 0));
            s->color = kStripeColours[i % 3];
        }
    if (Image* sun = o.sun.get()) sun->transform().SetLocalEulerAngles(Vec3(0, 0, ft * 40.f));
    // The absolute sine gives one hop about every 0.98 s, 0 on the ground and 1 at the top.
    const float bounce = std::fabs(std::sin(ft * 3.2f));
    if (Image* ball = o.ball.get()) {
        ball->transform().SetLocalPosition(Vec3(0, -380.f + 170.f + 300.f * bounce, 0));
        // On the ground the ball is 1.18 wide and 0.82 high; at the top both are 1.
        const float squash = 1.f + 0.18f * (1.f - bounce) * (1.f - bounce);
        ball->transform().SetLocalScale(Vec3(squash, 2.f - squash, 1));
        const float hue = std::fmod(ft * 0.25f, 1.f);
        ball->color = Color(1.f, 0.35f + 0.4f * hue, 0.3f, 1.f);
    }
    // Widest, 1.2, when the ball lands and 0.6 when it is highest.
    if (Image* sh = o.shadow.get()) sh->transform().SetLocalScale(Vec3(1.2f - 0.6f * bounce, 1, 1));

    const AdNetworkSettings& s = settings();
    if (Text* title = o.title.get()) {
        // Set on every call, so changed texts or language show while the advert is up.
        title->SetText(texts.title);
        title->language = texts.language;
    }
    if (Text* c = o.countdown.get()) {
        // Rounding up keeps 1 on screen through the last second: 14.8 s left reads 15. The max
        // stops it going negative after the reward time.
        const int left = static_cast<int>(std::ceil(std::max(0.0, s.rewardSeconds - t)));
        c->SetText(rewardReached() || left == 0 ? texts.earned : WithSeconds(texts.countdown, left));
        c->language = texts.language;
    }
    if (Image* p = o.progress.get())
        p->fillAmount = s.rewardSeconds > 0 ? static_cast<float>(std::min(1.0, t / s.rewardSeconds)) : 1.f;
    // Decided on every call, the building one included, so a zero delay shows the button at once.
    if (GameObject* close = o.closeButton.get()) close->SetActive(t >= s.closableAfterSeconds);
}

}  // namespace vt
