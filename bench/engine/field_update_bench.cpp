// F9 on a long document full of fields (headings for the contents, captions with sequence fields,
// index entries, citations, and the lists built from them) against the plain-text export of the
// same document, measured in the same run.

#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/io/format_dispatch.h"
#include "engine/session.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace calvera;

// Also the index of the empty paragraph added after the loop, where the bibliography is inserted.
constexpr std::uint32_t kParagraphs = 3000;

// An empty style name leaves the paragraph's properties as they were. The inner block ends the
// edit handle before the paragraph is returned.
doc::Paragraph paragraph(const std::string& text, std::string_view style)
{
    doc::Paragraph p = doc::paragraph_from_text(text, {});
    if (!style.empty()) {
        auto edit = p.edit();
        edit.props().style = style;
    }
    return p;
}

// Puts the field at the end of the paragraph's present text, so a second call on the same
// paragraph places its field after the first.
void add_field(doc::Paragraph& p, std::string instr)
{
    doc::InlineObject::Field field;
    field.instr = std::move(instr);
    (void)doc::insert_object_in_paragraph(p, p.text().size(), doc::InlineObject(std::move(field)), {});
}

// 3,000 paragraphs: 300 headings, 200 captions, 500 index entries and 200 citations of 40 sources,
// then a bibliography, an index and a table of contents.
engine::Session field_session()
{
    doc::Document document = doc::new_document();
    document.body.clear();
    auto& sources = document.sources.make_mut();
    // The tags run from S0 to S39. The citations below take their number modulo 40, so each of
    // them names a source that exists.
    for (int s = 0; s < 40; ++s) {
        doc::Source source;
        source.tag = "S" + std::to_string(s);
        source.author = "Author" + std::to_string(s) + ", A; Second, B";
        source.year = std::to_string(1990 + s);
        source.title = "Title " + std::to_string(s);
        sources.push_back(source);
    }
    const std::string text = "The quick brown fox jumps over the lazy dog, والثعلب البني السريع يقفز فوق الكلب.";
    for (std::uint32_t i = 0; i < kParagraphs; ++i) {
        // The heading test comes first but never takes a caption's place: headings fall on
        // multiples of 10, while i % 15 == 1 leaves a remainder of 1 when divided by 5. Multiples
        // of 20 get the first heading level and the other tens the second, 150 of each.
        doc::Paragraph p = i % 10 == 0   ? paragraph("Heading " + std::to_string(i), i % 20 == 0 ? "Heading1" : "Heading2")
                           : i % 15 == 1 ? paragraph("Figure ", "Caption")
                                         : paragraph(text, "");
        // Repeats the caption test above, so the number field lands directly after "Figure " in
        // those paragraphs.
        if (i % 15 == 1)
            add_field(p, "SEQ Figure \\* ARABIC");
        // An index entry may fall on a heading too. Paragraph 20 is one, and its field reads
        // "Entry 20:sub 6", where the colon parts the main entry from its subentry. The remainders
        // by 97 and 7 make entries recur, so the index has to gather several places under one
        // name.
        if (i % 6 == 2)
            add_field(p, "XE \"Entry " + std::to_string(i % 97) + ":sub " + std::to_string(i % 7) + "\"");
        if (i % 15 == 3)
            add_field(p, "CITATION S" + std::to_string(i % 40));
        document.body.push_back(doc::share_block(doc::Block(std::move(p))));
    }
    // Gives the caret below an empty paragraph to stand in, at index 3000.
    document.body.push_back(doc::share_block(doc::Block(doc::new_paragraph())));
    auto session = engine::session_new(std::move(document));
    const auto end = doc::body_pos(kParagraphs, 0);
    session.selection = engine::selection_caret(end);
    (void)engine::execute(session, "references.bibliography", json::Value::object());
    // The bibliography may have added blocks, so the last index is taken from the body's present
    // size and not from kParagraphs.
    session.selection = engine::selection_caret(doc::body_pos(static_cast<std::uint32_t>(session.document.body.size() - 1), 0));
    (void)engine::execute(session, "references.index", json::Value::object());
    // The table of contents goes in last because it stands at the top: inserted earlier, it would
    // shift the index of each block that the steps above rely on.
    session.selection = engine::selection_caret(doc::body_pos(0, 0));
    (void)engine::execute(session, "references.toc", json::Value::object());
    return session;
}

void BM_UpdateFields(benchmark::State& state)
{
    // One session serves all the passes, so each update starts from the fields as the previous one
    // left them.
    auto session = field_session();
    for (auto _ : state) {
        auto result = engine::execute(session, "references.updateFields", json::Value::object());
        benchmark::DoNotOptimize(result);
    }
    state.counters["blocks"] = static_cast<double>(session.document.body.size());
}
BENCHMARK(BM_UpdateFields)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PlainTextExportOfTheSameDocument(benchmark::State& state)
{
    // Built by the same function as for BM_UpdateFields, so both times are for the same content,
    // and const, so the export reads an unchanging document.
    const auto session = field_session();
    for (auto _ : state) {
        auto bytes = engine::save_by_extension("txt", session.document, {});
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PlainTextExportOfTheSameDocument)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
