// Finish & Merge, which makes one copy of the document per active record with every merge field
// replaced by its text, and the error check that names the fields the list lacks.

#include "engine/cmd/mailings/mailings.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "engine/cmd/mailings/merge_fields.h"
#include "engine/cmd/routines.h"
#include "engine/file_access.h"
#include "engine/io/open_save.h"
#include "engine/params.h"
#include "engine/session.h"

#include <cmath>
#include <limits>
#include <map>

namespace calvera::engine {

namespace {

// Turns the main document into one merged document, and checks its field names against the list.
// finish works out a range of records and hands it to merge_document, which copies the body for
// one record after another, has the fields replaced in place and joins the copies with page breaks
// or sections. A record cursor runs through this, because a field may move on to the next record
// or drop the copy. Merging reads the session without changing it; finish then either writes the
// result to a file or puts it in the session. check_errors shares nothing with that path but the
// field parsing and the list.
constexpr std::size_t kMaxMergedBlocks = 200'000;
constexpr std::size_t kMaxMergeDepth = 32;
constexpr std::size_t kMaxCheckDepth = 16;
// The largest id doubles as the sign that no id is left, so it is never given to a copied part.
constexpr std::uint32_t kNoPartId = std::numeric_limits<std::uint32_t>::max();
constexpr std::string_view kFormFeed = "\f";

// Zero-based and half-open: start is the first record taken, end the one after the last.
struct Range {
    std::size_t start = 0;
    std::size_t end = 0;
};

// A finite, non-negative number truncated toward zero; `normal_only` also refuses the numbers
// below the smallest normal double (0 aside).
std::optional<double> usable_number(const json::Value& params, std::string_view key, bool normal_only)
{
    const json::Value* value = param_member(params, key);
    if (!value || !value->is_number())
        return std::nullopt;
    const double number = *value->as_f64();
    if (!std::isfinite(number) || number < 0)
        return std::nullopt;
    if (normal_only && number != 0 && number < std::numeric_limits<double>::min())
        return std::nullopt;
    return std::trunc(number);
}

// The parameters count from 1 and include both ends: with ten records, from 3 and to 5 give start
// 2 and end 5, the records at 2, 3 and 4. Values that can't be used leave the whole list, while a
// `to` of 0 gives an empty range.
Range record_range(const json::Value& params, std::size_t records)
{
    Range range{0, records};
    if (const auto from = usable_number(params, "from", true); from && *from >= 1)
        range.start = *from >= static_cast<double>(records) ? records : static_cast<std::size_t>(*from) - 1;
    if (const auto to = usable_number(params, "to", false))
        range.end = *to >= static_cast<double>(records) ? records : static_cast<std::size_t>(*to);
    return range;
}

// Replaces the merge fields of the blocks by their texts for the record at the cursor; false when
// a SKIPIF drops the record.
bool merge_blocks_for_record(const Session& session, doc::BlockList& blocks, std::size_t& cursor, std::size_t end,
                             std::size_t depth)
{
    // Tables nested deeper than this keep their fields; the record still counts as merged.
    if (depth > kMaxMergeDepth)
        return true;
    // An index past the whole list, used once the cursor has reached the end of the range, so that
    // fields after the last record don't read one outside the range.
    const std::size_t past = session.mail_merge.records.size();
    for (auto& shared : blocks) {
        const doc::Block& block = *shared;
        if (const doc::Table* table = block.table()) {
            bool any = false;
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells)
                    any = any || contains_merge_fields(cell.blocks, depth + 1);
            // The blocks are shared with the source document. A table without fields is left
            // shared, and only one that needs changes goes through make_block_mut.
            if (!any)
                continue;
            for (auto& row : doc::make_block_mut(shared).table()->rows)
                for (auto& cell : row.cells)
                    if (!merge_blocks_for_record(session, cell.blocks, cursor, end, depth + 1))
                        return false;
            continue;
        }
        const doc::Paragraph* paragraph = block.paragraph();
        if (!paragraph || paragraph->objects().empty())
            continue;
        std::vector<std::pair<std::uint64_t, std::string>> replacements;
        const std::string& text = paragraph->text();
        const auto& objects = paragraph->objects();
        std::size_t index = 0;
        // Each inline object stands in the text as U+FFFC, three bytes in UTF-8, and the nth such
        // character belongs to the nth object. The index must therefore move on for objects that
        // aren't fields too.
        for (std::size_t at = text.find("\uFFFC"); at != std::string::npos && index < objects.size();
             at = text.find("\uFFFC", at + 3), ++index) {
            const auto* field = std::get_if<doc::InlineObject::Field>(&objects[index].value);
            if (!field)
                continue;
            MergeFieldResult result = evaluate_merge_field(session, field->instr, cursor < end ? cursor : past);
            switch (result.kind) {
                case MergeFieldResult::Kind::None: break;
                // Leaves the copy half merged, which is fine for a body because merge_document
                // throws that copy away.
                case MergeFieldResult::Kind::Skip: return false;
                case MergeFieldResult::Kind::Next:
                    // The field itself vanishes, and the fields after it, in this paragraph and in
                    // later blocks, read the next record.
                    cursor = std::min(end, cursor + 1);
                    replacements.emplace_back(at, std::string());
                    break;
                case MergeFieldResult::Kind::Text: replacements.emplace_back(at, std::move(result.text)); break;
            }
        }
        if (replacements.empty())
            continue;
        doc::Paragraph& target = *doc::make_block_mut(shared).paragraph();
        // From the back, because the positions are byte offsets into the unchanged text. With
        // fields at 5 and 9, putting "Maria" in the first place would move the second to 11.
        for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
            // Read before the deletion, while the field is still there, so that its text takes
            // over the field's formatting.
            const doc::CharProps props = run_props_holding(target, it->first);
            // The merge goes on past a piece it cannot change, as a merge of thousands must.
            if (!doc::delete_in_paragraph(target, it->first, it->first + 3))
                continue;
            (void)doc::insert_text_in_paragraph(target, it->first, it->second, props);
        }
    }
    return true;
}

