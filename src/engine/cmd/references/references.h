#pragma once

// The reference commands: tables of contents, captions and sequence fields, notes, the field
// update (F9), cross-references, the index, citations and bibliographies, and the tables of
// figures and authorities. Page numbers come from one query, page_number_at, which asks the laid
// out view lent to the session; without one every position is on page 1.

#include "doc/document.h"
#include "doc/field_instruction.h"
#include "doc/lists/number_format.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::engine {

struct Session;

// The properties of the first section that ends at or after the body block (the first section
// when none does; the defaults for a body without sections).
[[nodiscard]] doc::SectionProps section_holding_block(const doc::Document& doc, std::size_t block);

// The body's sections read once, for the loops that ask the section of many blocks. It answers as
// section_holding_block does for as long as the body's blocks stay where they were.
class BodySections {
public:
    explicit BodySections(const doc::Document& doc);
    [[nodiscard]] const doc::SectionProps& holding(std::size_t block) const;

private:
    std::vector<std::pair<std::size_t, doc::SectionProps>> m_ends;  // the block that ends each section
};

// Removes `count` body blocks from `from`, as that many remove_block_at calls at `from` would, and
// inserts blocks at `at` in order, as insert_block_at at `at`, `at + 1`, ... would: in one splice
// each, where one at a time would move every later block of the body once per block.
[[nodiscard]] Result<void> remove_body_blocks(doc::Document& doc, std::size_t from, std::size_t count);
[[nodiscard]] Result<void> insert_body_blocks(doc::Document& doc, std::size_t at, std::vector<doc::Block> blocks);

// The displayed number of the page that holds the position; 1 when it is not laid out.
[[nodiscard]] std::uint32_t page_number_at(const Session& session, const doc::Pos& pos);

struct ShownPage {
    std::uint32_t number = 1;
    doc::NumFormat format = doc::NumFormat::Decimal;  // the page-number format of the section

    friend bool operator==(const ShownPage&, const ShownPage&) = default;
};

// The page that holds the position as its page-number fields show it.
[[nodiscard]] ShownPage shown_page_at(const Session& session, const doc::Pos& pos);
[[nodiscard]] ShownPage shown_page_at(const Session& session, const doc::Pos& pos, const BodySections& sections);
// The page's number written in its section's format, or in `format` when one is given.
[[nodiscard]] std::string page_text(const ShownPage& page, std::optional<doc::NumFormat> format = std::nullopt);
[[nodiscard]] std::string page_text_at(const Session& session, const doc::Pos& pos);

struct TocEntry {
    doc::BlockPath path;
    std::string text;
    std::uint64_t off = 0;
    std::uint8_t level = 0;  // 0-based

    friend bool operator==(const TocEntry&, const TocEntry&) = default;
};

[[nodiscard]] std::string build_toc_instruction(const json::Value& params);
[[nodiscard]] std::vector<TocEntry> collect_toc_entries(const doc::Document& doc, const doc::FieldInstruction& toc);
// The headings a link may go to: levels 1-9 by heading style and by direct outline level.
[[nodiscard]] std::vector<TocEntry> heading_link_targets(const doc::Document& doc);
[[nodiscard]] std::optional<std::uint8_t> heading_level_from_style_id(const doc::ParaProps& props);
// First and last body block of the table of contents.
[[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> find_toc(const doc::Document& doc);
// The "_Toc" bookmark at the heading, added when it has none.
[[nodiscard]] Result<std::string> ensure_heading_bookmark(Session& session, std::size_t block, std::uint64_t off);

// The text a bookmark covers, trimmed.
[[nodiscard]] std::optional<std::string> bookmark_text(const doc::Document& doc, std::string_view name);
// The whole-document field update behind F9.
[[nodiscard]] Result<void> update_fields(Session& session);
// Regenerates every table of figures and authorities, index and bibliography.
[[nodiscard]] Result<void> update_reference_lists(Session& session);
[[nodiscard]] Result<void> refresh_citations(Session& session);

// The handlers of "references.noteOptions" and "insert.crossReference", whose records stand in the
// citation list.
[[nodiscard]] Result<json::Value> references_note_options(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> references_cross_reference(Session& session, const json::Value& params);

// "references.toc" to "references.updateFields", in table order.
[[nodiscard]] std::span<const CommandSpec> references_command_list();
// "references.sources" to "references.researcher", in table order.
[[nodiscard]] std::span<const CommandSpec> citation_commands();
// "references.markEntry", "references.index" and "references.updateIndex".
[[nodiscard]] std::span<const CommandSpec> index_commands();

}
