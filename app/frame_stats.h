#pragma once
// Frame times of a window run, summed up the way the headless run reports:
// one JSON line with the median, 95th and 99th percentile and worst frame
// in CPU and wall time, and the process's memory.

#include <string>
#include <vector>

namespace vt::app {

// Order statistics of a set of frame times, milliseconds.
struct FrameSpread {
    double median = 0.0, p95 = 0.0, p99 = 0.0, worst = 0.0;
};

// Nearest-rank percentiles (p in 0..100) of values; all zero when empty.
FrameSpread SpreadOf(std::vector<double> values);

class FrameStats {
public:
    void Add(double wallMs, double cpuMs);
    int frames() const { return static_cast<int>(wallMs_.size()); }
    FrameSpread wall() const { return SpreadOf(wallMs_); }
    FrameSpread cpu() const { return SpreadOf(cpuMs_); }

private:
    std::vector<double> wallMs_;
    std::vector<double> cpuMs_;
};

// Resident memory of this process now and at its peak, megabytes (0 where
// the system does not say).
double ResidentMegabytes();
double PeakResidentMegabytes();
// Milliseconds since this process started (the kernel's start time, so
// loading the libraries counts too); 10 ms resolution.
double MsSinceProcessStart();

// {"scene":...,"sim_seconds":...,"frames":...,"wall_ms":{...},"cpu_ms":{...},
//  "first_frame_ms":...,"rss_mb":...,"peak_rss_mb":...}
std::string WindowSummaryLine(const std::string& scene, double simSeconds, const FrameStats& stats,
                              double firstFrameMs);

}  // namespace vt::app
