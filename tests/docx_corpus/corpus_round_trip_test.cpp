// Saving a real document and opening the result again must keep it: the body's plain text after
// the round trip equals the text read from the original, and so does every field of every block of
// the body and of the other stories, for every corpus file and fixture that opens.

#include "fixture_files.h"

#include "jsonform/paragraph_json.h"
#include "jsonform/props_json.h"
#include "doc/story.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {
namespace {

std::string body_text(const doc::Document& doc)
{
    return doc::story_plain_text(doc, doc::StoryRef{}, doc::PlainTextMode::Visible);
}

// Where the texts part, as "line N: '...before...' became '...after...'" with a little context on
// each side, so a failure names the place without printing a whole document.
std::string first_difference(std::string_view before, std::string_view after)
{
    std::size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
        ++at;
    auto is_continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::size_t line_start = before.rfind('\n', at == 0 ? 0 : at - 1);
    line_start = line_start == std::string_view::npos || at == 0 ? 0 : line_start + 1;
    std::size_t from = at > line_start + 30 ? at - 30 : line_start;
    while (from > line_start && is_continuation(before[from]))
        --from;
    // Up to 60 bytes from `from`, cut at a line end and never inside a character.
    auto excerpt = [&](std::string_view text) {
        std::string_view rest = from < text.size() ? text.substr(from) : std::string_view{};
        rest = rest.substr(0, std::min(rest.find('\n'), rest.size()));
        std::size_t len = std::min<std::size_t>(rest.size(), 60);
        while (len < rest.size() && len > 0 && is_continuation(rest[len]))
            --len;
        return std::string(rest.substr(0, len));
    };
    std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + at, '\n'));
    return "line " + std::to_string(line) + ": '" + excerpt(before) + "' became '" + excerpt(after) + "'";
}

