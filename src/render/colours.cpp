/*
 * Maps document colours to their dark page forms, which apply only when the options ask for a dark
 * page, and holds two small rendering helpers. Text over a background combines the other mappings:
 * it weighs the mapped colour against the original, then checks the choice against the dimmed
 * background.
 */
#include "render/render_options.h"

#include "base/worker_pool.h"

#include <algorithm>
#include <cmath>

namespace calvera::render {

namespace {

// Squeezes each channel into 16 to 74, so black gives 16 and white 74.
doc::Rgb plain_dim(doc::Rgb c)
{
    auto d = [](std::uint8_t v) { return std::uint8_t(16 + v * 58 / 255); };
    return {d(c.r), d(c.g), d(c.b)};
}

double luminance(doc::Rgb c)
{
    auto lin = [](std::uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double luma(doc::Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

}

doc::Rgb dark_mode_colour(const RenderOptions& options, doc::Rgb c)
{
    if (!options.dark_page)
        return c;
    const int floor = options.dark_floor;
    // Adding one offset to all channels flips lightness but keeps their differences: (200, 30, 30)
    // has m = 25 and becomes (225, 55, 55), which a floor of 30 then scales to (228, 78, 78).
    const int m = 255 - std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
    auto map = [&](std::uint8_t v) {
        const int lifted = std::clamp(int(v) + m, 0, 255);
        return std::uint8_t(std::min(floor + lifted * (255 - floor) / 255, 255));
    };
    return {map(c.r), map(c.g), map(c.b)};
}

doc::Rgb dark_mode_dim_colour(const RenderOptions& options, doc::Rgb c)
{
    return options.dark_page ? plain_dim(c) : c;
}

doc::Rgb dark_mode_text_colour(const RenderOptions& options, doc::Rgb c, std::optional<doc::Rgb> background)
{
    const doc::Rgb mapped = dark_mode_colour(options, c);
    if (!options.dark_page || !background)
        return mapped;
    const doc::Rgb picked = luma(c) > luma(mapped) ? c : mapped;
    const doc::Rgb back = plain_dim(*background);
    const double l1 = luminance(picked), l2 = luminance(back);
    const double contrast = (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
    // White suffices as the fallback: no dimmed channel exceeds 74, against which white still has
    // a contrast above 8.
    return contrast < 4.5 ? doc::Rgb{255, 255, 255} : picked;
}

bool is_tile_fill(std::string_view f)
{
    if (f.size() != 4)
        return false;
    const char* want = "tile";
    for (std::size_t i = 0; i < 4; ++i) {
        char ch = f[i];
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
        if (ch != want[i])
            return false;
    }
    return true;
}

unsigned default_render_threads()
{
    return static_cast<unsigned>(std::min<std::size_t>(base::worker_count(), 8));
}

}
