#include "ui/frame/app_state.h"

namespace calvera::ui {

AppState& AppState::operator=(AppState&& other) = default;

}
