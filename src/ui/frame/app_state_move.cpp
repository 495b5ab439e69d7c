/*
 * Compiles the move constructor; the source's unique_ptr members end up empty.
 */
#include "ui/frame/app_state.h"

#include "ui/frame/app_state_members.h"

namespace calvera::ui {

AppState::AppState(AppState&& other) = default;

}
