// Rendering costs on the software renderer (Mesa llvmpipe under Xvfb here):
// a whole "Showcase" frame at 1280x720, the gathering alone, and what an
// unchanged text costs per frame against one that changes every frame.
//
// Needs a display (DISPLAY, e.g. Xvfb); without one the GL cases report an
// error and the headless ones still run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "content/showcase/showcase.h"
#include "engine/render/window.h"
#include "engine/text/text.h"
#include "engine/ui/ui.h"

// GCC sees malloc/free behind the replaced operators and warns falsely.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts heap allocations so the draw path's "no allocation per frame" shows
// up as a number.
static std::atomic<long> g_allocs{0};
void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vt {
namespace {

struct GlWorld {
    std::unique_ptr<Window> window;
    Engine engine;
    std::unique_ptr<GLRenderer> renderer;
    bool Open(int w, int h, std::string* error) {
        WindowOptions o;
        o.hidden = true;
        o.width = 64;
        o.height = 64;
        o.vsync = false;
        window = Window::Open(o, error);
        if (!window) return false;
        engine.EmplaceModule<TextRenderer>();
        renderer = std::make_unique<GLRenderer>(engine, *window, true, w, h);
        engine.AddModule(renderer.get());
        return true;
    }
    ~GlWorld() {
        if (renderer) engine.RemoveModule(renderer.get());
        renderer.reset();
    }
};

void FrameLoop(benchmark::State& state, Engine& engine, GLRenderer* gl) {
    long allocs = 0;
    for (auto _ : state) {
        const long before = g_allocs.load();
        engine.Frame(1.f / 60);
        allocs += g_allocs.load() - before;
        if (gl) gl->Finish();  // count the GPU's work, not just its queue
    }
    state.counters["allocs/frame"] = benchmark::Counter(double(allocs) / double(state.iterations()));
}

void BM_ShowcaseFrame(benchmark::State& state) {
    GlWorld w;
    std::string error;
    if (!w.Open(1280, 720, &error)) {
        state.SkipWithError(("no display: " + error).c_str());
        return;
    }
    content::RegisterShowcase(w.engine);
    w.engine.LoadScene("Showcase");
    w.engine.RunFor(1.f);  // warm caches: meshes, text bitmaps, icons
    FrameLoop(state, w.engine, w.renderer.get());
    state.counters["drawCalls"] = w.renderer->stats().drawCalls;
}
BENCHMARK(BM_ShowcaseFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ShowcaseGatherHeadless(benchmark::State& state) {
    Engine engine;
    engine.EmplaceModule<HeadlessRenderer>(engine, 1280, 720);
    content::RegisterShowcase(engine);
    engine.LoadScene("Showcase");
    engine.RunFor(1.f);
    FrameLoop(state, engine, nullptr);
}
BENCHMARK(BM_ShowcaseGatherHeadless)->Unit(benchmark::kMicrosecond);

// N world labels and N UI texts in front of a camera; with changing set,
// every text gets new content each frame (a rasterisation each).
void Labels(benchmark::State& state, bool changing) {
    GlWorld w;
    std::string error;
    if (!w.Open(1280, 720, &error)) {
        state.SkipWithError(("no display: " + error).c_str());
        return;
    }
    Engine& e = w.engine;
    const int n = static_cast<int>(state.range(0));
    e.CreateObject("Main Camera")->AddComponent<Camera>();
    Canvas* canvas = CreateCanvas(e, "Canvas");
    std::vector<TextMesh*> labels;
    std::vector<Text*> texts;
    for (int i = 0; i < n; ++i) {
        GameObject* o = e.CreateObject("label");
        o->transform().SetPosition(Vec3(float(i % 10) - 4.5f, float(i / 10) * 0.5f - 2.f, 10.f));
        auto* tm = o->AddComponent<TextMesh>();
        tm->SetText("Hider" + std::to_string(i));
        labels.push_back(tm);
        GameObject* u = CreateUiObject(e, "text", &canvas->gameObject());
        RectOf(*u).Set(Vec2(0), Vec2(0), Vec2(0), Vec2(300, 60), Vec2(float(i % 6) * 320.f, float(i / 6) * 60.f));
        auto* t = u->AddComponent<Text>();
        t->SetText(std::to_string(i * 10) + " coins");
        texts.push_back(t);
    }
    e.Frame(1.f / 60);
    int frame = 0;
    long allocs = 0;
    for (auto _ : state) {
        if (changing) {
            state.PauseTiming();
            ++frame;
            for (int i = 0; i < n; ++i) {
                labels[i]->SetText("Hider" + std::to_string(i) + "." + std::to_string(frame));
                texts[i]->SetText(std::to_string(i * 10 + frame) + " coins");
            }
            state.ResumeTiming();
        }
        const long before = g_allocs.load();
        e.Frame(1.f / 60);
        allocs += g_allocs.load() - before;
        w.renderer->Finish();
    }
    state.counters["texts"] = 2 * n;
    state.counters["allocs/frame"] = benchmark::Counter(double(allocs) / double(state.iterations()));
}
void BM_TextsUnchanged(benchmark::State& state) { Labels(state, false); }
void BM_TextsChangingEveryFrame(benchmark::State& state) { Labels(state, true); }
BENCHMARK(BM_TextsUnchanged)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextsChangingEveryFrame)->Arg(50)->Unit(benchmark::kMicrosecond);

// The text module's cache hit alone: what a UI text costs per frame.
void BM_TextCacheHit(benchmark::State& state) {
    TextRenderer text;
    TextStyle s;
    s.pixelSize = 40;
    const std::string str = std::string("عملات معدنية") + " 120+";
    text.Render(str, s);
    for (auto _ : state) benchmark::DoNotOptimize(text.Render(str, s));
}
BENCHMARK(BM_TextCacheHit);

}  // namespace
}  // namespace vt

BENCHMARK_MAIN();
