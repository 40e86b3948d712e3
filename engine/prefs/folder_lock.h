#pragma once
// One game per data folder. The first copy to start holds a lock on a file
// in the folder for as long as it runs; the system lets go of it when the
// process ends, however it ends (a kill included), so a lock is never left
// behind. A second copy finds it held and learns which process holds it.
//
// Within one process every lock on the same folder is the same lock (a run
// of simulated matches opens the store once per match).

#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace vt {

class FolderLock : public EngineModule {
public:
    enum class State {
        Held,         // this process holds the folder
        HeldElsewhere,  // another process does
        Unavailable,  // no lock file could be made (a read-only folder): nobody can write there anyway
    };
    // Takes the lock file `name` in dir, without waiting.
    FolderLock(const std::string& dir, const std::string& name = "vantoro.lock");
    ~FolderLock() override;

    State state() const { return state_; }
    // The process holding it elsewhere (0 if it did not say).
    long holder() const { return holder_; }
    const std::string& path() const { return path_; }

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    State state_ = State::Unavailable;
    long holder_ = 0;
    std::string path_;
};

}  // namespace vt
