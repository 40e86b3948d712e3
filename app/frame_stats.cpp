/*
 * Measures frame times, memory and time since process start on Linux, and formats a window run's
 * result as one line of JSON. SpreadOf reduces a list of times to median, tail and worst values,
 * while the memory figures are read from the system at the moment the line is made.
 */
#include "app/frame_stats.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace vt::app {

// Works on its own copy, so sorting leaves the caller's order alone. An empty list gives a default
// FrameSpread.
FrameSpread SpreadOf(std::vector<double> v) {
    FrameSpread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto rank = [&](double p) {
        // Nearest rank, so the result is a measured value: of 10 values, p95 gives ceil(9.5) = 10,
        // the last one, and the median is the 5th.
        const size_t i = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
        return v[std::clamp<size_t>(i, 1, v.size()) - 1];
    };
    s.median = rank(50.0);
    s.p95 = rank(95.0);
    s.p99 = rank(99.0);
    s.worst = v.back();
    return s;
}

void FrameStats::Add(double wallMs, double cpuMs) {
    wallMs_.push_back(wallMs);
    cpuMs_.push_back(cpuMs);
}

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The kernel gives this figure in kilobytes. Without such a line the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

double PeakResidentMegabytes() {
    rusage u{};
    // The kernel's peak lags a little behind the current figure.
    const double now = ResidentMegabytes();
    if (getrusage(RUSAGE_SELF, &u) != 0) return now;
    return std::max(now, static_cast<double>(u.ru_maxrss) / 1024.0);  // kilobytes on Linux
}

double MsSinceProcessStart() {
    // Field 22 of /proc/self/stat: start time in clock ticks since boot.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t paren = text.rfind(')');  // the command name may hold spaces
    if (paren == std::string::npos) return 0.0;
    // Skips the parenthesis and the blank after it, so the first word read is field 3.
    std::istringstream rest(text.substr(paren + 2));
    std::string field;
    // The body is empty because the reading happens in the condition; field ends up holding number
    // 22.
    for (int i = 3; i <= 22 && rest >> field; ++i) {
    }
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    // This clock counts from boot with suspended time included, as the start time does. 12345
    // ticks at 100 a second mean a start at 123.45 s.
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double started = std::atof(field.c_str()) / (ticks > 0 ? ticks : 100.0);
    const double up = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    return std::max(0.0, (up - started) * 1e3);
}

namespace {
std::string SpreadJson(const FrameSpread& s) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "{\"median\":%.2f,\"p95\":%.2f,\"p99\":%.2f,\"worst\":%.2f}", s.median, s.p95, s.p99,
                  s.worst);
    return buf;
}
}  // namespace

std::string WindowSummaryLine(const std::string& scene, double simSeconds, const FrameStats& stats,
                              double firstFrameMs) {
    char head[256];
    std::snprintf(head, sizeof head, "{\"scene\":\"%s\",\"sim_seconds\":%.3f,\"frames\":%d,", scene.c_str(), simSeconds,
                  stats.frames());
    char tail[160];
    std::snprintf(tail, sizeof tail, ",\"first_frame_ms\":%.0f,\"rss_mb\":%.1f,\"peak_rss_mb\":%.1f}", firstFrameMs,
                  ResidentMegabytes(), PeakResidentMegabytes());
    // The head ends with a comma and the tail begins with one, so the two spreads fit between
    // them.
    return std::string(head) + "\"wall_ms\":" + SpreadJson(stats.wall()) + ",\"cpu_ms\":" + SpreadJson(stats.cpu()) + tail;
}

}  // namespace vt::app
