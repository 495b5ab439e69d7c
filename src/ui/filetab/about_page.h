#pragma once

// The File tab's About page: the product summary, the components the program ships with or runs on
// with their licences, and the licence texts themselves.

#include "ui/filetab/file_tab_widgets.h"

namespace calvera::ui::filetab {

void about_page(PageArea& area);

}
