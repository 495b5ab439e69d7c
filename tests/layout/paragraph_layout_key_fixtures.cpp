/*
 * Builds the paragraphs, fields and equations the key tests need, and points a layout state at the
 * fixture's own document, context and options.
 */
#include "paragraph_layout_key_fixtures.h"

#include <utility>

namespace calvera::layout {
namespace paragraph_layout_key_fixtures {

// Each object goes in at the end of the text as it stands by then. A failed insertion is reported
// with EXPECT because ASSERT needs a function returning void, so the paragraph is returned either
// way.
doc::Paragraph paragraph_with(std::vector<Object> objects)
{
    doc::Paragraph paragraph = doc::paragraph_from_text("text", {});
    for (auto& object : objects)
        EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, paragraph.text().size(), std::move(object), {}));
    return paragraph;
}

Object field(std::string instruction)
{
    Object::Field f;
    f.instr = std::move(instruction);
    return f;
}

doc::MNode run(std::string text, bool lit)
{
    doc::MRun r;
    r.text = std::move(text);
    r.lit = lit;
    return doc::MNode{r};
}

Object equation_array(std::vector<doc::MList> rows, bool display)
{
    Object::Equation e;
    e.display = display;
    e.math.nodes.push_back(doc::MNode{doc::MNode::EqArr{std::move(rows)}});
    return e;
}

Fixture::Fixture()
{
    state.document = &document;
    state.context = &context;
    state.options = &options;
}

Fixture::~Fixture() = default;

// Returns the key alone, but the call still has its effects on the state, such as advancing the
// equation counter.
ParagraphLayoutKey Fixture::key(const doc::Paragraph& paragraph, float width, const CellText* cell,
                                std::span<const Exclusion> exclusions, const doc::ListLabel* label)
{
    return paragraph_layout_key(state, paragraph, cell, exclusions, width, label).key;
}

}
}
