#pragma once
// The parts of other subsystems that the shared actor rules and actions act
// on, as those rules see them. The components that play them (named on
// each) implement these, so game/shared stands on the engine and on itself
// alone, and every subsystem may include it.

#include <string>

#include "engine/core/object.h"
#include "engine/core/per_engine.h"

namespace vt::parts {

// ai/ConeOfSight: the sight cone's emitter.
class SightRange {
public:
    // How far the cone sees, units.
    virtual void SetSightRange(float units) = 0;

protected:
    ~SightRange() = default;
};

// player/Footstep: the actor's footprint emitter.
class FootprintTrail {
public:
    // Starts or stops leaving prints.
    virtual void SetFootprints(bool on) = 0;

protected:
    ~FootprintTrail() = default;
};

// menu/AudioManage: the coin's pickup sound.
class CoinSound {
public:
    virtual void PlayCoinSound() = 0;

protected:
    ~CoinSound() = default;
};

// props/PoolManage: the scene's object pool, reached through `current`.
class ObjectPool {
public:
    static PerEngine<ObjectPool> current;  // the current engine's
    // An active, unparented object for the key (a template's resource path),
    // or nullptr when there is no template at that path.
    virtual GameObject* GetObj(const std::string& name) = 0;
    // Takes an object back under its key.
    virtual void PushObj(const std::string& name, GameObject* obj) = 0;

protected:
    ~ObjectPool() = default;
};

// props/Reclaim: a pooled object's return to the pool after its time.
class TimedReturn {
public:
    // Schedules the return; callers place and start the object first.
    virtual void ReclaimGameobject() = 0;

protected:
    ~TimedReturn() = default;
};

// props/GetModel: the visible mesh inside a character model.
class ModelMesh {
public:
    // The mesh object, or nullptr when it is not set or gone.
    virtual GameObject* mesh() const = 0;

protected:
    ~ModelMesh() = default;
};

}  // namespace vt::parts
