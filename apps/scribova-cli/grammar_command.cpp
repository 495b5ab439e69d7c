/*
 * Checks the Arabic sentences of one document against a grammar pack and reports the flags with
 * timings. run_grammar turns the document into plain text, loads the pack, then takes the text
 * line by line and sentence by sentence through the rules. Each checked sentence becomes a JSON
 * object, and both outputs are built from those objects: the text report reads back the keys that
 * the loop wrote, so a key must be changed in both places. Durations are collected beside the
 * objects and become percentiles once the loop is done.
 */
#include "grammar_command.h"

#include "documents.h"

#include "engines/engine-orq/grammar/check.h"
#include "engines/engine-orq/grammar/engine.h"
#include "engines/engine-orq/grammar/pack_check.h"
#include "engines/engine-orq/grammar/sentences.h"

#include "base/env.h"
#include "base/utf8.h"
#include "json/number.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace calvera::cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kNoPack = "grammar: no language pack (give --pack FILE or set CALVERA_LEX_PACK)";

// A negative difference gives 0, since the cast to unsigned would turn it into a huge number. Part
// milliseconds are cut off, so 1.9 ms reads 1.
std::uint64_t whole_ms(Clock::time_point since)
{
    const auto elapsed = Clock::now() - since;
    return elapsed.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Keeps the fraction that whole_ms drops: 1500 microseconds give 1.5.
double micros_as_ms(unsigned __int128 micros) { return static_cast<double>(micros) / 1000.0; }

// JSON has no form for infinity or NaN, so such a number becomes an empty value.
json::Value ms_value(double ms) { return std::isfinite(ms) ? json::Value(ms) : json::Value(); }

std::string number_text(double value)
{
    char buffer[64];
    const std::size_t n = json::format_f64(value, buffer);
    return std::string(buffer, n);
}

// Tests letters, not the whole Arabic block: Arabic-Indic digits and the Arabic comma lie outside
// both ranges, so a sentence of only those is left unchecked. The step is the decoded length,
// which keeps the index on character starts.
bool has_arabic_letter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if ((d.scalar >= 0x0621 && d.scalar <= 0x064A) || (d.scalar >= 0x0671 && d.scalar <= 0x06D3))
            return true;
        i += d.length;
    }
    return false;
}

std::string allowlist_text(const orq::grammar::GrammarEngine& engine)
{
    std::string out(orq::grammar::allowlist_state_name(engine.allowlist.state));
    if (!engine.allowlist_digest.empty())
        out += " sha256:" + engine.allowlist_digest;
    return out;
}

// Findings count bytes from the start of their sentence, and adding the sentence's own start makes
// them count from the start of the paragraph. A finding at 4..10 in a sentence that starts at 20
// is written as [24, 30], on the same base as the sentence's span.
json::Value flags_to_json(const std::vector<orq::grammar::RuleFinding>& findings, std::size_t sentence_start)
{
    json::Array flags;
    for (const auto& f : findings) {
        flags.push_back(json::Value::object({
            {"rule", json::Value(f.rule_id)},
            {"name", json::Value(f.name_en)},
            {"message", json::Value(f.message_ar)},
            {"severity", json::Value(f.severity)},
            {"word", json::Value(f.word)},
            {"span", json::Value::array({json::Value(f.start + sentence_start), json::Value(f.end + sentence_start)})},
        }));
    }
    return json::Value(std::move(flags));
}

// A missing key and a value that is not a string both give empty text, so the report needs no
// checks of its own.
std::string text_of(const json::Value* v)
{
    const auto s = v ? v->as_string() : std::nullopt;
    return s ? std::string(*s) : std::string();
}

std::string number_or_null(const json::Value* v)
{
    if (!v)
        return "null";
    if (const auto n = v->as_u64())
        return std::to_string(*n);
    return "null";
}

// The percentiles are in milliseconds and come from the time measured for each evaluation;
// check_ms spans the whole loop, sentence splitting included.
struct Summary {
    std::uint64_t check_ms = 0;
    double p50 = 0;
    double p95 = 0;
};

