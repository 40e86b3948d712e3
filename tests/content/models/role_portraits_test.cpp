// The shop's skin pictures: drawn from each skin's own model, each its own,
// the figure whole inside the picture, at one scale for all.
// With VT_SHOT_DIR set, the eighteen are written out side by side to be looked at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "content/models/role_models.h"
#include "content/models/role_portraits.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"

namespace vt {
namespace {

// Rows from the top of the first and last pixel with any cover.
struct Rows {
    int first = -1, last = -1;
};
Rows CoveredRows(const Texture& t) {
    Rows r;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4 + 3] > 0) {
                if (r.first < 0) r.first = y;
                r.last = y;
            }
    return r;
}

TEST(RolePortraits, EachSkinHasItsOwnWholePictureDrawnOnce) {
    Engine e;
    content::RegisterRoleModels(e);
    std::set<std::string> seen;
    std::vector<std::shared_ptr<Texture>> all;
    const int n = content::kRolePortraitSize;
    for (int skin = 0; skin < 18; ++skin) {
        SCOPED_TRACE(skin);
        std::shared_ptr<Texture> t = content::RolePortrait(e, skin);
        ASSERT_TRUE(t);
        ASSERT_EQ(t->width(), n);
        ASSERT_EQ(t->height(), n);
        EXPECT_EQ(content::RolePortrait(e, skin), t) << "drawn again instead of shared";
        EXPECT_TRUE(seen.insert(std::string(t->pixels().begin(), t->pixels().end())).second) << "the same picture as another skin";
        // The figure is whole: clear of every edge, and it covers a fair share.
        int covered = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const uint8_t a = t->pixels()[(static_cast<size_t>(y) * n + x) * 4 + 3];
                if (a == 0) continue;
                ++covered;
                EXPECT_TRUE(x > 0 && y > 0 && x < n - 1 && y < n - 1) << "cut off at " << x << "," << y;
            }
        EXPECT_GT(covered, n * n / 8);
        all.push_back(t);
    }
    // One scale: the feet on one line, the beanpole (12) taller than the pupil (0).
    const Rows pupil = CoveredRows(*all[0]), tall = CoveredRows(*all[12]);
    EXPECT_NEAR(pupil.last, tall.last, 2);
    EXPECT_LT(tall.first + n / 10, pupil.first);
    // The models built for the pictures are gone again.
    EXPECT_EQ(e.FindObjectsOfType<MeshRenderer>().size(), 0u);
    EXPECT_EQ(content::RolePortrait(e, 18), nullptr);
    EXPECT_EQ(content::RolePortrait(e, -1), nullptr);

    if (const char* dir = std::getenv("VT_SHOT_DIR")) {
        std::vector<uint8_t> row(static_cast<size_t>(n) * 18 * n * 4, 0);
        for (int skin = 0; skin < 18; ++skin)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    for (int c = 0; c < 4; ++c)
                        row[((static_cast<size_t>(y) * n * 18) + skin * n + x) * 4 + c] =
                            all[static_cast<size_t>(skin)]->pixels()[(static_cast<size_t>(y) * n + x) * 4 + c];
        std::string error;
        EXPECT_TRUE(WritePng(std::string(dir) + "/role_portraits.png", row.data(), n * 18, n, &error)) << error;
    }
}

}  // namespace
}  // namespace vt