// Adds the break to the last paragraph of the previous copy, so the next one starts on a new page.
// When the body is empty or ends in a table, nothing is added.
void append_page_break(doc::BlockList& body)
{
    if (body.empty() || !body.back()->paragraph())
        return;
    doc::Paragraph& last = *doc::make_block_mut(body.back()).paragraph();
    const std::uint64_t end = last.text().size();
    // An empty paragraph has no run to take formatting from, so its mark supplies it.
    const doc::CharProps props = end == 0 ? last.mark() : run_props_holding(last, end - 1);
    (void)doc::insert_text_in_paragraph(last, end, kFormFeed, props);
}

using IdMap = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// An id without an entry stays as it is: a header without merge fields was not copied, and all
// records go on sharing it.
void remap(std::optional<std::uint32_t>& ref, const IdMap& map)
{
    if (!ref)
        return;
    for (const auto& [from, to] : map)
        if (*ref == from) {
            ref = to;
            return;
        }
}

void remap_section(doc::SectionProps& section, const IdMap& map)
{
    for (doc::HeaderSet* set : {&section.headers, &section.footers}) {
        remap(set->primary, map);
        remap(set->first, map);
        remap(set->even, map);
    }
}

// records counts the copies made, which is fewer than the list records used when fields move to
// the next record within a copy.
struct MergeOutcome {
    doc::Document document;
    std::size_t records = 0;
};

