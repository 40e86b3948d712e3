#pragma once
// Makes deferred clips' samples on a thread of its own, so a first play of a
// clip that is not made yet never stalls a frame. Stops after the clip in
// hand when destroyed.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>

#include "engine/audio/audio.h"

namespace vt {

class ClipMaker {
public:
    ClipMaker() : thread_([this](std::stop_token stop) { Run(stop); }) {}
    ~ClipMaker() {
        thread_.request_stop();
        wake_.notify_all();
    }
    void Request(const AudioClipHandle& clip) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(clip);
        }
        wake_.notify_one();
    }

private:
    void Run(std::stop_token stop) {
        for (;;) {
            AudioClipHandle clip;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop.stop_requested() || !queue_.empty(); });
                if (stop.stop_requested()) return;
                clip = std::move(queue_.front());
                queue_.pop_front();
            }
            clip->samples();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<AudioClipHandle> queue_;
    std::jthread thread_;  // last: it starts once the rest exists
};

}  // namespace vt
