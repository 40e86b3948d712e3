// The command line: words split at NUL bytes. Parsing never crashes, an
// error is one short printable line, and a line that parses names a mode
// and sane values.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/cli.h"

namespace {

void Require(bool ok, const char* what, const std::string& detail) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_command_line: %s: %s\n", what, detail.substr(0, 400).c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) words.emplace_back();
        else words.back() += static_cast<char>(data[i]);
    }
    const std::string q = vt::app::QuotedExcerpt(std::string(reinterpret_cast<const char*>(data), size));
    Require(q.size() < 200, "excerpt too long", q);
    for (unsigned char c : q) Require(c >= 0x20 && c != 0x7f, "control byte in excerpt", q);
    const vt::app::ParseResult r = vt::app::ParseCommandLine(words);
    if (r.exitCode != 0) {
        Require(r.exitCode == 2, "exit code", std::to_string(r.exitCode));
        Require(!r.error.empty(), "error without a message", "");
        // Every echoed value is an excerpt: the message stays short however
        // long or strange the words are.
        Require(r.error.size() < 600, "message too long", r.error);
        for (unsigned char c : r.error) Require(c >= 0x20 && c != 0x7f, "control byte in message", r.error);
        return 0;
    }
    const vt::app::Options& o = r.options;
    Require(o.windowWidth > 0 && o.windowHeight > 0, "window size", "");
    if (o.simulate) Require(*o.simulate > 0, "match count", std::to_string(*o.simulate));
    if (o.level) Require(*o.level >= 0 && *o.level <= 18, "level", std::to_string(*o.level));
    if (o.mode == vt::app::RunMode::HeadlessScene) Require(o.scene && o.seconds, "headless without scene or time", "");
    if (o.mode == vt::app::RunMode::Screenshot) Require(o.scene && o.at && o.screenshot, "screenshot incomplete", "");
    return 0;
}
