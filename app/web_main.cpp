// The browser's entry point: the same engine and content as the desktop's
// window mode, with the frame loop handed to the page (one frame per
// animation frame) instead of a loop that never returns, the preference
// store on the browser's IndexedDB, and the page's text field feeding the
// name box (the phone's keyboard and its input methods).
//
// The page (web/shell.html) mounts the store before main runs and says
// how it may be used: kept, read only (another tab has the game) or in
// memory (the browser refused storage).
#if defined(__EMSCRIPTEN__)

#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/frame_overlay.h"
#include "app/window_mode.h"
#include "content/sounds/audio_prefab.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/window.h"
#include "engine/text/text.h"
#include "game/menu/Localization.h"

namespace vt::app {
namespace {

// Where the page mounts the store.
constexpr const char* kDataDir = "/data";

extern "C" void vt_web_link_audio();  // web/library.js

enum class StoreMode { Kept = 0, ReadOnly = 1, Memory = 2 };

// clang-format off
EM_JS(int, vt_web_store_mode, (), { return Module.vtStoreMode | 0; });
EM_JS(void, vt_web_store_changed, (), { if (Module.vtStoreChanged) Module.vtStoreChanged(); });
EM_JS(void, vt_web_note, (const char* line), { if (Module.vtNote) Module.vtNote(UTF8ToString(line)); });
EM_JS(void, vt_web_text_field, (int active, float x, float y, float w, float h), {
    if (Module.vtTextField) Module.vtTextField(active, x, y, w, h);
});
EM_JS(int, vt_web_css_width, (), { return Math.max(16, Math.round(window.innerWidth)); });
EM_JS(int, vt_web_css_height, (), { return Math.max(16, Math.round(window.innerHeight)); });
EM_JS(void, vt_web_ready, (const char* what), { if (Module.vtReady) Module.vtReady(UTF8ToString(what)); });
// clang-format on

struct WebGame {
    Engine engine;
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> renderer;
    std::unique_ptr<FrameOverlay> overlay;
    std::unique_ptr<content::SoundWarmUp> warmUp;
    Input* input = nullptr;
    StoreMode store = StoreMode::Memory;
    std::chrono::steady_clock::time_point last;
    long long storeStamp = -1;  // size and change time of the store's files
    int cssW = 0, cssH = 0;
    bool textField = false;
    bool firstFrame = true;
    std::string lastScene;
    double workMsTotal = 0.0;  // the frames' own work, for the page's figures
    long long frames = 0;
};

WebGame* g_game = nullptr;

// A number that changes whenever SQLite has written any of the store's files.
long long StoreStamp() {
    long long stamp = 0;
    for (const char* suffix : {"", "-journal", "-wal"}) {
        struct stat st {};
        const std::string path = std::string(kDataDir) + "/prefs.sqlite3" + suffix;
        if (::stat(path.c_str(), &st) == 0)
            stamp = stamp * 1000003 + static_cast<long long>(st.st_size) * 31 + st.st_mtim.tv_sec * 1000 +
                    st.st_mtim.tv_nsec / 1000000;
    }
    return stamp;
}

// The canvas follows the page's size; SDL keeps its backing store at the
// device's pixel ratio, so text stays sharp.
void FollowPageSize(WebGame& g) {
    const int w = vt_web_css_width(), h = vt_web_css_height();
    if (w == g.cssW && h == g.cssH) return;
    g.cssW = w;
    g.cssH = h;
    SDL_SetWindowSize(static_cast<SDL_Window*>(g.window->nativeHandle()), w, h);
    g.renderer->SetSize(g.window->width(), g.window->height());
}

void SyncTextField(WebGame& g) {
    const bool active = g.input->textInputActive();
    if (active == g.textField) return;
    g.textField = active;
    // The field's rectangle in CSS pixels with a top-left origin.
    const float scale = g.cssH > 0 ? static_cast<float>(g.cssH) / std::max(1, g.window->height()) : 1.f;
    const Vec2 lo = g.input->textInputRectMin(), hi = g.input->textInputRectMax();
    vt_web_text_field(active ? 1 : 0, lo.x * scale, (g.window->height() - hi.y) * scale, (hi.x - lo.x) * scale,
                      (hi.y - lo.y) * scale);
}

void Frame(void* arg) {
    WebGame& g = *static_cast<WebGame*>(arg);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        g.input->ProcessSdlEvent(&e);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            g.renderer->SetSize(g.window->width(), g.window->height());
    }
    FollowPageSize(g);
    g.input->SetScreenSize(g.window->width(), g.window->height());
    SyncTextField(g);
    const auto now = std::chrono::steady_clock::now();
    const double dt = std::min(0.1, std::chrono::duration<double>(now - g.last).count());
    g.last = now;
    const auto start = now;
    g.engine.Frame(static_cast<float>(dt));
    const double workMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (g.input->GetKeyDown(KeyCode::F3)) g.overlay->Toggle();
    g.overlay->AddFrame(workMs);
    g.workMsTotal += workMs;
    ++g.frames;
    if (g.firstFrame) {
        g.firstFrame = false;
        vt_web_ready("first-frame");
    }
    if (g.engine.activeSceneName() != g.lastScene) {
        g.lastScene = g.engine.activeSceneName();
        vt_web_ready(("scene:" + g.lastScene).c_str());
    }
    // Every write the store makes (coins, purchases, language, name) goes
    // to IndexedDB before the next frame; the page coalesces them.
    if (g.store == StoreMode::Kept) {
        const long long stamp = StoreStamp();
        if (stamp != g.storeStamp) {
            g.storeStamp = stamp;
            vt_web_store_changed();
        }
    }
}

int Start(int argc, char** argv) {
    const ParseResult parsed = ParseCommandLine(argc, argv);
    if (parsed.exitCode != 0) {
        std::fprintf(stderr, "vantoro: %s\n", parsed.error.c_str());
        return parsed.exitCode;
    }
    const Options& o = parsed.options;
    // Keys reach the game when the canvas has the focus; the name field's
    // keys come from the page's text field instead.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    // Sound through the page's Web Audio (it starts at the first tap).
    setenv("SDL_AUDIODRIVER", "emscripten", 0);
    vt_web_link_audio();
    auto* g = new WebGame();  // lives as long as the page
    g->store = static_cast<StoreMode>(vt_web_store_mode());
    if (g->store == StoreMode::Memory)
        vt_web_note("vantoro: the browser keeps no storage for this page; settings last for this visit only");
    if (g->store == StoreMode::ReadOnly)
        vt_web_note("vantoro: the game is open in another tab; this one plays without keeping its changes");
    TextRenderer::FindFonts();
    g->cssW = vt_web_css_width();
    g->cssH = vt_web_css_height();
    DisplayOptions display;
    display.width = g->cssW;
    display.height = g->cssH;
    g->window = OpenGameWindow(display);
    if (!g->window) return 1;
    PrepareEngine(g->engine, o, kDataDir);
    // The game's own line tells the player too, in their language.
    if (g->store == StoreMode::Memory) g->engine.GetModule<Prefs>()->MarkUnsaved("the browser keeps no storage");
    AddDeviceModules(g->engine, /*headless=*/false);
    if (Audio::Of(g->engine) && Audio::Of(g->engine)->audible()) g->warmUp = std::make_unique<content::SoundWarmUp>();
    if (!g->engine.GetModule<TextRenderer>()) g->engine.EmplaceModule<TextRenderer>();
    g->input = g->engine.GetModule<Input>();
    g->renderer = std::make_unique<GLRenderer>(g->engine, *g->window);
    g->engine.AddModule(g->renderer.get());
    g->engine.awaitScenePreparation = false;
    g->overlay = std::make_unique<FrameOverlay>(g->engine);
    g->renderer->SetSize(g->window->width(), g->window->height());
    g->engine.LoadScene(o.scene ? *o.scene : "Boot");
    g->storeStamp = StoreStamp();
    g->last = std::chrono::steady_clock::now();
    g_game = g;
    emscripten_set_main_loop_arg(Frame, g, 0, 0);
    return 0;
}

}  // namespace
}  // namespace vt::app

