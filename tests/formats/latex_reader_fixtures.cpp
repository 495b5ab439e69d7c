/*
 * Parses sources and picks paragraphs and spans out of the result, so that the LaTeX reader tests
 * can compare plain values.
 */
#include "latex_reader_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::formats::latex {
namespace latex_reader_fixtures {

std::vector<std::string> paragraph_texts(const FlowDoc& doc)
{
    std::vector<std::string> out;
    // Tables are passed over, together with the text in their cells.
    for (const auto& block : doc.blocks)
        if (const FlowPara* para = block.para())
            out.push_back(flow::para_text(*para));
    return out;
}

std::vector<std::string> texts_of(std::string_view source) { return paragraph_texts(parse_latex_document(source)); }

const FlowPara& only_para(const FlowDoc& doc)
{
    // An ASSERT cannot be used in a function that returns a value, so a failed check goes on; the
    // static empty paragraph gives the caller a valid reference.
    EXPECT_EQ(doc.blocks.size(), 1u);
    static const FlowPara empty;
    return doc.blocks.empty() || !doc.blocks[0].para() ? empty : *doc.blocks[0].para();
}

std::vector<const FlowSpan*> spans_of(const FlowPara& para)
{
    // The pointers lead into the paragraph, so its document must outlive them.
    std::vector<const FlowSpan*> out;
    for (const auto& item : para.inlines)
        if (const auto* span = std::get_if<FlowSpan>(&item.value))
            out.push_back(span);
    return out;
}

const FlowSpan& span_with(const FlowPara& para, std::string_view text)
{
    std::string seen;
    for (const FlowSpan* span : spans_of(para)) {
        if (span->text == text)
            return *span;
        seen += "[" + span->text + "]";
    }
    ADD_FAILURE() << "no span \"" << text << "\" among " << seen;
    static const FlowSpan none;
    return none;
}

}
}
