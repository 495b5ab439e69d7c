/*
 * Compiles the readers and writers of a paragraph and of its list of runs, and defines the
 * paragraph's top-level functions on them. Text and tree input share the one record reader, and
 * the three writers share the one record writer.
 */
#include "jsonform/paragraph_json.h"

#include "doc/paragraph_fields.h"
#include "jsonform/instances.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Paragraph)
CALVERA_JSONFORM_INSTANTIATE(std::vector<doc::Run>)

namespace calvera::jsonform {

json::Result<doc::Paragraph> read_paragraph_json(std::string_view text) { return json::read_json<doc::Paragraph>(text); }

json::Result<doc::Paragraph> read_paragraph_value(const json::Value& value)
{
    return json::read_tree<doc::Paragraph>(value);
}

std::string write_paragraph_pretty(const doc::Paragraph& paragraph) { return json::to_pretty(paragraph); }

json::Result<void> write_paragraph_compact(const doc::Paragraph& paragraph, json::Sink& sink)
{
    return json::to_compact(paragraph, sink);
}

json::Value paragraph_to_json(const doc::Paragraph& paragraph) { return json::to_tree(paragraph); }

}
