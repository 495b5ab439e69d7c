// Field instructions, citation codes and date pictures come from documents: every reader of them
// takes any bytes, never fails, and keeps its output bounded by its input.

#include "doc/citation.h"
#include "doc/field_instruction.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera::doc;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const FieldInstruction parsed = parse_field_instruction(text);
    std::size_t bytes = parsed.name.size();
    for (const auto& arg : parsed.args)
        bytes += arg.size();
    for (const auto& sw : parsed.switches) {
        bytes += sw.arg ? sw.arg->size() : 0;
        if (sw.arg)
            (void)parse_level_range(*sw.arg);
    }
    if (bytes > size)
        std::abort();

    const auto picture = date_picture_switch(text);
    const DateParts moment = date_parts_from_unix(size > 8 ? static_cast<std::int64_t>(data[0]) << 28 : 0);
    // The longest output per picture character is a month or weekday name from a run of one letter.
    if (format_date_pattern(text, moment).size() > 16 * size + 16)
        std::abort();
    if (picture)
        (void)format_date_pattern(*picture, moment);

    if (const auto code = parse_citation_code(text)) {
        if (code->tag.empty() || code->tag.size() > size)
            std::abort();
    }
    (void)citation_style_by_name(text);
    Source source;
    source.author = std::string(text);
    source.title = std::string(text.substr(0, size / 2));
    source.journal = size % 2 ? std::string(text.substr(size / 2)) : std::string();
    const auto& styles = citation_styles();
    const auto& style = styles[size % styles.size()];
    (void)format_citation_text(source, style.name, size, text.substr(0, 8));
    (void)format_bibliography_entry(source, style.name, size);
    (void)source_tag_for(source);
    return 0;
}
