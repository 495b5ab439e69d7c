/*
 * Recognises citation fields by the prefix of their instruction, lists them in reading order, and
 * keeps the manager's document data in numbered custom properties. Collecting walks the body once
 * for its fields and once for its note marks, then merges the two, so that a note's fields appear
 * where its mark stands. The data is cut into chunks on writing and joined on reading, with the
 * field type's name swapped between its stored and shown forms. Both sides depend on the same
 * numbering from 1 without gaps.
 */
#include "zotero/fields.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/edit/story_walks.h"
#include "doc/story.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace calvera::zotero {

namespace {

constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";

// Works from left to right and does not search the text it has put in. The searched text must not
// be empty, or the search would find the same spot forever.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, at)) {
        out.append(text.substr(at, found - at));
        out.append(to);
        at = found + from.size();
    }
    out.append(text.substr(at));
    return out;
}

// The body sorts before the parts, and parts sort by id; two body references are equal, so neither
// is less.
bool story_less(doc::StoryRef a, doc::StoryRef b)
{
    if (a.is_body() != b.is_body())
        return a.is_body();
    return a.is_part() && a.id < b.id;
}

bool pos_less(const doc::Pos& a, const doc::Pos& b)
{
    if (!(a.story == b.story))
        return story_less(a.story, b.story);
    if (a.path != b.path)
        return doc::path_less(a.path, b.path);
    return a.off < b.off;
}

// The story's citation fields by start, with the note index given.
void append_story_fields(const doc::Document& document, doc::StoryRef story, std::uint32_t note_index,
                         std::vector<CitationField>& out)
{
    for (doc::FieldSpan& span : doc::story_fields(document, story)) {
        // Fields whose instruction lacks the citation prefix belong to something else and are
        // passed over.
        auto code = citation_field_code(span.instr);
        if (!code)
            continue;
        out.push_back(CitationField{std::move(span.start), std::move(span.end), std::move(*code), note_index});
    }
}

struct NoteMark {
    doc::Pos pos;
    std::uint32_t id = 0;
    std::uint32_t number = 0;
};

}

std::string citation_field_instruction(std::string_view code)
{
    return std::string(kFieldPrefix) + std::string(base::trim_whitespace(code));
}

// The prefix matches in either ASCII case, and the code comes back trimmed, just as
// citation_field_instruction trims it on the way in.
std::optional<std::string> citation_field_code(std::string_view instruction)
{
    if (instruction.size() < kFieldPrefix.size() ||
        !base::equals_ignore_ascii_case(instruction.substr(0, kFieldPrefix.size()), kFieldPrefix))
        return std::nullopt;
    return std::string(base::trim_whitespace(instruction.substr(kFieldPrefix.size())));
}

// Joins the chunks from number 1 up to the first one missing: with 1, 2 and 4 present, 4 is not
// read.
std::string doc_data_read(const doc::Document& document)
{
    std::string data;
    for (std::size_t n = 1; n <= kMaxPrefChunks; ++n) {
        const std::string name = std::string(kPrefPrefix) + std::to_string(n);
        const auto& props = *document.customProps;
        const auto found = std::find_if(props.begin(), props.end(), [&](const doc::CustomProp& prop) {
            return base::equals_ignore_ascii_case(prop.name, name);
        });
        if (found == props.end())
            break;
        data += found->value;
    }
    // Done on the joined text, because a chunk border may fall in the middle of the name being
    // replaced.
    return replace_all(data, kStoredFieldType, kShownFieldType);
}

// Accepts the prefix, one optional plus sign and then digits to the end, within 64 bits. After the
// prefix, "007" and "+3" pass, while "12a", "++1" and an overflowing number do not.
bool is_citation_pref_name(std::string_view name)
{
    if (name.size() <= kPrefPrefix.size() ||
        !base::equals_ignore_ascii_case(name.substr(0, kPrefPrefix.size()), kPrefPrefix))
        return false;
    std::string_view rest = name.substr(kPrefPrefix.size());
    // Removed by hand because std::from_chars does not accept a leading plus.
    if (rest.starts_with('+'))
        rest.remove_prefix(1);
    if (rest.empty() || rest.front() < '0' || rest.front() > '9')
        return false;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    return error == std::errc() && end == rest.data() + rest.size();
}

