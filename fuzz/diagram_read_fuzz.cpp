// Feeds arbitrary bytes as the parts of a diagram: the input is cut at the first form feed into a
// data part, read by the round-trip reader of the SmartArt spec, and a drawing part, turned into
// items at a size taken from its first two bytes.

#include "docx/drawing/diagram_drawing.h"
#include "docx/drawing/smart_art_parts.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = all.find('\f');
    const std::string_view model = all.substr(0, cut);
    if (auto root = calvera::docx::parse_xml(model))
        (void)calvera::docx::read_smart_art_data_model(*root);
    if (cut == std::string_view::npos || all.size() - cut < 3)
        return 0;
    const std::string_view drawing = all.substr(cut + 3);
    const float width = 1.0f + static_cast<std::uint8_t>(all[cut + 1]) * 4.0f;
    const float height = 1.0f + static_cast<std::uint8_t>(all[cut + 2]) * 4.0f;
    auto root = calvera::docx::parse_xml(drawing);
    if (!root)
        return 0;
    const std::vector<calvera::doc::Rgb> theme = {{0, 0, 0}, {255, 255, 255}};
    const calvera::docx::DiagramImageLoader images = [](std::string_view id) -> std::optional<std::string> {
        if (id.empty())
            return std::nullopt;
        return std::string(id);
    };
    (void)calvera::docx::read_diagram_drawing(*root, theme, images, width, height);
    return 0;
}
