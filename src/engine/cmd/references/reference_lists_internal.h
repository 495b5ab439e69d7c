/*
 * Ties the building of a list to its refreshing: insert_reference_list places a paragraph with the
 * list's field and fills it through the common update, which passes an index on to build_index.
 * Lines already written are recognised by the kListEntry style, so code that writes lines must use
 * it. The command handlers take the session and JSON parameters and report failure through Result.
 */
#pragma once

// What the files of the reference lists share: the list kinds and their entry style, the body
// walks, and the citation and index handlers the command lists name.

#include "doc/document.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::engine {

struct Session;

// The bytes an inline object takes up in its paragraph's text; adding it to an object's offset
// gives the position just behind the object.
inline constexpr std::uint64_t kObjectBytes = 3;
inline constexpr doc::StoryRef kBody = doc::StoryRef::body();
inline constexpr std::string_view kListEntry = "ListEntry";
// The leader parameter's value for "keep the leader the list has".
inline constexpr std::uint8_t kKeepLeader = 255;

enum class ListKind : std::uint8_t { Bibliography, Index, Authorities, Figures };

[[nodiscard]] std::string_view style_of(const doc::Paragraph& paragraph);
[[nodiscard]] const doc::Paragraph* top_paragraph(const doc::Document& doc, std::size_t block);
[[nodiscard]] bool is_list_entry(const doc::Document& doc, std::size_t block);
[[nodiscard]] std::optional<std::string> sort_language(const doc::Document& doc);
[[nodiscard]] Result<void> drop_saved_result(doc::Document& doc, std::size_t at, ListKind kind);
void ensure_list_entry_style(doc::Document& doc);
[[nodiscard]] Result<void> insert_reference_list(Session& session, std::string code, std::string_view title);

template <typename Fn>
void for_each_body_paragraph(const doc::Document& doc, Fn&& fn)
{
    // Works with full paths, where top_paragraph takes only a block index. A path that yields no
    // paragraph is skipped, so the callback can rely on a valid reference.
    for (const auto& path : doc::story_paragraph_paths(doc, kBody)) {
        if (const auto* paragraph = doc::paragraph_at(doc, kBody, path))
            fn(path, *paragraph);
    }
}

// Citations.
[[nodiscard]] Result<json::Value> references_sources(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> references_citation(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> references_citation_style(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> references_bibliography(Session& session, const json::Value& params);

// The index.
[[nodiscard]] Result<void> build_index(Session& session, std::size_t at, std::uint8_t leader_code);
[[nodiscard]] Result<json::Value> mark_index_entry(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> insert_index(Session& session, const json::Value& params);

}
