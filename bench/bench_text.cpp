// Cost of text per frame: an unchanged text (a cache hit, what every label
// costs on every frame it does not change) against a fresh layout and
// rasterisation (a counter that changes, a new language).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/text/text.h"

namespace {

using vt::TextRenderer;
using vt::TextStyle;

TextRenderer& Renderer() {
    static TextRenderer* r = new TextRenderer();
    return *r;
}

const char* Caption(int lang) {
    switch (lang) {
        case 0: return "金币 120+";
        case 2: return "عملات معدنية120+";
        case 3: return "सिक्के 120+";
        default: return "Coins 120+";
    }
}

TextStyle CaptionStyle() {
    TextStyle s;
    s.pixelSize = 48;
    s.outlineWidth = 3;
    return s;
}

// One unchanged caption asked for again, as a label does every frame.
void BM_TextUnchanged(benchmark::State& state) {
    TextRenderer& r = Renderer();
    const TextStyle s = CaptionStyle();
    const std::string text = Caption(static_cast<int>(state.range(0)));
    r.Render(text, s);
    for (auto _ : state) benchmark::DoNotOptimize(r.Render(text, s).get());
    state.SetLabel(text);
}
BENCHMARK(BM_TextUnchanged)->DenseRange(0, 3);

// A screen's worth of unchanged texts: 60 labels, one frame per iteration.
void BM_TextUnchangedFrameOf60(benchmark::State& state) {
    TextRenderer& r = Renderer();
    const TextStyle s = CaptionStyle();
    std::vector<std::string> texts;
    for (int i = 0; i < 60; ++i) texts.push_back(std::string(Caption(i % 4)) + " #" + std::to_string(i));
    for (auto& t : texts) r.Render(t, s);
    for (auto _ : state)
        for (auto& t : texts) benchmark::DoNotOptimize(r.Render(t, s).get());
}
BENCHMARK(BM_TextUnchangedFrameOf60);

// Measuring an unchanged text in a style that is never drawn (best-fit
// trials, caret offsets).
void BM_TextMeasureUnchanged(benchmark::State& state) {
    TextRenderer& r = Renderer();
    TextStyle s = CaptionStyle();
    s.pixelSize = 44;
    const std::string text = Caption(1);
    r.Measure(text, s);
    for (auto _ : state) benchmark::DoNotOptimize(r.Measure(text, s));
}
BENCHMARK(BM_TextMeasureUnchanged);

// Renders base + a counter each iteration, so every call is a cache miss;
// the cache is emptied now and then outside the timing.
void RenderFresh(benchmark::State& state, const std::string& base, const TextStyle& s) {
    TextRenderer& r = Renderer();
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.Render(base + std::to_string(n++), s).get());
        if ((n & 255) == 0) {
            state.PauseTiming();
            r.ClearCache();
            state.ResumeTiming();
        }
    }
}

// A text that changes every frame (a coin total counting up): layout,
// shaping and rasterisation with a 3 px outline.
void BM_TextFresh(benchmark::State& state) {
    const std::string base = Caption(static_cast<int>(state.range(0)));
    RenderFresh(state, base, CaptionStyle());
    state.SetLabel(base);
}
BENCHMARK(BM_TextFresh)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The same without outline (most UI captions on panels).
void BM_TextFreshNoOutline(benchmark::State& state) {
    TextStyle s = CaptionStyle();
    s.outlineWidth = 0;
    RenderFresh(state, Caption(1), s);
}
BENCHMARK(BM_TextFreshNoOutline)->Unit(benchmark::kMicrosecond);

// A wrapped paragraph (a tip or a shop description), fresh each time.
void BM_TextFreshParagraph(benchmark::State& state) {
    TextStyle s;
    s.pixelSize = 36;
    s.maxWidth = 700;
    RenderFresh(state, "Hide behind the boxes, stay out of the seeker's sight and free your caught friends ", s);
}
BENCHMARK(BM_TextFreshParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
