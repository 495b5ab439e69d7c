/*
 * Links one text box to another in two steps that share a single pending position. The command
 * stores the selected box as the source and shows a hint; the next press on the canvas looks up
 * the box under the pointer, selects the source again and sends the link. The wait ends on any
 * press, on Escape or when the command is repeated, so one command makes at most one link.
 */
#include "ui/canvas/text_box_link.h"

#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "layout/page_item.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_placement.h"
#include "ui/canvas/object_tools_internal.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"

namespace calvera::ui {

namespace {

// The text box whose unturned frame holds the point on the page, topmost first.
std::optional<doc::Pos> text_box_at(const AppState& state, std::size_t page, Point2 point)
{
    // The layout must exist; the event handler looks for a page only when it does.
    const layout::DocLayout& laid_out = *state.canvas->layout;
    if (page >= laid_out.pages.size())
        return std::nullopt;
    const layout::LayoutPage& on = laid_out.pages[page];
    // Body boxes win over header and footer ones at the same point. Within a list the search runs
    // backwards, so the later of two overlapping frames is found.
    for (const auto* list : {&on.body, &on.header, &on.footer}) {
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            const auto* frame = it->get_if<layout::ObjectFrame>();
            if (!frame || !frame->text_box)
                continue;
            const layout::Rect& r = frame->rect;
            if (point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y && point.y <= r.y + r.h)
                return doc::Pos{frame->story, frame->path, frame->offset};
        }
    }
    return std::nullopt;
}

// A selection spanning just the object's own character, from its position to kObjectCharBytes
// further on.
json::Value object_range(const doc::Pos& pos)
{
    doc::Pos after = pos;
    after.off += kObjectCharBytes;
    return json::Value::object({{"anchor", engine::pos_value(pos)}, {"focus", engine::pos_value(after)}});
}

}

std::optional<tl::expected<json::Value, std::string>> text_box_link_command(AppState& state, std::string_view id,
                                                                           const json::Value&)
{
    if (id != "ui.linkTextBox")
        return std::nullopt;
    std::optional<doc::Pos>& pending = state.canvas->objects.pending_link;
    // Tested before the selection, so a wait can be stopped whatever is selected now.
    if (pending) {
        pending.reset();
        return json::Value::object({{"linking", false}});
    }
    const auto box = engine::selected_text_box(state.session);
    // Starting depends on the same condition as "shape.link" itself, so the refusal can give that
    // command's reason, with a general message when it has none.
    if (!box || !is_command_enabled(state, "shape.link")) {
        const std::string_view reason = unavailable_reason(state, "shape.link");
        return tl::make_unexpected(std::string(tr(reason.empty() ? tr_noop("select a text box first") : reason)));
    }
    pending = box->first;
    show_tool_notice(state, std::string(tr("Click the empty text box the text should continue in (Esc cancels)")));
    return json::Value::object({{"linking", true}});
}

bool text_box_link_pending(const AppState& state) { return state.canvas->objects.pending_link.has_value(); }

bool text_box_link_event(AppState& state, const InputEvent& event, bool press)
{
    std::optional<doc::Pos>& pending = state.canvas->objects.pending_link;
    if (!pending)
        return false;
    // Only the key going down cancels. Other events that aren't presses pass on and leave the link
    // waiting.
    if (const auto* key = std::get_if<KeyEvent>(&event); key && key->pressed && key->key.name == "Escape") {
        pending.reset();
        return true;
    }
    if (!press)
        return false;
    // Copied first, since the wait ends here whether or not the press hits a box. "shape.link" is
    // sent with the target alone, so the source has to be selected just before it; reversing the
    // two sends would link from whatever is selected at the time.
    const doc::Pos source = *pending;
    pending.reset();
    const auto* button = std::get_if<PointerButtonEvent>(&event);
    // Without a pointer button event or a layout there is no page point, and the press counts as a
    // miss.
    const auto on_page = button && state.canvas->layout
                             ? canvas_hit_page(state.page_screen_rects, state.canvas->pages, state.canvas->scale,
                                               button->pos.x, button->pos.y)
                             : std::nullopt;
    const auto target = on_page ? text_box_at(state, on_page->page, on_page->point) : std::nullopt;
    if (!target) {
        show_tool_notice(state, std::string(tr("Not linked: click a text box")));
        return true;
    }
    (void)tool_send(state, "select.range", object_range(source), false);
    (void)tool_send(state, "shape.link", json::Value::object({{"target", engine::pos_value(*target)}}), true);
    return true;
}

}
