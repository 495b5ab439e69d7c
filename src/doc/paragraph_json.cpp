#include "doc/paragraph_json.h"

#include "json/record_io.h"

namespace calvera::doc {

json::Result<Paragraph> read_paragraph_json(std::string_view text) { return json::read_json<Paragraph>(text); }

json::Result<Paragraph> read_paragraph_value(const json::Value& value) { return json::read_tree<Paragraph>(value); }

std::string write_paragraph_pretty(const Paragraph& paragraph) { return json::to_pretty(paragraph); }

json::Result<void> write_paragraph_compact(const Paragraph& paragraph, json::Sink& sink)
{
    return json::to_compact(paragraph, sink);
}

json::Value paragraph_to_json(const Paragraph& paragraph) { return json::to_tree(paragraph); }

}