[[nodiscard]] Result<MergeOutcome> merge_document(const Session& session, Range range)
{
    const doc::Document& source = session.document;
    // Headers and footers are copied for every record, since sections name them. Notes, comments
    // and text boxes are named from inside the body, which would still name the originals, so they
    // are merged once, in place, rather than copied away from what refers to them.
    std::vector<std::uint32_t> merge_parts;
    std::vector<std::uint32_t> in_place_parts;
    for (const auto& [id, part] : *source.parts) {
        if (!contains_merge_fields(part.blocks))
            continue;
        const bool header_footer = part.kind == doc::PartKind::Header || part.kind == doc::PartKind::Footer;
        (header_footer ? merge_parts : in_place_parts).push_back(id);
    }
    // Separate sections are needed only when a header or footer differs from record to record. A
    // directory runs its entries on without breaks, so it gets none.
    const bool sections = !merge_parts.empty() && session.mail_merge.kind != "directory";

    // Starts as a copy of the source, so that everything outside the body carries over; the body
    // is then rebuilt copy by copy.
    MergeOutcome out{source, 0};
    doc::Document& merged = out.document;
    merged.body.clear();
    std::uint32_t next_id = 1;
    // New ids start above the largest one in use, so a copied part can't replace an existing one.
    // If the largest id is taken, next_id stays at the sentinel and the first copy needed fails.
    if (!source.parts->empty()) {
        std::uint32_t largest = 0;
        for (const auto& [id, part] : *source.parts)
            largest = std::max(largest, id);
        next_id = largest == kNoPartId ? kNoPartId : largest + 1;
    }
    // The closing section of the latest copy, held back until it is known whether another follows.
    // If one does, the settings go onto the last paragraph of the body so far; the final copy's
    // become the document's last section.
    std::optional<doc::SectionProps> pending;
    std::optional<std::size_t> first_kept;

    std::size_t start = range.start;
    while (start < range.end) {
        doc::BlockList copy = source.body;
        std::size_t cursor = start;
        const bool kept = merge_blocks_for_record(session, copy, cursor, range.end, 0);
        const std::size_t record = start;
        // Goes on after the last record this copy used, also when the copy is dropped. With two
        // next-record fields in the body a copy takes three records, so ten records start copies
        // at 0, 3, 6 and 9.
        start = cursor == std::numeric_limits<std::size_t>::max() ? cursor : cursor + 1;
        if (!kept)
            continue;
        if (!first_kept)
            first_kept = record;
        if (!sections) {
            if (out.records > 0 && session.mail_merge.kind != "directory")
                append_page_break(merged.body);
        } else {
            IdMap map;
            for (const std::uint32_t id : merge_parts) {
                if (next_id == kNoPartId)
                    return tl::make_unexpected(CommandError::failed("too many headers and footers to merge"));
                doc::Part part = source.parts->find(id)->second;
                // Starts again from the copy's first record for each part, so that next-record
                // fields in the body or in another header don't shift this one.
                std::size_t part_cursor = record;
                (void)merge_blocks_for_record(session, part.blocks, part_cursor, range.end, 0);
                merged.parts.make_mut().insert_or_assign(next_id, std::move(part));
                map.emplace_back(id, next_id);
                ++next_id;
            }
            bool had_section = false;
            for (auto& shared : copy) {
                const doc::Paragraph* paragraph = shared->paragraph();
                if (!paragraph || !paragraph->section())
                    continue;
                auto edit = doc::make_block_mut(shared).paragraph()->edit();
                remap_section(*edit.section(), map);
                // The first section of a copy has to open a new page. If the body has no section
                // breaks of its own, the final section is the first one and gets this below.
                if (!had_section)
                    edit.section()->start = doc::SectionStart::NextPage;
                had_section = true;
            }
            doc::SectionProps final_section = source.lastSection;
            remap_section(final_section, map);
            if (!had_section)
                final_section.start = doc::SectionStart::NextPage;
            // Must come before this copy is added, while the body still ends with the previous
            // record. A table can't carry section settings, so an empty paragraph is added after
            // one.
            if (pending) {
                if (merged.body.empty() || !merged.body.back()->paragraph())
                    merged.body.push_back(doc::share_block(doc::Block(doc::new_paragraph())));
                doc::make_block_mut(merged.body.back()).paragraph()->edit().section() =
                    base::Box<doc::SectionProps>(std::move(*pending));
            }
            pending = std::move(final_section);
        }
        merged.body.insert(merged.body.end(), std::make_move_iterator(copy.begin()), std::make_move_iterator(copy.end()));
        ++out.records;
        // Checked after a whole copy has gone in, so the body may pass the limit by part of one
        // copy but is never cut inside a record. With 150 blocks a copy, the merge stops after
        // copy 1334, at 200,100 blocks.
        if (merged.body.size() > kMaxMergedBlocks)
            break;
    }

    // A kept record in this mode has set pending, so it holds a value here. The original headers
    // and footers with fields have been replaced by the copies and are removed.
    if (sections && out.records > 0) {
        auto& parts = merged.parts.make_mut();
        for (const std::uint32_t id : merge_parts)
            parts.erase(id);
        merged.lastSection = std::move(*pending);
    } else {
        // Without sections one header serves all the copies, so it is merged once, like the notes
        // and text boxes.
        in_place_parts.insert(in_place_parts.end(), merge_parts.begin(), merge_parts.end());
    }
    for (const std::uint32_t id : in_place_parts) {
        // Uses the first record that was kept, not one that a skip dropped; with none kept, the
        // start of the range.
        std::size_t cursor = first_kept.value_or(range.start);
        auto& part = merged.parts.make_mut().find(id)->second;
        (void)merge_blocks_for_record(session, part.blocks, cursor, range.end, 0);
    }
    doc::normalize_document(merged);
    return out;
}

