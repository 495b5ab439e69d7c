/*
 * Builds the key that decides whether a laid-out paragraph can be reused, and hashes it for the
 * lookups. The paragraph's objects are scanned for fields, notes and numbered equations, and only
 * the parts they call for are filled in from the run state; grid, view, width and change stamp
 * enter for every paragraph. Calls share the run state: each moves the equation counter past its
 * paragraph's numbered rows, so paragraphs must be keyed in the order their equations are
 * numbered. The state also keeps the hashes of cell formats already seen.
 */
#include "layout/paragraph_layout_key.h"

#include "doc/math.h"
#include "base/overloaded.h"
#include "layout/layout_state.h"
#include "layout/para/field_results.h"
#include "layout/para/para_layout.h"
#include "layout/hash_stream.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace calvera::layout {

namespace {

// Only the first rows of an equation array take numbers; the equation layout stops there too.
constexpr std::size_t kMaxNumberedRows = 1000;

// The sum is formed in 64 bits and then capped: 4294967290 plus 10 rows stays at 4294967295, where
// 32-bit arithmetic would wrap to 4.
std::uint32_t saturating_add(std::uint32_t a, std::uint64_t b)
{
    const std::uint64_t sum = static_cast<std::uint64_t>(a) + b;
    return sum > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                           : static_cast<std::uint32_t>(sum);
}

// Fields whose result depends on the page values in the key. One that is missing here would keep
// its old result when pages move. The comparison is exact, so the name must arrive in capitals.
bool is_page_dependent_name(std::string_view name)
{
    return name == "PAGE" || name == "SECTION" || name == "PAGEREF" || name == "NUMPAGES" || name == "SECTIONPAGES";
}

// A subset of the page-dependent names: the fields that show a total, which the state is told
// about separately.
bool is_page_count_name(std::string_view name) { return name == "NUMPAGES" || name == "SECTIONPAGES"; }

// The instruction of a field object, complex or simple.
const std::string* field_instruction(const doc::InlineObject& object)
{
    if (const auto* field = std::get_if<doc::InlineObject::Field>(&object.value))
        return &field->instr;
    if (const auto* start = std::get_if<doc::InlineObject::FieldStart>(&object.value))
        return &start->instr;
    return nullptr;
}

// A row is numbered when one of its runs that is not taken literally holds the "#" that
// separates the content from the number.
bool row_has_equation_number(const doc::MList& row)
{
    // Only the row's top-level runs are searched; a "#" nested inside another math node does not
    // number the row.
    return std::any_of(row.begin(), row.end(), [](const doc::MNode& node) {
        const auto* run = std::get_if<doc::MRun>(&node.value);
        return run && !run->lit && run->text.find('#') != std::string::npos;
    });
}

std::uint64_t numbered_equation_rows(const doc::Paragraph& paragraph)
{
    std::uint64_t rows = 0;
    for (const auto& object : paragraph.objects()) {
        const auto* equation = std::get_if<doc::InlineObject::Equation>(&object.value);
        // Rows count only in a display equation whose whole content is a single equation array; an
        // inline equation, or an array with anything beside it, adds none.
        if (!equation || !equation->display || equation->math.nodes.size() != 1)
            continue;
        const auto* array = std::get_if<doc::MNode::EqArr>(&equation->math.nodes.front().value);
        if (!array)
            continue;
        // An array of 1200 rows adds at most 1000. Counting further than the equation layout
        // numbers would shift the numbers of later equations.
        const std::size_t count = std::min(array->rows.size(), kMaxNumberedRows);
        for (std::size_t i = 0; i < count; ++i)
            rows += row_has_equation_number(array->rows[i]) ? 1 : 0;
    }
    return rows;
}

std::uint64_t overrides_fingerprint(const std::vector<std::pair<std::uint64_t, std::uint32_t>>& overrides)
{
    HashStream hasher;
    // The count goes in ahead of the pairs. Order counts too: the same pairs in another order give
    // another value.
    hasher.u64(overrides.size());
    for (const auto& [offset, page] : overrides) {
        hasher.u64(offset);
        hasher.u32(page);
    }
    return hasher.finish();
}

std::uint64_t memoised_cell_text_hash(LayoutState& state, const CellText& cell_text)
{
    // A linear search by full equality, which the cap on the list keeps short.
    for (const auto& [known, hash] : state.cell_text_hashes) {
        if (known == cell_text)
            return hash;
    }
    const std::uint64_t hash = cell_text_fingerprint(cell_text);
    // Cleared at once when full, never pruned one by one: tables use a handful of cell formats.
    if (state.cell_text_hashes.size() >= kMaxCellTextHashes)
        state.cell_text_hashes.clear();
    state.cell_text_hashes.emplace_back(cell_text, hash);
    return hash;
}

std::uint32_t float_bits(float v) { return std::bit_cast<std::uint32_t>(v); }

}

