/*
 * Works out the grammatical role and case of the words in an Arabic paragraph. `IrabGrammar::open`
 * loads the rule data once into a shared, constant object, which the two analysis functions only
 * read. A paragraph is cut into sentences and these into tokens; each token gets its possible
 * readings, and the roles are then assigned over a whole sentence at once. The result is one row
 * for each token with an Arabic letter, with byte offsets into the paragraph, and a record for
 * each sentence that has tokens. Where the readings or rules leave a point open, the row says so
 * or stays empty instead of guessing.
 */
#include "engine/cmd/view/irab_analysis.h"

#include "base/arabic_letters.h"
#include "base/utf8.h"
#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/provider/switches.h"
#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/roles/lattice.h"

#include <algorithm>

namespace calvera::engine {

// Everything the rules need, filled completely by `open` before a grammar exists. The closed lists
// sit behind a shared pointer because `assign_roles` takes them in that form.
struct IrabGrammar::Data {
    orq::provider::OrqPack pack;
    orq::provider::VerbValence valence;
    std::shared_ptr<const orq::roles::ClosedLists> closed;
    orq::provider::SwitchMap switches;
};

namespace {

using orq::roles::PosClass;

// There is no default case, so a compiler can warn when a new class is added without a name.
// `Other` shares its text with the "unknown" used for words whose readings disagree.
std::string_view pos_class_name(PosClass klass)
{
    switch (klass) {
    case PosClass::Noun: return "noun";
    case PosClass::Adjective: return "adjective";
    case PosClass::ProperNoun: return "proper noun";
    case PosClass::Numeral: return "numeral";
    case PosClass::Verb: return "verb";
    case PosClass::Pronoun: return "pronoun";
    case PosClass::Demonstrative: return "demonstrative";
    case PosClass::Relative: return "relative";
    case PosClass::Particle: return "particle";
    case PosClass::Other: break;
    }
    return "unknown";
}

// The grammar's own cuts: white space and the punctuation inside and at the end of a sentence. The
// rules read the same tokens, so both must cut alike.
bool cuts_token(char32_t c)
{
    return base::is_unicode_whitespace(c) || c == U'.' || c == U'\u060C' || c == U'\u061F' || c == U'!' || c == U'\u061B' ||
           c == U',' || c == U'?';
}

// Each of these also cuts a token, so a sentence mark never ends up inside a word. Commas cut
// tokens without ending the sentence.
bool ends_sentence(char32_t c) { return c == U'.' || c == U'!' || c == U'?' || c == U'\u061F' || c == U'\u061B' || c == U'\n'; }

// Byte offsets into the paragraph, with `end` one past the last byte.
struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The closing mark belongs to the sentence it ends, and the spans cover the text without gaps:
// "ab. cd" gives 0 to 3 and 3 to 6. In "?!" the second mark becomes a sentence without tokens,
// which the caller passes over.
std::vector<Span> sentence_spans(std::string_view text)
{
    std::vector<Span> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += d.length;
        if (ends_sentence(d.scalar)) {
            out.push_back({start, i});
            start = i;
        }
    }
    if (start < text.size())
        out.push_back({start, text.size()});
    return out;
}

// `open` holds the start of the token being read and is empty between tokens. For the span 3 to 6
// of "ab. cd", the blank at 3 opens nothing, "c" opens at 4, and the end of the sentence closes
// the token as 4 to 6.
std::vector<Span> token_spans(std::string_view text, Span sentence)
{
    std::vector<Span> out;
    std::optional<std::size_t> open;
    for (std::size_t i = sentence.start; i < sentence.end;) {
        const auto d = base::utf8::decode(text, i);
        if (cuts_token(d.scalar)) {
            if (open)
                out.push_back({*open, i});
            open.reset();
        } else if (!open) {
            open = i;
        }
        i += d.length;
    }
    // The last token has no cut after it when the text stops without a mark.
    if (open)
        out.push_back({*open, sentence.end});
    return out;
}

}

IrabGrammar::IrabGrammar(std::unique_ptr<Data> data) : m_data(std::move(data)) {}
// Defined here, where `Data` is complete, because the unique pointer has to be able to delete it.
IrabGrammar::~IrabGrammar() = default;

// Stops at the first part that fails to load and returns that error, so a caller never gets a
// half-filled grammar.
tl::expected<std::shared_ptr<const IrabGrammar>, std::string> IrabGrammar::open(const std::string& pack)
{
    auto data = std::make_unique<Data>();
    auto opened = orq::provider::open_orq_pack(pack);
    if (!opened)
        return tl::make_unexpected(opened.error());
    data->pack = std::move(*opened);
    auto valence = orq::provider::load_verb_valence(pack);
    if (!valence)
        return tl::make_unexpected(valence.error());
    data->valence = std::move(*valence);
    auto closed = orq::roles::load_closed_lists();
    if (!closed)
        return tl::make_unexpected(closed.error());
    data->closed = std::make_shared<const orq::roles::ClosedLists>(std::move(*closed));
    data->switches = orq::provider::default_rule_switches();
    return std::shared_ptr<const IrabGrammar>(new IrabGrammar(std::move(data)));
}