void print_grammar_report(std::string& out, const orq::grammar::GrammarEngine& engine, const std::vector<json::Value>& entries,
                          const std::string& file, std::uint64_t flag_count, const Summary& summary)
{
    out += fmt::format("Norvel Calvera grammar check (engine-orq, {} rules, DEV pack: not for release)\n", engine.rules.size());
    out += fmt::format("{}: {} Arabic sentences, pack open {} ms\n\n", file, entries.size(), static_cast<std::uint64_t>(engine.load_ms));
    std::size_t i = 0;
    for (const auto& entry : entries) {
        ++i;
        const json::Value* flags = entry.get("flags");
        const auto* list = flags ? flags->as_array() : nullptr;
        const bool flagged = list && !list->empty();
        const json::Value* ms = entry.get("ms");
        // An entry whose time was not finite has no number here and is shown as 0.0.
        const double shown = ms && ms->as_f64() ? *ms->as_f64() : 0.0;
        out += fmt::format("{}[{}] ¶{} {:.1f} ms  {}\n", flagged ? "!! " : "ok ", i, number_or_null(entry.get("paragraph")), shown,
                           text_of(entry.get("text")));
        if (!list)
            continue;
        for (const auto& flag : *list) {
            const json::Value* span = flag.get("span");
            const auto* ends = span ? span->as_array() : nullptr;
            // The length is tested before each end is taken, so a short or missing span gives null
            // pointers, which number_or_null prints as "null".
            const json::Value* start = ends && !ends->empty() ? &(*ends)[0] : nullptr;
            const json::Value* end = ends && ends->size() > 1 ? &(*ends)[1] : nullptr;
            out += fmt::format("     {} «{}» bytes {}..{}: {}\n", text_of(flag.get("rule")), text_of(flag.get("word")), number_or_null(start),
                               number_or_null(end), text_of(flag.get("name")));
            out += fmt::format("       {}\n", text_of(flag.get("message")));
        }
    }
    out += fmt::format("\n{} flags in {} sentences; check {} ms total, per sentence p50 {} ms, p95 {} ms\n", flag_count, entries.size(),
                       summary.check_ms, number_text(summary.p50), number_text(summary.p95));
}

}

// Counts from the finished JSON objects, so the total matches what is printed. An entry that is no
// object or has no flag array adds nothing; arrays of 2, 0 and 3 flags give 5.
std::uint64_t count_flags(const std::vector<json::Value>& entries)
{
    std::uint64_t n = 0;
    for (const auto& entry : entries) {
        if (!entry.is_object())
            continue;
        if (const json::Value* flags = entry.get("flags"); flags && flags->as_array())
            n += flags->as_array()->size();
    }
    return n;
}

// Takes the nearest rank without interpolation, so the result is one of the measured durations.
// With 20 durations and p = 95 the rank is ceil(19) = 19, which is index 18. No durations give 0.
// The sort works on a copy and leaves the caller's order alone.
unsigned __int128 percentile_micros(std::span<const unsigned __int128> durations, double p)
{
    if (durations.empty())
        return 0;
    std::vector<unsigned __int128> sorted(durations.begin(), durations.end());
    std::stable_sort(sorted.begin(), sorted.end());
    const double rank = std::ceil(static_cast<double>(sorted.size()) * p / 100.0);
    // Ranks count from 1 and indexes from 0. The test comes before the subtraction, which would
    // wrap around at rank 0; the next line holds a p above 100 to the last element.
    std::size_t index = rank <= 0 ? 0 : static_cast<std::size_t>(rank) - 1;
    index = std::min(index, sorted.size() - 1);
    return sorted[index];
}

