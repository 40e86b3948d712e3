#include "content/scenes/boot_warm_up.h"

#include "content/models/role_models.h"
#include "content/models/role_portraits.h"
#include "game/shared/profile.h"
#include "content/sounds/audio_prefab.h"

namespace vt::content {

void BootWarmUp::Awake() {
    if (SoundsMade()) return;  // a second boot in the same run
    worker_ = std::thread([] {
        MakeSounds();
        MakeModelParts();
    });
}

void BootWarmUp::Update() {
    // A few milliseconds each, kept off the screen's first frames.
    constexpr int kFirstFrames = 10;
    if (++frames_ <= kFirstFrames || nextPortrait_ >= static_cast<int>(profile::kRoleModelNames.size())) return;
    RolePortrait(engine(), nextPortrait_++);
}

void BootWarmUp::OnDestroy() {
    // Left within the first moments (the bar waits 2 s, the work takes a
    // fraction of that): the statics must be whole before anyone reads them.
    if (worker_.joinable()) worker_.join();
}

}  // namespace vt::content
