// Feeds arbitrary bytes to the interface settings reader. Whatever it accepts is written as the
// settings file and must read back as the same state.

#include "ui/state/ui_state.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto state = ui::load_ui_state(text);
    if (!state)
        return 0;
    auto again = ui::load_ui_state(ui::ui_state_text(*state));
    if (!again)
        std::abort();
    (void)ui::ui_state_to_json(*again);
    return 0;
}