// Gathers names in the order they first appear, going into table cells. Duplicates are found by
// exact spelling, so "City" and "city" are both listed.
void collect_field_names(const doc::BlockList& blocks, std::vector<std::string>& names, std::size_t depth)
{
    if (depth > kMaxCheckDepth)
        return;
    for (const auto& shared : blocks) {
        const doc::Block& block = *shared;
        if (const doc::Paragraph* paragraph = block.paragraph()) {
            for (const auto& object : paragraph->objects()) {
                const auto* field = std::get_if<doc::InlineObject::Field>(&object.value);
                if (!field)
                    continue;
                auto name = merge_field_name(field->instr);
                if (name && std::find(names.begin(), names.end(), *name) == names.end())
                    names.push_back(std::move(*name));
            }
        } else if (const doc::Table* table = block.table()) {
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells)
                    collect_field_names(cell.blocks, names, depth + 1);
        }
    }
}

}

namespace mailings_detail {

[[nodiscard]] Result<json::Value> finish(Session& session, const json::Value& params)
{
    const Range range = record_range(params, session.mail_merge.records.size());
    MergeOutcome outcome = TRY(merge_document(session, range));
    // With a path the result goes to the file alone: the session keeps its document, path and
    // preview state.
    if (const auto path = param_str(params, "path")) {
        // Asked before encoding, so a refused path doesn't cost the work of encoding a large
        // result.
        TRY(automation_write_path(*path));
        const auto bytes = TRY(encode_document(*path, outcome.document, ExportOptions{}));
        if (auto written = automation_write_file(*path, bytes, base::kDocumentSave); !written)
            return tl::make_unexpected(
                CommandError::failed(std::string(*path) + ": " + written.error().message(), written.error().kind()));
        return json::Value::object({{"records", json::Value(outcome.records)}, {"path", json::Value(*path)}});
    }
    // The merge has succeeded by now; an error above returns with the session's document
    // untouched.
    replace_document(session, std::move(outcome.document));
    session.file_path.reset();
    // The merged document has no file behind it, so it counts as unsaved.
    session.modified = true;
    session.mail_merge.preview = false;
    return json::Value::object({{"records", json::Value(outcome.records)}});
}

[[nodiscard]] Result<json::Value> check_errors(Session& session, const json::Value&)
{
    std::vector<std::string> names;
    collect_field_names(session.document.body, names, 0);
    // Headers, footers, notes and the other parts can hold fields too, and the names go into the
    // same list so that a name is reported once.
    for (const auto& [id, part] : *session.document.parts)
        collect_field_names(part.blocks, names, 0);
    json::Array unknown;
    for (const auto& name : names) {
        const auto& fields = session.mail_merge.fields;
        // Ignores ASCII case, so a field "city" is known when the list has "City".
        if (std::none_of(fields.begin(), fields.end(), [&](const std::string& f) { return equals_ascii_fold(f, name); }))
            unknown.emplace_back(name);
    }
    // Depends on the names alone: an empty list of records doesn't make it false, and the count is
    // returned beside it for the caller to judge.
    const bool ok = unknown.empty();
    return json::Value::object({{"ok", json::Value(ok)},
                                {"unknownFields", json::Value(std::move(unknown))},
                                {"records", json::Value(session.mail_merge.records.size())}});
}

}

}
