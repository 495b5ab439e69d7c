/*
 * Compiles the move assignment, where the pointer members' types are complete.
 */
#include "ui/frame/app_state.h"

#include "ui/frame/app_state_members.h"

namespace calvera::ui {

AppState& AppState::operator=(AppState&& other) = default;

}
