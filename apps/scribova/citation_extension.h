#pragma once

// The citation manager's bridge as the desktop program lends it to the interface: the
// "ui.zotero." commands start a citation command or answer its questions, and each frame serves
// the calls the bridge's worker has queued against the document.

#include "ui/frame/interface_extension.h"

#include <memory>

namespace calvera::app {

[[nodiscard]] std::shared_ptr<ui::InterfaceExtension> citation_extension();

}