CliOutcome run_grammar(std::span<const std::string> args, const std::optional<std::string>& raw_path)
{
    const bool as_json = has_flag(args, "--json");
    const std::optional<std::string> pack_option = option_value(args, "--pack");
    // The value of --pack looks like a positional argument, so it is passed over by its text:
    // "--pack p.bin a.docx" selects a.docx.
    const auto file_it = std::find_if(args.begin(), args.end(), [&](const std::string& arg) {
        return !is_option(arg) && (!pack_option || arg != *pack_option);
    });
    if (file_it == args.end())
        return Failure{"missing argument\n\n" + usage_text()};
    const std::string file = *file_it;

    const auto document_start = Clock::now();
    // The raw bytes stand for the file only when they are its path; the pack path may be the one
    // that arrived undecoded.
    const bool raw_is_file = raw_path && base::utf8::decode_lossy(*raw_path) == file;
    auto session = open_document_session(raw_is_file ? *raw_path : file);
    if (auto* failure = std::get_if<Failure>(&session))
        return *failure;
    auto plain = document_plain_text(std::get<engine::Session>(session));
    if (auto* failure = std::get_if<Failure>(&plain))
        return *failure;
    // Covers both opening the document and turning it into plain text; the pack's loading time is
    // kept apart.
    const std::uint64_t document_open_ms = whole_ms(document_start);
    // The paragraphs and sentences below are views into this text, so it must stay unchanged until
    // the loop ends. The entries hold copies.
    const std::string& text = std::get<std::string>(plain);

    std::string pack_path = pack_option.value_or(std::string());
    // The variable is consulted only when --pack is absent, and an empty one counts as not set.
    if (!pack_option) {
        // The guard leaves this variable to the command-line program: it names the pack to check with.
        pack_path = base::env::get("CALVERA_LEX_PACK").value_or(std::string());
        if (pack_path.empty())
            return Failure{std::string(kNoPack)};
    }
    // Comes before the load, so a pack that fails this check is refused with its own message and
    // never loaded.
    if (auto unusable = orq::grammar::pack_metadata_error(pack_path))
        return Failure{*unusable};
    auto loaded = orq::grammar::load_default_grammar_engine(pack_path);
    if (!loaded)
        return Failure{loaded.error()};
    const orq::grammar::GrammarEngine& engine = *loaded;

    const auto check_start = Clock::now();
    std::vector<json::Value> entries;
    std::vector<unsigned __int128> durations;
    std::size_t paragraph_number = 0;
    std::size_t from = 0;
    // Each line is a paragraph and blank ones are numbered too: in "a\n\nb" the second text is
    // paragraph 3. Empty text still makes one round, with an empty paragraph.
    while (true) {
        // The last line has no line feed, and the search result is then cut down to the text's
        // size, which also ends the loop below.
        const std::size_t line_end = std::min(text.find('\n', from), text.size());
        const std::string_view paragraph = std::string_view(text).substr(from, line_end - from);
        ++paragraph_number;
        for (const auto& span : orq::grammar::split_sentences(paragraph)) {
            // A reversed span would make the length below wrap around, and one that cuts through a
            // character would give broken UTF-8, so these are skipped without an entry.
            if (span.start > span.end || span.end > paragraph.size() || !base::utf8::is_char_boundary(paragraph, span.start) || !base::utf8::is_char_boundary(paragraph, span.end))
                continue;
            const std::string_view sentence = paragraph.substr(span.start, span.end - span.start);
            if (!has_arabic_letter(sentence))
                continue;
            const orq::grammar::RuleEvaluation check = orq::grammar::evaluate_rules(engine, sentence);
            // Pushed together with the entry, so both lists have the same length.
            durations.push_back(check.elapsed_us);
            // The rules saw the sentence untrimmed, which keeps their offsets in step with
            // span.start; only the displayed text is trimmed.
            entries.push_back(json::Value::object({
                {"paragraph", json::Value(paragraph_number)},
                {"span", json::Value::array({json::Value(span.start), json::Value(span.end)})},
                {"text", json::Value(std::string(base::trim_whitespace(sentence)))},
                {"flags", flags_to_json(check.findings, span.start)},
                {"unknown", json::Value(check.undecided)},
                {"evaluations", json::Value(check.evaluated)},
                {"ms", ms_value(micros_as_ms(check.elapsed_us))},
            }));
        }
        if (line_end >= text.size())
            break;
        from = line_end + 1;
    }
    Summary summary;
    // Read before the percentiles are worked out, so that their sorting is not counted as checking
    // time.
    summary.check_ms = whole_ms(check_start);
    summary.p50 = micros_as_ms(percentile_micros(durations, 50));
    summary.p95 = micros_as_ms(percentile_micros(durations, 95));
    const std::uint64_t flag_count = count_flags(entries);

    if (as_json) {
        // Moves the objects out of the list, so the flags must be counted before this point, and
        // the sentence count below is taken from the durations instead.
        json::Array sentences(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        const json::Value report = json::Value::object({
            {"sentences", json::Value(std::move(sentences))},
            {"summary", json::Value::object({
                            {"file", json::Value(file)},
                            {"engine", json::Value(orq::grammar::kGrammarTesterTag)},
                            {"pack", json::Value(engine.pack_name)},
                            {"dev_pack", json::Value(true)},
                            {"rules", json::Value(engine.rules.size())},
                            {"allowlist", json::Value(allowlist_text(engine))},
                            {"pack_open_ms", json::Value(static_cast<std::uint64_t>(engine.load_ms))},
                            {"document_open_ms", json::Value(document_open_ms)},
                            {"sentences", json::Value(durations.size())},
                            {"flags", json::Value(flag_count)},
                            {"check_ms", json::Value(summary.check_ms)},
                            {"sentence_ms_p50", ms_value(summary.p50)},
                            {"sentence_ms_p95", ms_value(summary.p95)},
                        })},
        });
        return write_json_line(report);
    }
    // The report is built whole and written once.
    std::string out;
    print_grammar_report(out, engine, entries, file, flag_count, summary);
    return write_stdout(out);
}

}
