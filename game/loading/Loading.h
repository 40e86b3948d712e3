#pragma once
// The boot scene's loading bar: 2 s after the first frame it loads "Main"
// in the background, and the bar climbs one percent per frame behind the
// real progress, always up to 100, before "Main" replaces the boot scene.

#include <string>

#include "engine/core/object.h"
#include "engine/schedule/schedule.h"

namespace vt {

class Slider;

class Loading : public Component {
public:
    Ref<Slider> slider;                    // the bar, 0..100 (set in the scene)

    void Start() override;

    // Starts the loading routine for "Main"; scheduled by name.
    void StartLoading();
    // Shows percentage on the bar.
    void UpdatePrecentage(int percentage);

private:
    Routine LoadingRoutine(std::string sceneName);
};

}  // namespace vt
