#pragma once
// The short coin text of balance badges: 1500 shows as "1.50k". Stateless;
// the first instance registers itself and survives scene loads so scenes
// without their own copy can still reach it.

#include <string>

#include "engine/core/object.h"
#include "engine/core/per_engine.h"

namespace vt {

class GetNumManager : public Component {
public:
    static PerEngine<GetNumManager> instance;  // the current engine's

    void Awake() override;
    void OnDestroy() override;

    // Badge text for an amount: "k" above 1000, "m" from 1 000 000, "b"
    // above 1 000 000 000 (two decimals), else the whole number.
    static std::string GetNum(float value);
};

}  // namespace vt
