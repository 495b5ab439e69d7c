#include "ui/frame/app_state.h"

namespace calvera::ui {

AppState::AppState(AppState&& other) = default;

}
