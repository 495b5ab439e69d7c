// The window fixtures' construction and destruction, which build and tear down the whole program
// and the virtual display: compiled here once rather than in every test file, or in the fixtures'
// own sources, which are heavy enough already.

#include "chrome_window_fixtures.h"
#include "display_fixtures.h"

namespace calvera::ui {

ChromeWindow::ChromeWindow() = default;
ChromeWindow::~ChromeWindow() = default;

namespace display_fixtures {

RibbonInProcess::RibbonInProcess() = default;
RibbonInProcess::~RibbonInProcess() = default;

}
}
