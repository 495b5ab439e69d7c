#include "formats/html/html_writer.h"

// The flattening of the model, apart from the writer of flow blocks: it brings the whole document
// model along, which that writer never needs.
#include "doc/styles/style_sheet.h"
#include "formats/flow/flatten.h"
#include "formats/html/html_writer_internal.h"

namespace calvera::formats::html {

namespace {

std::string document_language(const doc::Document& document)
{
    const base::OptStr& lang = document.styles->defaultChr.lang;
    return lang && !lang.view().empty() ? lang.str() : std::string(kDefaultLanguage);
}

}

std::string write_html(const doc::Document& document)
{
    const flow::FlowDoc flow = flow::export_blocks(document, flow::Revisions::Keep, flow::Notes::Keep);
    return write_html_document(flow, document_language(document));
}

std::string write_html_fragment(const doc::Document& document)
{
    const flow::FlowDoc flow = flow::export_blocks(document, flow::Revisions::Keep, flow::Notes::Keep);
    std::string out = "<meta charset=\"utf-8\">";
    write_html_body_with_notes(flow.blocks, out);
    return out;
}

}
