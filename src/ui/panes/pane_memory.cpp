/*
 * Hands out state.panes by reference, creating it when the pointer is empty.
 */
#include "ui/panes/pane_memory.h"

#include "ui/frame/app_state.h"

namespace calvera::ui {

PaneMemory& pane_memory(AppState& state)
{
    if (!state.panes)
        state.panes = std::make_shared<PaneMemory>();
    return *state.panes;
}

}