// The distinct lemmas in the order of the readings; readings without a lemma are left out. An
// empty list means that no reading names one.
std::vector<std::string> irab_word_lemmas(const IrabGrammar& grammar, std::string_view word)
{
    const IrabGrammar::Data& g = grammar.data();
    std::vector<std::string> out;
    for (const auto& reading : orq::roles::lattice_token(g.pack, g.valence, word, g.switches).readings) {
        if (!reading.lemma.empty() && std::find(out.begin(), out.end(), reading.lemma) == out.end())
            out.push_back(reading.lemma);
    }
    return out;
}

// Offsets in the result refer to `text` as given. A paragraph without an Arabic letter gives an
// empty analysis without using the grammar.
IrabAnalysis analyse_irab_paragraph(const IrabGrammar& grammar, std::string_view text)
{
    const IrabGrammar::Data& g = grammar.data();
    IrabAnalysis analysis;
    if (!base::has_arabic_letter(text))
        return analysis;
    std::size_t tokens_seen = 0;
    for (const Span& sentence : sentence_spans(text)) {
        // Also keeps the subtraction below from wrapping, as the number seen never goes past the
        // limit.
        if (tokens_seen >= kIrabMaxTokens)
            break;
        std::vector<Span> spans = token_spans(text, sentence);
        // The limit is for the whole paragraph. With 3 tokens left and a sentence of 5, the first
        // 3 are analysed as if they were the sentence.
        if (spans.size() > kIrabMaxTokens - tokens_seen)
            spans.resize(kIrabMaxTokens - tokens_seen);
        tokens_seen += spans.size();
        // Such a sentence gets no record, so a row's sentence number counts the recorded
        // sentences, not the spans.
        if (spans.empty())
            continue;
        std::vector<orq::roles::LatticeToken> tokens;
        tokens.reserve(spans.size());
        for (const Span& span : spans)
            tokens.push_back(orq::roles::lattice_token(g.pack, g.valence, text.substr(span.start, span.end - span.start), g.switches));
        const orq::roles::LatticeView view(tokens);
        // The roles are worked out from all tokens of the sentence, also those without Arabic
        // letters, so `spans`, `tokens` and the verdicts share one index.
        const orq::roles::RoleAnalysis roles = orq::roles::assign_roles(view, g.closed, g.switches);

        IrabSentence record{sentence.start, sentence.end, 0, 0};
        const std::size_t sentence_index = analysis.sentences.size();
        for (std::size_t i = 0; i < spans.size(); ++i) {
            const std::string_view word = text.substr(spans[i].start, spans[i].end - spans[i].start);
            // Numbers and foreign words get no row, though they have taken part in the analysis
            // and count towards the limit.
            if (!base::has_arabic_letter(word))
                continue;
            IrabWordRow row;
            row.text = std::string(word);
            row.start = spans[i].start;
            row.end = spans[i].end;
            row.sentence = sentence_index;
            const auto& readings = tokens[i].readings;
            row.readings = readings.size();
            // A feature the readings disagree on is not known: showing the first would be a guess.
            row.part = "unknown";
            if (!readings.empty() && std::all_of(readings.begin(), readings.end(), [&](const auto& r) { return r.klass == readings.front().klass; }))
                row.part = std::string(pos_class_name(readings.front().klass));
            // With several readings the vowels are open, even if all agree on the part of speech.
            if (readings.size() == 1 && !readings.front().vocalized.empty())
                row.vocalized = readings.front().vocalized;
            if (i < roles.verdicts.size()) {
                const orq::roles::TokenVerdict& verdict = roles.verdicts[i];
                // A case is looked up only once a single role is settled. Otherwise the row
                // carries a reason, the word's own before the one given for the whole sentence.
                if (const auto role = orq::roles::unique_role(verdict)) {
                    row.role = std::string(orq::roles::role_name(*role));
                    if (const auto c = orq::roles::token_case(roles, i))
                        row.case_name = base::to_ascii_lower(orq::roles::case_name(*c));
                } else if (const auto& reason = verdict.reason ? verdict.reason : roles.reason) {
                    row.reason = reason->display();
                    if (const auto code = reason->code_of())
                        row.abstain = std::string(orq::roles::abstain_name(*code));
                }
            }
            ++record.words;
            if (row.role)
                ++record.decided;
            analysis.rows.push_back(std::move(row));
        }
        // Added after its rows, at the index taken before the loop. A sentence of numbers only is
        // recorded too, with no words.
        analysis.sentences.push_back(record);
    }
    return analysis;
}

}
