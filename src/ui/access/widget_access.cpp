#include "ui/access/widget_access.h"

#include <algorithm>

namespace calvera::ui {

WidgetAccessEntry* begin_widget_access(WidgetAccessFrame& frame, std::string_view id, const Rect& rect)
{
    if (!frame.active)
        return nullptr;
    if (std::ranges::any_of(frame.widgets, [&](const WidgetAccessEntry& e) { return e.id == id; }))
        return nullptr;
    frame.widgets.push_back(WidgetAccessEntry{std::string(id), rect, {}, false});
    return &frame.widgets.back();
}

bool access_node_set_label(WidgetAccessFrame& frame, std::string_view id, const Rect& rect, std::string_view text,
                           bool enabled)
{
    return widget_access_info(frame, id, rect, [&](WidgetAccessEntry& entry) {
        entry.record.role = WidgetRole::Button;
        entry.record.enabled = enabled;
        entry.record.name = std::string(text);
    });
}

std::string composed_access_name(std::string_view first, std::string_view second)
{
    std::string name(first);
    name += " \xe2\x80\x94 ";  // an em dash between spaces
    name += second;
    return name;
}

}
