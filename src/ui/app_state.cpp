/*
 * Builds the state around a session taken over by move, with defaulted moves and destructor.
 */
#include "ui/app_state.h"

namespace calvera::ui {

AppState::AppState(engine::Session s) : session(std::move(s)) {}
AppState::AppState(AppState&& other) = default;
AppState& AppState::operator=(AppState&& other) = default;
AppState::~AppState() = default;

}