TEST(DocxCorpus, RoundTripKeepsBodyText)
{
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout (" << CALVERA_CORPUS_DIR
                     << "); round trips of real-world documents are not checked";
    for (const auto& path : corpus::corpus_docx_files(*dir)) {
        std::string name = path.filename().string();
        auto bytes = corpus::read_file(path);
        if (!bytes)
            continue;  // reported by the opening test
        auto original = read_docx(*bytes);
        if (!original)
            continue;  // refused on reading: the opening test decides whether that is allowed
        auto written = write_docx(*original);
        if (!written) {
            ADD_FAILURE() << name << ": writing failed: " << written.error().message();
            continue;
        }
        auto reread = read_docx(*written);
        if (!reread) {
            ADD_FAILURE() << name << ": the written package does not open: " << reread.error().message();
            continue;
        }
        std::string before = body_text(*original);
        std::string after = body_text(*reread);
        if (before != after)
            ADD_FAILURE() << name << ": body text changed, " << first_difference(before, after);
    }
}

// Files whose model changes over a round trip although nothing is lost, each with the reason and
// the members the change touches: those are left out of every record of the file on both sides,
// and everything else is still compared.
struct KnownChange {
    std::string_view file;
    std::string_view what;
    std::vector<std::string_view> masked;
};
const KnownChange kKnownChanges[] = {
    // A bookmark that stands before the paragraph of a block-level content control puts a marker
    // before the control's start, and such a control is written inline around the paragraph's runs.
    {"oxpt__CU009-Chart-Embedded-Xlsx-01.docx", "block-level control after a bookmark becomes inline",
     {"runs", "block"}},
    // The table look of a row's property exceptions is not written (Word takes the look from the
    // table), so it reads back as the default.
    {"tika__014760.docx", "look of row exceptions", {"look"}},
    // The source's revision list holds equal revisions (same kind, author and date) more than once;
    // written, they are one, and neighbouring runs that named different copies become one run.
    {"oxpt__RA001-Tracked-Revisions-01.docx", "equal revisions merged", {"runs"}},
    // A note's own reference mark in a run with neither a character style nor a vertical alignment
    // is written superscript, as note marks are shown, and reads back as a run of its own.
    {"mammoth__endnotes.docx", "plain note mark written superscript", {"runs"}},
    // Besides, a footnote whose custom mark is typed text has no reference mark of its own; the
    // writer gives each note one, so its story reads back with a note mark before the text.
    {"poi__stress011.docx", "plain note mark written superscript; custom-mark note gains a mark",
     {"runs", "text", "objects"}},
    // A picture part whose extension names no picture type is saved under a name that gives its
    // type, and read back under that name.
    {"oxpt__DB007-Notes.docx", "picture renamed after its type", {"media"}},
    // An embedded object's markup names its relationships by the ids of the part it stands in;
    // a save relates it again and the markup carries the new ids.
    {"aspose__Office_math.docx", "relationship ids of embedded objects numbered afresh", {"ole"}},
};

const KnownChange* known_change(std::string_view file)
{
    for (const KnownChange& change : kKnownChanges) {
        if (change.file == file)
            return &change;
    }
    return nullptr;
}

// The pretty JSON without the named members, at whatever depth: a member whose value opens an
// object or a list goes with every line up to the one that closes it at the member's indent.
// Commas are dropped, since the member before a masked one may lose its own.
std::string without_members(const std::string& json, const std::vector<std::string_view>& keys)
{
    std::string out;
    std::size_t skip_indent = std::string::npos;
    std::size_t start = 0;
    while (start < json.size()) {
        std::size_t end = json.find('\n', start);
        if (end == std::string::npos)
            end = json.size();
        const std::string_view line = std::string_view(json).substr(start, end - start);
        start = end + 1;
        const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
        if (skip_indent != std::string::npos) {
            if (indent == skip_indent && (line.substr(indent).starts_with("}") || line.substr(indent).starts_with("]")))
                skip_indent = std::string::npos;
            continue;
        }
        const std::string_view member = line.substr(indent);
        const bool masked = std::any_of(keys.begin(), keys.end(), [&](std::string_view key) {
            return member.size() > key.size() + 3 && member[0] == '"' && member.substr(1, key.size()) == key
                && member.substr(1 + key.size(), 3) == "\": ";
        });
        if (masked) {
            if (member.ends_with("{") || member.ends_with("["))
                skip_indent = indent;
            continue;
        }
        out += line.ends_with(",") ? line.substr(0, line.size() - 1) : line;
        out += '\n';
    }
    return out;
}

// Kept markup whose element lost children of unknown namespaces reads back in the short form.
std::string short_empty_elements(std::string text)
{
    for (std::size_t close = text.find("></"); close != std::string::npos; close = text.find("></", close + 1)) {
        const std::size_t open = text.rfind('<', close);
        const std::size_t name_end = text.find_first_of(" >/", open + 1);
        if (open == std::string::npos || text[open + 1] == '/' || name_end == std::string::npos)
            continue;
        const std::string name = text.substr(open + 1, name_end - open - 1);
        const std::string end_tag = "</" + name + ">";
        if (text.compare(close + 1, end_tag.size(), end_tag) != 0)
            continue;
        text.replace(close, 1 + end_tag.size(), "/>");
    }
    return text;
}

// A revision as its fields, for the marks that refer to one by its index in the document's list.
std::string revision_text(const doc::Document& doc, std::uint32_t index)
{
    if (index >= doc.revisions->size())
        return "no revision";
    const doc::Revision& rev = (*doc.revisions)[index];
    return "revision " + std::to_string(static_cast<int>(rev.kind)) + " by " + rev.author + " at " + rev.date +
           (rev.move_name ? " moving " + rev.move_name.str() : std::string());
}

// The pretty JSON of a record made comparable across a round trip: header and footer references
// name their story by its text, and revision marks their revision by its fields, rather than by
// ids and indexes handed out in reading order; a negative zero is a zero, and kept markup uses the
// short form of empty elements.
std::string comparable(const doc::Document& doc, std::string json)
{
    std::string out;
    bool in_references = false;
    std::size_t start = 0;
    while (start < json.size()) {
        std::size_t end = json.find('\n', start);
        if (end == std::string::npos)
            end = json.size();
        std::string line = json.substr(start, end - start);
        start = end + 1;
        if (line.ends_with("\"headers\": {") || line.ends_with("\"footers\": {")) {
            in_references = true;
        } else if (in_references && line.find('}') != std::string::npos) {
            in_references = false;
        } else if (in_references) {
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos && std::isdigit(static_cast<unsigned char>(line[colon + 2]))) {
                std::string digits = line.substr(colon + 2);
                const bool comma = digits.ends_with(",");
                if (comma)
                    digits.pop_back();
                const auto id = static_cast<std::uint32_t>(std::stoul(digits));
                line = line.substr(0, colon + 2) + "story \"" +
                       doc::story_plain_text(doc, doc::StoryRef::part(id), doc::PlainTextMode::Visible) + "\"" +
                       (comma ? "," : "");
            }
        }
        for (std::string_view key : {"\"ins\": ", "\"del\": ", "\"rev\": "}) {
            const std::size_t at = line.find(key);
            if (at == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[at + key.size()])))
                continue;
            std::size_t digits_end = at + key.size();
            while (digits_end < line.size() && std::isdigit(static_cast<unsigned char>(line[digits_end])))
                ++digits_end;
            const auto index = static_cast<std::uint32_t>(std::stoul(line.substr(at + key.size())));
            line.replace(at + key.size(), digits_end - at - key.size(), "\"" + revision_text(doc, index) + "\"");
        }
        for (std::size_t at = line.find("-0.0"); at != std::string::npos; at = line.find("-0.0", at + 1)) {
            const std::size_t after = at + 4;
            if (after == line.size() || line[after] == ',')
                line.erase(at, 1);
        }
        out += line;
        out += '\n';
    }
    return short_empty_elements(std::move(out));
}

