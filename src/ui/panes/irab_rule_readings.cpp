/*
 * Loads the grammar engine from one exact pack revision and turns its findings into readings
 * placed by byte offset in the whole text. A text is cut into sentences, each is checked by
 * itself, and its words pass through one filter that weighs the finding's case against the marks
 * written on the word. The engine must be loaded first and handed in by the caller; selecting
 * readings by range works on the finished list and needs no engine.
 */
#include "ui/panes/irab_rule_readings.h"

#include "base/files.h"
#include "base/sha256.h"
#include "base/utf8.h"
#include "engines/cv-grammar/tester/case_tester.h"
#include "engines/engine-orq/grammar/sentences.h"

#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

namespace calvera::ui {

namespace {

namespace grammar = orq::grammar;

// The role given to verbs, particles and governors says nothing a reader checks an ending against.
constexpr std::string_view kNoNominalRole = "no nominal role (verb, particle or governor)";

struct ExpectedVowel {
    std::string_view label;
    char32_t vowel;
};
// Matched byte for byte against the finding's case label, so a label spelt otherwise counts as an
// unknown case.
constexpr std::array<ExpectedVowel, 3> kExpectedVowels = {{
    {"\u0645\u062C\u0631\u0648\u0631 (genitive)", U'\u0650'},
    {"\u0645\u0631\u0641\u0648\u0639 (nominative)", U'\u064F'},
    {"\u0645\u0646\u0635\u0648\u0628 (accusative)", U'\u064E'},
}};

}

std::string grammar_rules_engine_label()
{
    return "Grammar Rules via Engines 0.1.0 engines-cv-tester-20261118c on nvlex pack r4";
}

std::shared_ptr<const grammar::GrammarEngine> load_grammar_rules_engine(const std::string& path)
{
    // The pin only views the digest's text, so whatever owns that text must outlive the call.
    const cvgrammar::tester::ShippedPackPin shipped = cvgrammar::tester::shipped_case_pack_pin();
    return load_grammar_rules_engine(path, GrammarPackPin{shipped.size, shipped.sha256});
}

std::shared_ptr<const grammar::GrammarEngine> load_grammar_rules_engine(const std::string& path, GrammarPackPin pin)
{
    // The size first: another revision is turned away before a byte of it is read.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size != pin.size)
        return nullptr;
    // The size is compared again after reading, since the file may have changed since it was
    // measured.
    auto bytes = base::read_file_limited(path, pin.size, "grammar pack");
    if (!bytes || bytes->size() != pin.size || base::sha256_hex(*bytes) != pin.sha256)
        return nullptr;
    auto engine = grammar::load_default_grammar_engine(path);
    if (!engine)
        return nullptr;
    return std::make_shared<const grammar::GrammarEngine>(std::move(*engine));
}

bool written_ending_agrees(std::string_view word, const std::optional<std::string>& case_label)
{
    const std::vector<char32_t> marks = cvgrammar::tester::trailing_case_marks(word);
    const ExpectedVowel* expected = nullptr;
    for (const ExpectedVowel& e : kExpectedVowels)
        if (case_label && *case_label == e.label)
            expected = &e;
    // No label, or one outside the table: nothing can vouch for a written mark, so only a bare
    // word passes.
    if (!expected)
        return marks.empty();
    // Each tanwin stands three code points below its short vowel: for the nominative, U+064F or
    // U+064C passes and U+0650 fails. With no marks the loop never runs and the word agrees.
    for (const char32_t mark : marks)
        if (mark != expected->vowel && mark != expected->vowel - 3)
            return false;
    return true;
}

// Every word yields a reading, in order, even when its role is withheld; part of speech is kept
// regardless.
std::vector<GrammarRuleReading> sentence_rule_readings(std::span<const grammar::WordAnalysis> words,
                                                       std::size_t sentence_start, bool has_harakat)
{
    std::vector<GrammarRuleReading> out;
    out.reserve(words.size());
    for (const grammar::WordAnalysis& w : words) {
        GrammarRuleReading reading;
        reading.word = w.text;
        reading.start = sentence_start + w.start;
        reading.end = sentence_start + w.end;
        reading.part_of_speech = w.pos;
        reading.sentence_has_harakat = has_harakat;
        const bool telling = w.role && !w.role->empty() && *w.role != kNoNominalRole;
        // Role and case are kept or dropped together, so a reading never shows a case whose role
        // was rejected.
        if (telling && written_ending_agrees(w.text, w.case_)) {
            reading.message = w.role;
            reading.case_label = w.case_;
        }
        out.push_back(std::move(reading));
    }
    return out;
}

std::vector<GrammarRuleReading> rule_readings_touching(std::span<const GrammarRuleReading> readings, std::size_t from,
                                                       std::size_t to)
{
    std::vector<GrammarRuleReading> out;
    // Without this, an empty range inside a word would pass the overlap test: 6 to 6 lies within
    // [4, 9).
    if (from >= to)
        return out;
    for (const GrammarRuleReading& r : readings) {
        // Ends are exclusive: for a word at [4, 9), a selection [8, 12) touches it and [9, 12)
        // does not.
        if (r.start < to && from < r.end)
            out.push_back(r);
    }
    return out;
}

std::vector<GrammarRuleReading> grammar_rule_readings(const grammar::GrammarEngine& engine, std::string_view text)
{
    std::vector<GrammarRuleReading> out;
    for (const grammar::SentenceSpan& span : grammar::split_sentences(text)) {
        // The order matters: the bounds are proved before the boundary checks use the offsets and
        // before the subtraction below, which would wrap if start passed end. A bad span is
        // skipped alone; later sentences are still read.
        if (span.start > span.end || span.end > text.size() || !base::utf8::is_char_boundary(text, span.start) ||
            !base::utf8::is_char_boundary(text, span.end))
            continue;
        const std::string_view sentence = text.substr(span.start, span.end - span.start);
        // Judged for each sentence separately, so a vowelled sentence does not mark its bare
        // neighbours.
        const bool has_harakat = !cvgrammar::tester::text_lacks_harakat(sentence);
        const std::vector<grammar::WordAnalysis> words = grammar::check_arabic_grammar(engine, sentence);
        // Word offsets count from the sentence's start: in a sentence at byte 40, a word at [3, 9)
        // becomes [43, 49).
        std::vector<GrammarRuleReading> readings = sentence_rule_readings(words, span.start, has_harakat);
        out.insert(out.end(), std::make_move_iterator(readings.begin()), std::make_move_iterator(readings.end()));
    }
    return out;
}

}
