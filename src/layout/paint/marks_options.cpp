/*
 * Turns the two display option records into JSON text and back; each function only forwards to the
 * json layer, which works from the field tables beside the records.
 */
#include "layout/paint/marks_options.h"

#include "json/record_io.h"

namespace calvera::layout::paint {

json::Result<FormattingMarks> read_formatting_marks_json(std::string_view text)
{
    return json::read_json<FormattingMarks>(text);
}
std::string write_formatting_marks_pretty(const FormattingMarks& marks) { return json::to_pretty(marks); }

json::Result<MarkupOptions> read_markup_options_json(std::string_view text)
{
    return json::read_json<MarkupOptions>(text);
}
std::string write_markup_options_pretty(const MarkupOptions& markup) { return json::to_pretty(markup); }

}
