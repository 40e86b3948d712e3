#include "content/scenes/boot_warm_up.h"

#include "content/models/role_models.h"
#include "content/sounds/audio_prefab.h"

namespace vt::content {

void BootWarmUp::Awake() {
    if (SoundsMade()) return;  // a second boot in the same run
    worker_ = std::thread([] {
        MakeSounds();
        MakeModelParts();
    });
}

void BootWarmUp::OnDestroy() {
    // Left within the first moments (the bar waits 2 s, the work takes a
    // fraction of that): the statics must be whole before anyone reads them.
    if (worker_.joinable()) worker_.join();
}

}  // namespace vt::content
