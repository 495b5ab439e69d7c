#include "fonts/metrics.h"

#include "fonts/font_db.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::fonts {
namespace {

// Page counts against other word processors rest on these figures.
TEST(FaceVerticalMetrics, LinePitchOfThePageParityFaces)
{
    struct Case {
        std::string_view family;
        double size;
        double pitch;
    };
    const Case cases[] = {
        {"Liberation Serif", 12, 13.80},
        {"Carlito", 11, 13.43},
        {"Noto Naskh Arabic", 14, 23.84},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        if (!family_installed(c.family))
            GTEST_SKIP() << c.family << " is not installed (scripts/setup installs it)";
        auto resolved = resolve_family(c.family, false, false);
        ASSERT_FALSE(resolved.substituted);
        auto m = face_vertical_metrics(*resolved.face);
        double pitch = (m.ascent + m.descent) * c.size / std::max(resolved.face->units_per_em, 1.0);
        EXPECT_NEAR(pitch, c.pitch, 0.005);
    }
}

}
}
