#pragma once

// A gallery entry under the pointer shows on the page what choosing it would do, before anything
// is chosen. The document itself is never touched: the entry's command runs on a private copy of
// the session, and the canvas lays out and paints that copy while the entry stays hovered. The
// open document's history, its changed mark and its revision stay as they were, and leaving the
// entry (or closing its menu, or Escape) shows the document's own layout again, so nothing has
// to be put back.

#include "json/value.h"

#include <string_view>

namespace calvera::doc {
struct Document;
}

namespace calvera::engine {
struct Session;
}

namespace calvera::ui {

struct AppState;

// The hovered entry of a gallery: call it in every frame the entry is hovered. The copy is made,
// and the command run on it, only when the entry or the document changed since the last call;
// a command that refuses shows nothing. Interface commands ("ui.") are never previewed.
void preview_on_document(AppState& state, std::string_view command, const json::Value& params);

// Once a frame, after the ribbon or the menu bar drew and before the canvas lays out: a preview
// no gallery asked for in this frame is dropped, as is one made from an older state of the
// document.
void settle_document_preview(AppState& state);

// The copy the canvas shows instead of the session while a preview stands; none otherwise.
[[nodiscard]] engine::Session* document_preview(AppState& state);

// The document the pages are painted from: the preview's copy while one stands, else the
// session's own.
[[nodiscard]] const doc::Document& shown_document(const AppState& state);

}
