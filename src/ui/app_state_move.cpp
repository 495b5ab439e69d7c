/*
 * Defines AppState's move constructor out of line, moving member by member.
 */
#include "ui/app_state.h"

namespace calvera::ui {

AppState::AppState(AppState&& other) = default;

}