// Three maps and a set look every paragraph of every layout up by its key, so the key's hash is a
// multiply-fold over its fields rather than a byte-stream hash; equal keys give equal values.
std::size_t ParagraphLayoutKeyHash::operator()(const ParagraphLayoutKey& key) const
{
    std::uint64_t h = 0x243F6A8885A308D3ULL;
    // Multiplying carries a difference only towards the higher bits; the rotation brings it back
    // down before the next value is folded in. The order of the calls is therefore part of the
    // hash.
    const auto add = [&h](std::uint64_t v) { h = std::rotl((h ^ v) * 0x9E3779B97F4A7C15ULL, 29); };
    add(key.change_stamp);
    add((static_cast<std::uint64_t>(key.width_bits) << 32) | key.equation_base);
    // The XOR keeps a label whose fingerprint is 0 apart from no label, which adds 0.
    add(key.label_fingerprint ? *key.label_fingerprint ^ 0x5555555555555555ULL : 0);
    if (key.page_fields) {
        const auto& fields = *key.page_fields;
        add((static_cast<std::uint64_t>(fields.page_number) << 32) | fields.page_count);
        add((static_cast<std::uint64_t>(fields.section_page_count) << 32) | fields.section_number);
        add(fields.bookmark_pages_digest);
    }
    add(key.overrides_hash);
    add(key.cell_text_hash);
    add(key.note_numbers_hash);
    add(key.exclusions_hash);
    // Bit 32 marks presence: a spacing of 0.0 adds 0x100000000, a missing one 0.
    add(key.read_line_spacing ? (std::uint64_t{1} << 32) | *key.read_line_spacing : 0);
    add((static_cast<std::uint64_t>(key.grid_line_pitch) << 32) | key.grid_char_pitch);
    // Each small field has a byte of its own below the grid size: hide_deleted from bit 0,
    // fit_objects from 8, snap_to_chars from 16, the number format from 24. With the first three
    // at 1 the low 24 bits are 0x010101.
    add((static_cast<std::uint64_t>(key.grid_base_size) << 32) | (std::uint64_t{key.snap_to_chars} << 16) |
        (std::uint64_t{key.fit_objects} << 8) | key.hide_deleted |
        (static_cast<std::uint64_t>(key.page_number_format) << 24));
    add(key.styleref_hash);
    // The finaliser of SplitMix64, so that the low bits the buckets use depend on every field.
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBULL;
    h ^= h >> 31;
    return static_cast<std::size_t>(h);
}