void doc_data_write(doc::Document& document, std::string_view data)
{
    const std::string stored = replace_all(data, kShownFieldType, kStoredFieldType);
    const bool has_chunks = std::any_of(document.customProps->begin(), document.customProps->end(),
                                        [](const doc::CustomProp& prop) { return is_citation_pref_name(prop.name); });
    // Old chunks go first. Otherwise data shrinking from three chunks to one would leave 2 and 3
    // behind, and doc_data_read would join them to the new text.
    if (has_chunks) {
        auto& props = document.customProps.make_mut();
        props.erase(std::remove_if(props.begin(), props.end(),
                                   [](const doc::CustomProp& prop) { return is_citation_pref_name(prop.name); }),
                    props.end());
    }
    std::string_view rest = stored;
    for (std::size_t k = 1; !rest.empty() && k <= kMaxPrefChunks; ++k) {
        // Cut by characters and not bytes, so a multi-byte character is not split between two
        // properties. Empty data writes no chunk at all.
        const std::string_view chunk = base::utf8::take_chars(rest, kPrefChunkChars);
        doc::set_custom_prop(document, std::string(kPrefPrefix) + std::to_string(k), chunk);
        rest.remove_prefix(chunk.size());
    }
}

// Offsets count bytes and the object character takes three, so a marker at 10 gives 13.
doc::Pos after_marker(doc::Pos pos)
{
    pos.off += kObjectChar.size();
    return pos;
}

std::vector<CitationField> collect_citation_fields(const doc::Document& document)
{
    std::vector<CitationField> body;
    append_story_fields(document, doc::StoryRef::body(), 0, body);

    std::vector<NoteMark> marks;
    std::uint32_t footnotes = 0;
    std::uint32_t endnotes = 0;
    for (const doc::BlockPath& path : doc::story_paragraph_paths(document, doc::StoryRef::body())) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, doc::StoryRef::body(), path);
        if (!paragraph || paragraph->objects().empty())
            continue;
        const std::string_view text = paragraph->text();
        std::size_t k = 0;
        for (std::size_t at = text.find(kObjectChar); at != std::string_view::npos && k < paragraph->objects().size();
             at = text.find(kObjectChar, at + kObjectChar.size()), ++k) {
            const auto* ref = std::get_if<doc::InlineObject::NoteRef>(&paragraph->objects()[k].value);
            if (!ref)
                continue;
            // Footnotes and endnotes count separately, and a mark with custom text does not
            // advance its counter. Automatic, custom, automatic gives 1, 1, 2; a custom mark that
            // comes first is raised to 1, because 0 stands for the running text.
            std::uint32_t& counter = ref->kind == doc::NoteKind::Footnote ? footnotes : endnotes;
            if (ref->custom.empty() && counter < std::numeric_limits<std::uint32_t>::max())
                ++counter;
            marks.push_back(NoteMark{doc::Pos{doc::StoryRef::body(), path, at}, ref->id, std::max<std::uint32_t>(counter, 1)});
        }
    }

    std::vector<CitationField> out;
    out.reserve(body.size());
    std::size_t m = 0;
    // Merges two lists that are both in body order. With marks at 5 and 30 and a body field at 20
    // in one paragraph, the first note's fields come out, then the body field, then the second
    // note's.
    for (CitationField& field : body) {
        while (m < marks.size() && pos_less(marks[m].pos, field.start)) {
            append_story_fields(document, doc::StoryRef::part(marks[m].id), marks[m].number, out);
            ++m;
        }
        out.push_back(std::move(field));
    }
    // Notes marked after the last body field, or in a body with no citation fields, are still
    // waiting here.
    for (; m < marks.size(); ++m)
        append_story_fields(document, doc::StoryRef::part(marks[m].id), marks[m].number, out);
    return out;
}

}
