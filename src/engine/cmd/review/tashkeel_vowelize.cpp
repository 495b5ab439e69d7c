// "Vowelize Selection": vowel marks added to the words of the selection whose bare spelling reads
// more than one way, from the lexicon's preferred reading, or every vowel mark of the selection
// taken out. The automatic tashkeel's minimal mode is this same pass.

#include "base/debug_quoted.h"
#include "base/utf8.h"
#include "doc/story.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/cmd/review/tashkeel_words.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "engines/cv-grammar/lexicon/slot.h"
#include "proof/arabic/tashkeel_text.h"

#include <algorithm>
#include <array>

namespace calvera::engine {

namespace {

namespace utf8 = base::utf8;

// Fathatan to sukun and the superscript alef: what "remove" takes out.
bool removable_mark(char32_t c) { return (c >= 0x064B && c <= 0x0652) || c == 0x0670; }
// Any mark at all makes a word one the writer has already vowelled.
bool any_mark(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

// Moves on by at least one byte even when the decoder reports a length of 0, as the loop would
// otherwise never end.
bool holds_mark(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto d = utf8::decode(text, at);
        if (any_mark(d.scalar))
            return true;
        at += d.length == 0 ? 1 : d.length;
    }
    return false;
}

std::string counted(std::size_t n, std::string_view one) { return std::to_string(n) + " " + std::string(one) + (n == 1 ? "" : "s"); }

}

Result<json::Value> vowelize_selection(Session& session, const json::Value& params)
{
    // Stays minimal when the mode is missing or not a string; any other string than the two known
    // ones is refused.
    std::string mode = "minimal";
    if (const json::Value* given = params.get("mode"); given && given->is_string()) {
        mode = std::string(given->str());
        if (mode != "minimal" && mode != "remove")
            return tl::make_unexpected(CommandError::bad_params("`mode` must be \"minimal\" or \"remove\", not " + base::debug_quoted(mode)));
    }
    const bool minimal = mode == "minimal";
    if (session.selection.collapsed())
        return tl::make_unexpected(CommandError::bad_params("select the text to vowelize first"));
    const auto [start, end] = selection_range(session.selection);
    if (start.story != end.story)
        return tl::make_unexpected(CommandError::bad_params("the selection spans more than one part of the document"));
    // Taking marks out needs no lexicon, so "remove" works without the language data and skips the
    // wait for it.
    if (minimal) {
        install_lexicon_slot_hooks();
        cvgrammar::ensure_lexicon_pack_loading();
        cvgrammar::wait_for_lexicon_pack(true);
        const LexiconPackState state = current_lexicon_pack_state();
        if (state == LexiconPackState::NotInstalled || state == LexiconPackState::Unavailable)
            return tl::make_unexpected(CommandError::failed("the Arabic language data is not installed, so no ambiguous words can be found"));
    }

    const std::vector<doc::BlockPath> paths = doc::story_paragraph_paths(session.document, start.story);
    const auto first = std::find(paths.begin(), paths.end(), start.path);
    const auto last = std::find(paths.begin(), paths.end(), end.path);
    std::vector<TashkeelEdit> edits;
    std::vector<std::pair<std::string, std::string>> changed_words;  // (word, form), for the provenance
    // Both ends must be found among the story's paragraphs, in order. If not, no edits are
    // gathered and the command reports that there is nothing to change.
    if (first != paths.end() && last != paths.end() && first <= last) {
        // `last` points at the final selected paragraph, not past it, so the loop includes it.
        for (auto path = first; path <= last; ++path) {
            const doc::Paragraph* paragraph = doc::paragraph_at(session.document, start.story, *path);
            if (!paragraph)
                continue;
            const std::string& text = paragraph->text();
            // The selection's offsets apply to the first and last paragraphs and are held to the
            // text's length; paragraphs between them are taken whole.
            const std::size_t lo = path == first ? std::min<std::size_t>(start.off, text.size()) : 0;
            const std::size_t hi = path == last ? std::min<std::size_t>(end.off, text.size()) : text.size();
            const auto edit = [&](std::size_t from, std::size_t to, std::string replacement) {
                edits.push_back(TashkeelEdit{doc::Pos{start.story, *path, from}, doc::Pos{start.story, *path, to}, std::move(replacement)});
            };
            if (!minimal) {
                // Holds where the current run of marks began, so neighbouring marks become a
                // single edit. For a letter at 0..2, marks at 2..4 and 4..6 and a letter at 6, the
                // edit is 2..6, made when the second letter is met.
                std::optional<std::size_t> run;
                for (std::size_t at = lo; at < hi;) {
                    const auto d = utf8::decode(text, at);
                    const std::size_t n = d.length == 0 ? 1 : d.length;
                    if (removable_mark(d.scalar)) {
                        run = run.value_or(at);
                    } else if (run) {
                        edit(*run, at, "");
                        run.reset();
                    }
                    at += n;
                }
                // A run that reaches the end of the range meets no letter to close it, so it is
                // closed here.
                if (run)
                    edit(*run, hi, "");
                continue;
            }
            std::vector<ArabicWord> words;
            {
                const ArabicWordsWait wait;
                words = collect_arabic_words(session, start.story, *path);
            }
            // Spans found over the whole paragraph; a word that touches one of them is left as
            // written.
            const std::vector<proof::TextRange> kept = proof::tashkeel_word_spans(text);
            for (const ArabicWord& word : words) {
                // A word partly outside the selection is left alone. The check for suggestions
                // must stay ahead of front(), which needs a non-empty list.
                if (word.word_class != ArabicWordClass::Ambiguous || word.start < lo || word.end > hi || word.suggestions.empty())
                    continue;
                const std::string_view written = std::string_view(text).substr(word.start, word.end - word.start);
                const std::string& form = word.suggestions.front();
                // Leaves words the writer has already marked, forms that would change nothing, and
                // forms that don't pass as the same letters.
                if (holds_mark(written) || form == written || !proof::compare_letter_skeletons(written, form))
                    continue;
                if (std::any_of(kept.begin(), kept.end(), [&](const proof::TextRange& k) { return k.start < word.end && word.start < k.end; }))
                    continue;
                edit(word.start, word.end, form);
                changed_words.emplace_back(std::string(written), form);
            }
        }
    }

    // Stops at the first changed word the lexicon has an entry for. If that entry has no
    // provenance text, the result stays null and later words aren't tried.
    json::Value provenance = nullptr;
    for (const auto& [word, form] : changed_words) {
        if (const auto entry = lookup_lexicon_word(word, form)) {
            if (const auto text = lexicon_provenance(entry->identity))
                provenance = *text;
            break;
        }
    }
    // The selection's start lies at or before every edit, so it stays a valid caret position once
    // they are made.
    if (auto applied = apply_tashkeel_edits(session, start.story, edits, start); !applied)
        return tl::make_unexpected(applied.error());
    const std::size_t n = edits.size();
    if (n == 0)
        session.status_message = "Nothing to change in the selection.";
    else if (minimal)
        session.status_message = "Added a vowel mark to " + counted(n, "ambiguous word") + ". Check each one.";
    else
        session.status_message = "Removed vowel marks in " + counted(n, "place") + ".";
    // In minimal mode each edit is one word, so the count serves for both members. In remove mode
    // an edit is a run of marks, several of which may fall in one word, so no word count is given.
    json::Value result = json::Value::object({{"mode", mode}, {"changed", n}, {"provenance", provenance}});
    if (minimal)
        result.set("changedWords", n);
    return result;
}

namespace {

// These choices must agree with the modes that vowelize_selection checks for and with the usage
// text in the command's entry.
constexpr std::array<std::string_view, 2> kVowelizeModes = {"minimal", "remove"};
constexpr ParamSpec kVowelizeParams[] = {
    {.name = "mode", .type = ParamType::Enum, .fallback = "\"minimal\"", .choices = kVowelizeModes,
     .description = "add the fewest marks, or take them out"}};

constexpr std::array kVowelizeCommands = {
    CommandSpec{"review.vowelize", "Vowelize Selection", "Review \u203a Proofing", "",
                R"({"mode"?: "minimal" | "remove" (default minimal)})", always_available, vowelize_selection, true, {},
                declare_params(kVowelizeParams)},
};

}

// The span points into a constant array that lasts as long as the program, so callers may keep it.
std::span<const CommandSpec> vowelize_commands() { return kVowelizeCommands; }

}