KeyedParagraph paragraph_layout_key(LayoutState& state, const doc::Paragraph& paragraph, const CellText* cell_text,
                                    std::span<const Exclusion> exclusions, float width, const doc::ListLabel* label)
{
    KeyedParagraph out;
    ParagraphLayoutKey& key = out.key;
    const auto& objects = paragraph.objects();

    bool page_dependent = false;
    for (const auto& object : objects) {
        const auto* instruction = field_instruction(object);
        if (instruction && is_page_dependent_name(field_instruction_name(*instruction))) {
            page_dependent = true;
            break;
        }
    }
    if (page_dependent) {
        const auto& values = state.page_fields;
        // One such field brings in all the values, so a paragraph showing only PAGE also gets a
        // new key when the page count changes.
        key.page_fields = PageFieldValues{values.page_number, values.page_count, values.section_page_count,
                                          values.section_number, state.bookmark_pages_digest};
        key.page_number_format = values.page_number_format;
    }

    // The flag is only ever raised here, and once it is up later paragraphs skip the scan. It is
    // set while keying, so a paragraph found in the cache raises it as well.
    if (state.watch_total_page_fields && !state.total_page_field_seen) {
        for (const auto& object : objects) {
            const auto* instruction = field_instruction(object);
            if (instruction && is_page_count_name(field_instruction_name(*instruction))) {
                state.total_page_field_seen = true;
                break;
            }
        }
    }

    const std::uint64_t rows = numbered_equation_rows(paragraph);
    // The number must be read before the counter advances. With the counter at 7 and three
    // numbered rows, the paragraph starts from 7, its key holds 7 and the next one starts from 10.
    // A paragraph without numbered rows keeps 0 in its key, so equations added before it do not
    // cost it its layout.
    out.first_equation_number = state.equation_counter;
    state.equation_counter = saturating_add(state.equation_counter, rows);
    key.equation_base = rows > 0 ? out.first_equation_number : 0;

    if (label)
        key.label_fingerprint = list_label_fingerprint(*label);
    // Overrides matter only to page-dependent fields; other paragraphs keep 0 and stay reusable
    // when page starts move.
    if (page_dependent && !state.page_field_overrides.empty())
        key.overrides_hash = overrides_fingerprint(state.page_field_overrides);
    if (cell_text)
        key.cell_text_hash = memoised_cell_text_hash(state, *cell_text);
    const bool has_note = std::any_of(objects.begin(), objects.end(), [](const doc::InlineObject& object) {
        return object.kind() == doc::InlineObjectKind::NoteRef;
    });
    // One digest serves every paragraph with a note reference, so when it changes they all get new
    // keys, even those whose own numbers stayed the same.
    if (has_note)
        key.note_numbers_hash = state.note_digest;
    if (!exclusions.empty())
        key.exclusions_hash = exclusions_fingerprint(exclusions);

    const LayoutOptions& options = *state.options;
    // The same condition under which layout_request passes the spacing on; the two must change
    // together.
    if (options.view_mode == ViewMode::ReadMode && options.read_line_spacing)
        key.read_line_spacing = float_bits(*options.read_line_spacing);
    // Holds the plain_view setting itself, which layout_request turns into a yes or no; in other
    // views it is 0.
    key.fit_objects = options.view_mode == ViewMode::PlainView ? options.plain_view : 0;

    key.grid_line_pitch = state.grid.line_pitch ? float_bits(*state.grid.line_pitch) : 0;
    key.grid_char_pitch = state.grid.char_pitch ? float_bits(*state.grid.char_pitch) : 0;
    key.grid_base_size = float_bits(state.grid.base_font_size);
    key.snap_to_chars = state.grid.snap_to_chars ? 1 : 0;
    key.hide_deleted = state.hide_deleted ? 1 : 0;

    if (state.field_context) {
        // Only a STYLEREF field pays for this hash, and only with a field context to resolve it
        // against.
        const bool has_styleref = std::any_of(objects.begin(), objects.end(), [](const doc::InlineObject& object) {
            const auto* instruction = field_instruction(object);
            return instruction && field_instruction_name(*instruction) == "STYLEREF";
        });
        if (has_styleref)
            key.styleref_hash = styleref_hash(*state.field_context, paragraph);
    }

    key.change_stamp = paragraph.stamp();
    // The width is not rounded: two widths one bit apart make two keys.
    key.width_bits = float_bits(width);
    return out;
}

}
