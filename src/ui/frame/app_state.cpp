#include "ui/frame/app_state.h"

#include "ui/frame/app_state_members.h"

#include <memory>

namespace calvera::ui {

// The moves take units of their own (app_state_move.cpp, app_state_assign.cpp): each is large.
AppState::AppState(engine::Session s)
    : session(std::move(s)),
      canvas(std::make_unique<CanvasState>()),
      file_dialog_hooks(std::make_unique<FileDialogHooks>()),
      autosave(std::make_unique<AutoSaveTimer>()),
      recovery_preview(std::make_unique<RecoveryPreviewState>()),
      print(std::make_unique<PrintPanelState>())
{
}
AppState::~AppState() = default;

}
