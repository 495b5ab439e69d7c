#include "jsonform/document_json.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/document_fields.h"
#include "jsonform/document_instances.h"
#include "jsonform/story_instances.h"
#include "json/error.h"
#include "json/value.h"

CALVERA_JSONFORM_INSTANTIATE(doc::Document)

namespace calvera::doc {

json::Result<void> RgbListCodec::read(json::Reader& r, std::vector<Rgb>& out)
{
    out.clear();
    TRY(r.begin_array(json::Expected{"a sequence"}));
    std::size_t n = 0;
    while (TRY(r.next_element())) {
        Rgb rgb;
        TRY(RgbTripleCodec::read(r, rgb));
        out.push_back(rgb);
        ++n;
    }
    return r.end_array(n);
}

json::Result<void> RgbListCodec::write(json::Writer& w, const std::vector<Rgb>& v)
{
    TRY(w.begin_array());
    for (const Rgb& rgb : v) {
        TRY(w.element());
        TRY(RgbTripleCodec::write(w, rgb));
    }
    return w.end_array();
}

}

namespace calvera::jsonform {

json::Result<void> DocumentCodec::read(json::Reader& r, doc::Document& out)
{
    out = doc::new_document();
    // The body is a list, which a read appends to: it starts empty, and a document that names no
    // body keeps the blank document's one paragraph.
    doc::BlockList blank_body = std::move(out.body);
    out.body.clear();
    TRY(json::read_into(r, out));
    if (out.body.empty())
        out.body = std::move(blank_body);
    return {};
}

json::Result<void> DocumentCodec::write(json::Writer& w, const doc::Document& v) { return json::write_any(w, v); }

json::Result<doc::Document> read_document_json(std::string_view text)
{
    json::TextReader reader(text);
    doc::Document out;
    TRY(DocumentCodec::read(reader, out));
    TRY(reader.finish());
    return out;
}

json::Result<doc::Document> read_document_file_json(std::string_view text)
{
    auto read = read_document_json(text);
    // Only a record that names no body (or an empty one) reads back the blank body; a real
    // document's text is never that, so the costly look at the top level is left to those.
    if (!read || read->body.size() != 1 || !(read->body == doc::new_document().body))
        return read;
    auto value = json::parse(text);
    if (!value)
        return tl::make_unexpected(value.error());
    const bool names_body = value->is_object() ? value->get("body") != nullptr
                                               : value->is_array() && !value->as_array()->empty();
    if (!names_body)
        return tl::make_unexpected(json::Error(json::missing_field("body")));
    return read;
}

json::Result<doc::Document> read_document_value(const json::Value& value)
{
    json::TreeReader reader(value);
    doc::Document out;
    TRY(DocumentCodec::read(reader, out));
    return out;
}

std::string write_document_pretty(const doc::Document& document) { return json::to_pretty(document); }

json::Result<void> write_document_compact(const doc::Document& document, json::Sink& sink)
{
    return json::to_compact(document, sink);
}

}
