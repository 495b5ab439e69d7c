#include "ui/frame/document_tabs.h"

#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"

#include <memory>
#include <utility>

// Moving and swapping a document's session and canvas is a great deal of code; it is compiled
// here once rather than in every unit that parks or installs a document.

namespace calvera::ui {

DocumentState::DocumentState(engine::Session&& s)
    : session(std::move(s)), canvas(std::make_unique<CanvasState>())
{
}

DocumentState::DocumentState(DocumentState&& other) = default;

DocumentState& DocumentState::operator=(DocumentState&& other) = default;

DocumentState::~DocumentState() = default;

void exchange_document_state(AppState& state, DocumentTab& tab)
{
    std::swap(state.session, tab.state.session);
    std::swap(state.canvas, tab.state.canvas);
    std::swap(state.ribbon_tab, tab.state.ribbon_tab);
    std::swap(state.display_name, tab.state.display_name);
    std::swap(state.workspace.active_tab, tab.id);
    state.workspace.start_placeholder.reset();
    state.workspace.start_placeholder_after_close = false;
    state.canvas_focus_request = true;
    state.canvas->reveal_caret = true;
    // The canvas installs the geometry of the now active layout on its next frame; until then no
    // session points at another document's geometry.
    state.session.caret.geometry = nullptr;
    tab.state.session.caret.geometry = nullptr;
}

void replace_active_document(AppState& state, engine::Session&& fresh)
{
    state.session = std::move(fresh);
    state.canvas = std::make_unique<CanvasState>();
}

}