void describe_blocks(const doc::Document& doc, const doc::BlockList& blocks, std::vector<std::string>& out)
{
    for (const auto& block : blocks) {
        if (const doc::Paragraph* p = block->paragraph()) {
            out.push_back(comparable(doc, jsonform::write_paragraph_pretty(*p)));
        } else if (const doc::Table* t = block->table()) {
            out.push_back(comparable(doc, "table " + jsonform::write_table_props_pretty(t->props)));
            for (const auto& row : t->rows) {
                out.push_back(comparable(doc, "row " + jsonform::write_row_props_pretty(row.props)));
                for (const auto& cell : row.cells) {
                    out.push_back(comparable(doc, "cell " + jsonform::write_cell_props_pretty(cell.props)));
                    describe_blocks(doc, cell.blocks, out);
                }
            }
        }
    }
}

std::vector<std::string> describe(const doc::Document& doc)
{
    std::vector<std::string> out;
    describe_blocks(doc, doc.body, out);
    out.push_back(comparable(doc, "last section " + jsonform::write_section_props_pretty(doc.lastSection)));
    // The other stories, each as one record; their ids follow the reading order, so they are
    // compared as a sorted list.
    std::vector<std::string> stories;
    for (const auto& [id, part] : *doc.parts) {
        std::vector<std::string> records;
        describe_blocks(doc, part.blocks, records);
        std::string story = "story " + std::to_string(static_cast<int>(part.kind)) + "\n";
        for (const std::string& record : records)
            story += record;
        stories.push_back(std::move(story));
    }
    std::sort(stories.begin(), stories.end());
    out.insert(out.end(), stories.begin(), stories.end());
    return out;
}

TEST(DocxCorpus, RoundTripKeepsEveryFieldOfEveryStory)
{
    // The fixtures, which must all open, then the corpus files.
    std::vector<std::filesystem::path> files;
    for (std::string_view name : {"lo_latin_lists_table.docx", "lo_arabic_rtl.docx", "lo_mixed.docx", "sample.docx"})
        files.push_back(corpus::fixture_path(name));
    const std::size_t fixtures = files.size();
    std::vector<corpus::ManifestEntry> manifest;
    if (auto dir = corpus::corpus_docx_dir()) {
        manifest = corpus::read_manifest(dir->parent_path());
        for (const auto& path : corpus::corpus_docx_files(*dir))
            files.push_back(path);
    }
    std::size_t compared = 0;
    for (std::size_t file = 0; file < files.size(); ++file) {
        const std::filesystem::path& path = files[file];
        const std::string name = path.filename().string();
        auto bytes = corpus::read_file(path);
        if (!bytes) {
            ADD_FAILURE() << name << ": cannot be read from disk";
            continue;
        }
        auto original = read_docx(*bytes);
        if (!original) {
            // Only the corpus files the manifest marks as encrypted or damaged may be refused.
            if (file < fixtures || !corpus::may_be_refused(manifest, "docx/" + name))
                ADD_FAILURE() << name << ": reading failed: " << original.error().message();
            continue;
        }
        auto written = write_docx(*original);
        if (!written) {
            ADD_FAILURE() << name << ": writing failed: " << written.error().message();
            continue;
        }
        auto reread = read_docx(*written);
        if (!reread) {
            ADD_FAILURE() << name << ": the written package does not open: " << reread.error().message();
            continue;
        }
        std::vector<std::string> before = describe(*original);
        std::vector<std::string> after = describe(*reread);
        if (const KnownChange* change = known_change(name)) {
            for (auto* records : {&before, &after}) {
                for (std::string& record : *records)
                    record = without_members(record, change->masked);
            }
        }
        if (before.size() != after.size()) {
            ADD_FAILURE() << name << ": " << before.size() << " records became " << after.size();
            continue;
        }
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] != after[i]) {
                ADD_FAILURE() << name << ": record " << i << " changed, " << first_difference(before[i], after[i]);
                break;
            }
        }
        ++compared;
    }
    EXPECT_GT(compared, 0U) << "no document was compared";
}

}
}
