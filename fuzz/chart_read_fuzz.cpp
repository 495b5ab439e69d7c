// Feeds arbitrary bytes as a chart part: its picture at a size taken from the first two bytes, and
// the round-trip reader of the editable spec. A spec it reads must be one whose written part
// compares equal to the part it came from.

#include "docx/drawing/chart_picture.h"
#include "docx/drawing/chart_spec.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const float width = 1.0f + data[0] * 4.0f;
    const float height = 1.0f + data[1] * 4.0f;
    auto root = calvera::docx::parse_xml(std::span<const std::uint8_t>(data + 2, size - 2));
    if (!root)
        return 0;
    const std::vector<calvera::doc::Rgb> theme = {{0, 0, 0}, {255, 255, 255}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    (void)calvera::docx::read_chart(*root, theme, width, height);
    if (const auto spec = calvera::docx::read_chart_spec(*root)) {
        const auto written = calvera::docx::parse_xml(calvera::docx::write_chart_xml(*spec));
        if (!written || !calvera::docx::xml_equal(*root, *written))
            std::abort();
    }
    return 0;
}
