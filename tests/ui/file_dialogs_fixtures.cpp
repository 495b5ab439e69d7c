/*
 * Builds an app state around one new document, whose session generation marks the start
 * placeholder.
 */
#include "file_dialogs_fixtures.h"

namespace calvera::ui {
namespace file_dialogs_fixtures {

AppState blank_state()
{
    AppState state(engine::session_new(doc::new_document()));
    state.workspace.start_placeholder = state.session.generation;
    init_document_tabs(state, 0);
    return state;
}

}
}
