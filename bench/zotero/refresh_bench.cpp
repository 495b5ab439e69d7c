// A refresh as the reference manager drives it, on a document of 200 citations and a bibliography
// of 200 entries: the manager's calls parsed from their payloads, served against the session and
// their replies written, as the word processor does between the socket's reads. The manager's own
// time and the socket are left out: this is our side of the transaction.

#include "zotero/bridge.h"
#include "zotero/client.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/session.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace calvera;

// Also the index of the closing "References" paragraph: citations sit in paragraphs 0 to 199 and
// the bibliography in paragraph 200, hence the loop up to and including this value and the 201
// fields expected later.
constexpr int kCitations = 200;

// Answers every alert with 0 at once, so a run never waits for a person.
class NoHost final : public zotero::BridgeHost {
public:
    std::int64_t show_alert(std::string_view, std::int64_t, std::int64_t) override { return 0; }
    void activate() override {}
};

// Takes one call through its whole round: written to text, parsed back, handled, and the reply
// written out. The caller gets the structured reply, so it can pick out ids without parsing JSON.
zotero::CitationReply serve(zotero::BridgeState& state, engine::Session& session, NoHost& host, const json::Value& call)
{
    const std::string payload = call.to_compact();
    auto parsed = zotero::citation_call_parse(payload);
    auto reply = zotero::bridge_handle_call(state, session, host, *parsed);
    // The written reply is thrown away; this keeps the compiler from dropping the work of writing
    // it.
    benchmark::DoNotOptimize(zotero::citation_reply_to_json(reply));
    return reply;
}

// Puts the method name first and the arguments after it in one flat array: `Document_complete`
// with 1 becomes ["Document_complete",1].
json::Value call(std::string_view method, std::initializer_list<json::Value> args)
{
    json::Value out = json::Value::array({json::Value(method)});
    for (const auto& a : args)
        out.push(a);
    return out;
}

// The style text goes before each entry, so "[200]" gives "[200] Author0, A." and so on. A refresh
// thereby writes a different text from the one prepared with an empty style.
std::string bibliography_rtf(std::string_view style)
{
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < kCitations; ++i)
        rtf += std::string(style) + " Author" + std::to_string(i) + ", A. {\\i Title number " + std::to_string(i) +
               "}. Publisher, 2020.\\par ";
    return rtf + "}";
}

// A document of 200 paragraphs, each with one citation, and a bibliography at the end.
struct Prepared {
    // Session and bridge state are copied together, so the field ids the bridge hands out still
    // match the document.
    engine::Session session;
    zotero::BridgeState state;
};

Prepared prepare()
{
    std::string text;
    for (int i = 0; i < kCitations; ++i)
        text += "Paragraph " + std::to_string(i) + " makes a claim that needs a source.\n";
    // No line break follows, so this stays the last paragraph.
    text += "References";
    Prepared p{engine::session_new(doc::document_from_plain_text(text)), {}};
    NoHost host;
    (void)serve(p.state, p.session, host, call("Application_getActiveDocument", {json::Value(3)}));
    for (int i = 0; i <= kCitations; ++i) {
        const auto& paragraph = *doc::paragraph_at(p.session.document, doc::StoryRef::body(),
                                                   {static_cast<std::uint32_t>(i)});
        // The insert call carries no position, so the caret is first put at the end of the
        // paragraph's text.
        p.session.selection = engine::selection_caret(doc::body_pos(static_cast<std::uint32_t>(i), paragraph.text().size()));
        auto inserted = serve(p.state, p.session, host, call("Document_insertField", {json::Value(1), json::Value("Field"), json::Value(0)}));
        // Copied out of the reply for the two calls below; `std::get` throws if the insertion
        // answered with an error.
        const json::Value id = *std::get<json::Value>(inserted).at(0);
        const std::string code = i < kCitations ? "CSL_CITATION {\"citationItems\":[{\"id\":" + std::to_string(i) + "}]}"
                                                : std::string("BIBL {\"uncited\":[]} CSL_BIBLIOGRAPHY");
        (void)serve(p.state, p.session, host, call("Field_setCode", {json::Value(1), id, json::Value(code)}));
        const std::string shown = i < kCitations ? "(Author" + std::to_string(i) + " 2020)" : bibliography_rtf("");
        (void)serve(p.state, p.session, host,
                    call("Field_setText", {json::Value(1), id, json::Value(shown), json::Value(i == kCitations)}));
    }
    (void)serve(p.state, p.session, host, call("Document_complete", {json::Value(1)}));
    return p;
}

void BM_RefreshTwoHundredCitationsAndBibliography(benchmark::State& bench)
{
    // Built once and kept const; each iteration works on its own copy and so starts from the same
    // unrefreshed texts.
    const Prepared prepared = prepare();
    NoHost host;
    for (auto _ : bench) {
        bench.PauseTiming();
        Prepared p = prepared;
        bench.ResumeTiming();
        (void)serve(p.state, p.session, host, call("Application_getActiveDocument", {json::Value(3)}));
        (void)serve(p.state, p.session, host, call("Document_getDocumentData", {json::Value(2)}));
        auto fields = serve(p.state, p.session, host, call("Document_getFields", {json::Value(2)}));
        // This and `ids` refer into `fields`, which must outlive the loop below.
        const json::Value& listed = std::get<json::Value>(fields);
        const json::Array& ids = *listed.at(0)->as_array();
        if (ids.size() != kCitations + 1) {
            bench.SkipWithError("the prepared document lost its fields");
            return;
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Relies on the fields being listed in document order, with the bibliography last.
            const bool bibliography = i + 1 == ids.size();
            // Field 0 becomes "[1]" and field 199 "[200]".
            const std::string shown = bibliography ? bibliography_rtf("[" + std::to_string(i) + "]")
                                                   : "[" + std::to_string(i + 1) + "]";
            auto set = serve(p.state, p.session, host,
                             call("Field_setText", {json::Value(2), ids[i], json::Value(shown), json::Value(bibliography)}));
            if (std::holds_alternative<zotero::CitationReplyError>(set)) {
                bench.SkipWithError(std::get<zotero::CitationReplyError>(set).text.c_str());
                return;
            }
        }
        (void)serve(p.state, p.session, host, call("Document_complete", {json::Value(2)}));
        bench.PauseTiming();
        // Frees the document while the clock is stopped; left to the end of the scope, its
        // destruction would be timed.
        p = Prepared{};
        bench.ResumeTiming();
    }
}
BENCHMARK(BM_RefreshTwoHundredCitationsAndBibliography)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
