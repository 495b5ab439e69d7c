#include "ui/ribbon/document_preview.h"

#include "engine/executor.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"

#include <optional>
#include <string>

namespace calvera::ui {

struct DocumentPreview {
    // What the copy was made from: the entry, and the document as it stood.
    std::string command;
    json::Value params;
    std::uint64_t tab = 0;
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    // None when the command refused on the copy: the entry then shows nothing, and is not tried
    // again every frame.
    std::optional<engine::Session> copy;
    bool asked = false;  // a gallery asked for it in this frame
    // The layout caches of the copies shown last, handed from one copy to the next: moving along a
    // gallery lays out again only the paragraphs the entries treat differently. The copies count
    // their own revisions, above any the document reaches, so that no two of them look alike to
    // the caches.
    engine::SessionLayoutCache layout_cache;
    std::uint64_t tab_of_cache = 0, generation_of_cache = 0;
    std::uint64_t copies = 0;
};

namespace {

bool made_from(const DocumentPreview& preview, const AppState& state)
{
    return preview.tab == state.workspace.active_tab && preview.generation == state.session.generation &&
           preview.revision == state.session.revision;
}

// The session as it stands, without what must never follow a preview: its history (the copy
// keeps no undo of its own either), and the services that save, recover or speak the document.
constexpr std::uint64_t kCopyRevisions = std::uint64_t{1} << 62;

// Keeps the shown copy's layout caches for the next copy, and lets the copy go.
void retire_copy(DocumentPreview& preview)
{
    if (preview.copy) {
        preview.layout_cache = std::move(preview.copy->layout_cache);
        preview.copy.reset();
    }
}

engine::Session private_copy(engine::Session& session)
{
    engine::UndoStack undo = std::move(session.undo_stack), redo = std::move(session.redo_stack);
    engine::Session copy = session;
    session.undo_stack = std::move(undo);
    session.redo_stack = std::move(redo);
    copy.recovery.reset();
    copy.recovery_host.reset();
    copy.save_observer.reset();
    copy.revision_store.reset();
    copy.read_aloud.reset();
    copy.macro.reset();
    copy.interface_requests.clear();
    return copy;
}

}

void preview_on_document(AppState& state, std::string_view command, const json::Value& params)
{
    if (command.empty() || command.starts_with("ui."))
        return;
    if (!state.document_preview)
        state.document_preview = std::make_shared<DocumentPreview>();
    DocumentPreview& preview = *state.document_preview;
    preview.asked = true;
    if (preview.command == command && preview.params == params && made_from(preview, state))
        return;
    retire_copy(preview);
    // Caches of another document's layout would only be thrown away by the first layout.
    if (preview.tab_of_cache != state.workspace.active_tab || preview.generation_of_cache != state.session.generation)
        preview.layout_cache = engine::SessionLayoutCache();
    preview.tab_of_cache = state.workspace.active_tab;
    preview.generation_of_cache = state.session.generation;
    preview.command = std::string(command);
    preview.params = params;
    preview.tab = state.workspace.active_tab;
    preview.generation = state.session.generation;
    preview.revision = state.session.revision;
    engine::Session copy = private_copy(state.session);
    if (!engine::execute(copy, command, params))
        return;
    copy.revision = kCopyRevisions + ++preview.copies;
    copy.layout_cache = std::move(preview.layout_cache);
    preview.layout_cache = engine::SessionLayoutCache();
    preview.copy = std::move(copy);
}

void settle_document_preview(AppState& state)
{
    if (!state.document_preview)
        return;
    DocumentPreview& preview = *state.document_preview;
    if (preview.asked && made_from(preview, state)) {
        preview.asked = false;
        return;
    }
    // The page shows the document again; the next entry hovered starts from the caches kept.
    retire_copy(preview);
    preview.command.clear();
    preview.params = json::Value();
}

engine::Session* document_preview(AppState& state)
{
    if (!state.document_preview || !state.document_preview->copy || !made_from(*state.document_preview, state))
        return nullptr;
    return &*state.document_preview->copy;
}

const doc::Document& shown_document(const AppState& state)
{
    const DocumentPreview* preview = state.document_preview.get();
    if (preview && preview->copy && made_from(*preview, state))
        return preview->copy->document;
    return state.session.document;
}

}
