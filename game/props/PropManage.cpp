#include "game/props/PropManage.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/random/random.h"
#include "game/shared/profile.h"

namespace vt {

namespace {
void Remove(std::vector<std::string>& table, const char* key) {
    table.erase(std::remove(table.begin(), table.end(), key), table.end());
}
}  // namespace

std::string PropManage::Draw(props::Side side) {
    const std::vector<std::string>& table = Table(side);
    if (table.empty()) return {};
    return table[static_cast<size_t>(engine().random().Range(0, static_cast<int>(table.size())))];
}

// Removing the key (rather than assigning the three others) keeps a level's
// own table intact apart from the one rule that is used up.
void PropManage::ReplaceSeekerProps() { Remove(SeekerProps, profile::kBuffGoalDown); }

void PropManage::ReplaceHiderProps() { Remove(HiderProps, profile::kBuffRescueTimeDown); }

}  // namespace vt
