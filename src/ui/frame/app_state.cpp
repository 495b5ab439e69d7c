#include "ui/frame/app_state.h"

namespace calvera::ui {

// The moves take units of their own (app_state_move.cpp, app_state_assign.cpp): each is large.
AppState::AppState(engine::Session s) : session(std::move(s)) {}
AppState::~AppState() = default;

}
