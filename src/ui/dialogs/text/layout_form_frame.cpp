#include "ui/dialogs/text/layout_form_frame.h"

#include "engine/options.h"
#include "layout/units.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/appearance.h"

namespace calvera::ui {

DialogButtons layout_form_buttons(AppState& state, std::string_view prefix)
{
    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    state.widgets.push_back({"dialog:" + std::string(prefix) + ".ok", buttons.confirm_rect, true, false});
    state.widgets.push_back({"dialog:" + std::string(prefix) + ".cancel", buttons.cancel_rect, true, false});
    return buttons;
}

bool layout_form_apply(AppState& state, std::string_view command, const json::Value& params)
{
    const TabResult ran = dispatch_command(state, command, params);
    if (!ran) {
        show_notice(state, ran.error());
        return false;
    }
    return true;
}

std::string literal_format(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

std::string display_unit_suffix(const AppState& state)
{
    // The engine's unit list and the layout's are in the same order.
    return std::string(layout::unit_suffix(
        static_cast<layout::LengthUnit>(engine::effective_units(state.session.options, state.session.locale))));
}

}
