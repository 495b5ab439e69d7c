#pragma once

// Content made outside the document (a paste, an item of the Clipboard pane, what other tools hand
// back) enters it as a Fragment through insert_fragment; a document read by an import reader (HTML
// or RTF from the clipboard) becomes such a fragment through fragment_from_document, which has the
// session's document adopt its pictures, lists, styles and revision records first.

#include "doc/block.h"
#include "doc/document.h"
#include "doc/edit/fragment_blocks.h"
#include "doc/paragraph.h"
#include "engine/command_error.h"

#include <cstddef>
#include <functional>

namespace calvera::engine {

struct Session;

// Tables deeper than this inside a fragment are passed over with everything in them.
inline constexpr std::size_t kFragmentTableDepth = 64;

// Every paragraph of the block, tables entered row by row and cell by cell (shared cell blocks made
// unique first); the edit renews each paragraph's stamp when the callback returns.
void for_each_paragraph_mut(doc::Block& block, std::size_t level, const std::function<void(doc::ParagraphEdit&)>& edit);

// Puts copies of the note stories the fragment's note references name beside its text boxes, so
// that a paste can give each reference a note of its own.
void add_referenced_notes(const doc::Document& source, doc::Fragment& fragment);

// Deletes a non-empty selection first and leaves the caret after the inserted content. While
// tracking, the inserted text and the paragraph marks the insertion made are marked inserted, as
// the other half of a move when the content is what this author just cut.
[[nodiscard]] Result<void> insert_fragment(Session& session, doc::Fragment fragment);

// Consumes the imported document. Never fails; the session's document gains the media, list
// definitions, styles and revision records the fragment refers to, but no text.
[[nodiscard]] doc::Fragment fragment_from_document(Session& session, doc::Document source);

// Gives the fragment the formatting found at the destination: the typing properties for its runs
// (keeping bold, italic, strike, underline, links and tracked marks) and the paragraph's properties.
void merge_formatting(const Session& session, doc::Fragment& fragment);

}