// The page's text field: committed text, the input method's composition,
// and the editing keys it does not turn into text.
extern "C" {
EMSCRIPTEN_KEEPALIVE void vt_web_text(const char* utf8) {
    if (vt::app::g_game) vt::app::g_game->input->InjectText(utf8);
}
EMSCRIPTEN_KEEPALIVE void vt_web_composition(const char* utf8, int cursor) {
    if (vt::app::g_game) vt::app::g_game->input->InjectComposition(utf8, cursor);
}
// 1 Backspace, 2 Enter, 3 Escape, 4 Left, 5 Right.
EMSCRIPTEN_KEEPALIVE void vt_web_key(int which, int down) {
    using vt::KeyCode;
    if (!vt::app::g_game) return;
    static constexpr KeyCode kKeys[] = {KeyCode::Backspace, KeyCode::Backspace, KeyCode::Return,
                                        KeyCode::Escape,    KeyCode::Left,      KeyCode::Right};
    if (which < 1 || which > 5) return;
    vt::app::g_game->input->InjectKey(kKeys[which], down != 0);
}
// A stored value as text ("" when absent), for the page and its tests.
EMSCRIPTEN_KEEPALIVE const char* vt_web_pref(const char* key) {
    static std::string value;
    value.clear();
    if (!vt::app::g_game) return "";
    if (vt::Prefs* prefs = vt::app::g_game->engine.GetModule<vt::Prefs>(); prefs && prefs->HasKey(key))
        value = prefs->GetString(key, std::to_string(prefs->GetInt(key)));
    return value.c_str();
}
// Frames drawn and their mean work in milliseconds since the last call
// (the benchmarks read it).
EMSCRIPTEN_KEEPALIVE double vt_web_frame_ms(int reset) {
    if (!vt::app::g_game) return 0.0;
    auto& g = *vt::app::g_game;
    const double mean = g.frames ? g.workMsTotal / static_cast<double>(g.frames) : 0.0;
    if (reset) {
        g.workMsTotal = 0.0;
        g.frames = 0;
    }
    return mean;
}
// The current language for the page's own cards: 0 Chinese, 1 English,
// 2 Arabic, 3 Hindi.
EMSCRIPTEN_KEEPALIVE int vt_web_language() { return static_cast<int>(vt::Localization::Current()); }
}

int main(int argc, char** argv) {
    try {
        return vt::app::Start(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantoro: error: %s\n", e.what());
        return 1;
    }
}

#endif  // __EMSCRIPTEN__
