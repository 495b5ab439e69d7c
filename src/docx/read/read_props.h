#pragma once

// Paragraph and run property elements ("w:pPr", "w:rPr") into the model's property records, and
// the shading, border, alignment and tab-stop readers the table and section readers share.

#include "doc/props/props.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace calvera::docx {

[[nodiscard]] ParaAndMark read_para_props(const ReaderContext& ctx, const XmlNode& ppr);
[[nodiscard]] doc::CharProps read_props(const ReaderContext& ctx, const XmlNode& rpr);
[[nodiscard]] std::optional<doc::Rgb> read_shading(const ReaderContext& ctx, const XmlNode& shd);
[[nodiscard]] doc::Border read_border(const XmlNode& element);
[[nodiscard]] doc::Borders read_borders(const XmlNode& element);
[[nodiscard]] doc::ParaAlign parse_jc(std::string_view value);
[[nodiscard]] std::optional<doc::TabStop> read_tab_stop(const XmlNode& tab);
[[nodiscard]] std::optional<std::pair<std::string, std::string>> collect_font_attr(const XmlNode& fonts,
                                                                                   std::string_view name);

}
