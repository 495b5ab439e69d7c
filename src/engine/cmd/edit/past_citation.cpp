/*
 * Finds the citations of a story and moves the caret past the next one. story_citations gathers
 * fields spread between two markers and fields held in a single object, keeps those whose
 * instruction is_citation_field_code accepts and sorts them by start. The caret command takes the
 * first span ending after the selection, then carries on over neighbours parted only by
 * separators.
 */
#include "engine/cmd/edit/past_citation.h"

#include "base/utf8.h"
#include "doc/edit/story_walks.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <vector>

namespace calvera::engine {

namespace utf8 = base::utf8;

bool is_citation_field_code(std::string_view instruction)
{
    instruction = base::trim_whitespace(instruction);
    const auto space = instruction.find_first_of(" \t\r\n");
    // Without whitespace `space` is npos, and the whole instruction is the word.
    const std::string word = base::to_ascii_lower(instruction.substr(0, space));
    if (word == "citation" || word == "bibliography")
        return true;
    // 5 is the length of "addin"; with nothing after it there is no field word to test.
    if (word != "addin" || instruction.size() <= 5)
        return false;
    std::string rest(base::trim_whitespace(instruction.substr(5)));
    std::transform(rest.begin(), rest.end(), rest.begin(), base::ascii_upper);
    // The field words the reference managers write, as they write them.
    static constexpr std::array<std::string_view, 7> kManagers = {
        "ZOTERO_ITEM", "ZOTERO_BIBL", "CSL_CITATION", "CSL_BIBLIOGRAPHY", "EN.CITE", "EN.REFLIST", "MENDELEY"};
    // A prefix is enough because data follows the word: "addin en.cite abc" is cut to "EN.CITE
    // ABC" and matches. Longer words with the same beginning match too.
    return std::any_of(kManagers.begin(), kManagers.end(), [&](std::string_view m) { return rest.starts_with(m); });
}

namespace {

constexpr std::uint64_t kObjectCharBytes = 3;

// Empty text passes, so citations that touch count as a row. Whole characters are decoded so that
// spaces of several bytes, such as the no-break space, are recognised.
bool only_separators(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = utf8::decode(text, i);
        if (decoded.scalar != ',' && decoded.scalar != ';' && !base::is_unicode_whitespace(decoded.scalar))
            return false;
        i += decoded.length;
    }
    return true;
}

}

std::vector<CitationSpan> story_citations(const doc::Document& document, doc::StoryRef story)
{
    std::vector<CitationSpan> citations;
    for (const auto& field : doc::story_fields(document, story)) {
        // The field's end is the position of its end marker, so the span is stretched over that
        // character.
        if (is_citation_field_code(field.instr))
            citations.push_back({field.start, doc::Pos{field.end.story, field.end.path, field.end.off + kObjectCharBytes}});
    }
    for (const auto& path : doc::story_paragraph_paths(document, story)) {
        const auto* paragraph = doc::paragraph_at(document, story, path);
        // Without inline objects there can be no field object, so the text needn't be searched.
        if (!paragraph || paragraph->objects().empty())
            continue;
        const std::string_view text = paragraph->text();
        for (auto at = text.find("\xEF\xBF\xBC"); at != std::string_view::npos; at = text.find("\xEF\xBF\xBC", at + 1)) {
            // Other objects, such as pictures, use the same character, so the object's type has to
            // be checked.
            const auto* object = doc::object_at(*paragraph, at);
            const auto* field = object ? std::get_if<doc::InlineObject::Field>(&object->value) : nullptr;
            if (field && is_citation_field_code(field->instr))
                citations.push_back({doc::Pos{story, path, at}, doc::Pos{story, path, at + kObjectCharBytes}});
        }
    }
    // The two passes each append in their own order, and the search for the next citation relies
    // on a single order by start.
    std::stable_sort(citations.begin(), citations.end(),
                     [](const CitationSpan& a, const CitationSpan& b) { return pos_before(a.start, b.start); });
    return citations;
}

namespace {

[[nodiscard]] Result<json::Value> caret_past_citation(Session& session, const json::Value&)
{
    const doc::Pos caret = selection_range(session.selection).second;
    const doc::Document& document = session.document;
    const std::vector<CitationSpan> citations = story_citations(document, caret.story);
    // The end must lie strictly after the caret: a caret inside a citation moves to that
    // citation's end, and one already at the end goes on to the next.
    auto next = std::find_if(citations.begin(), citations.end(), [&](const CitationSpan& c) { return pos_before(caret, c.end); });
    if (next == citations.end())
        return tl::make_unexpected(CommandError::failed("there's no citation after the caret"));
    doc::Pos target = next->end;
    // Citations in a row ("[1], [2]; [3]") are passed in one step.
    for (auto following = next + 1; following != citations.end(); ++following) {
        // A citation that starts before the target, as a nested one does, ends the run. The check
        // also keeps the unsigned subtraction below from wrapping.
        if (following->start.path != target.path || !(following->start.story == target.story) ||
            following->start.off < target.off)
            break;
        const auto* paragraph = doc::paragraph_at(document, target.story, target.path);
        if (!paragraph ||
            !only_separators(paragraph->text().substr(target.off, following->start.off - target.off)))
            break;
        // Separators are crossed only when another citation follows them: in "[1], [2]; and" the
        // caret stops right after "[2]".
        target = following->end;
    }
    session.selection = selection_caret(doc::clamp_pos(document, target));
    session.caret.goal.set = false;
    return selection_to_json(session);
}

constexpr std::array kPastCitationCommands = {
    CommandSpec{"caret.pastCitation", "Move Past Citation", "Zotero › Citations", "", "{}", always_available,
                caret_past_citation, false, kCaretMoveTraits, kNoParams},
};

}

std::span<const CommandSpec> past_citation_commands() { return kPastCitationCommands; }

}
