/*
 * Lets the user edit the tab stops of the paragraph at the caret and the default tab interval,
 * then sends the differences through the para.tabs command. Opening copies the resolved stops into
 * a form and keeps a second copy, the opening list, to compare with on OK. The form lives as JSON
 * in the dialog: a pass of the body reads it, lets the widgets change it, merges stops that landed
 * on each other, handles New and Clear All, and writes it back before OK and Cancel are handled.
 * Stop positions are in points, but the default interval is in the display unit.
 */
#include "ui/dialogs/tabs/tabs_dialog.h"

#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "engine/options.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/para/paragraph_dialog.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace calvera::ui {

namespace {

// Positions closer than this are one position.
constexpr float kSamePosition = 0.5f;
// 22 inches: the widest page the format allows.
constexpr float kMaxPosition = doc::kMaxLength;
// Caps both the stops loaded from the paragraph and the stops New can add.
constexpr std::size_t kMaxStops = 64;
// In points, so half an inch; New steps by this when the form's interval is zero, negative or not
// finite.
constexpr float kFallbackInterval = 36;
constexpr float kDefaultChangeEpsilon = 0.0001f;

// Indexed by the numeric value of doc::TabAlign when the dialog opens, so the order must follow
// that enum. The last name has no label below and so can't be picked in the list.
constexpr std::array<std::string_view, 6> kAlignNames = {"left", "center", "right", "decimal", "bar", "clear"};
constexpr std::array<std::string_view, 5> kAlignLabels = {tr_noop("Left"), tr_noop("Center"), tr_noop("Right"),
                                                          tr_noop("Decimal"), tr_noop("Bar")};
// Indexed by the numeric value of a stop's leader and paired by index with kLeaderShown, so the
// two arrays must change together.
constexpr std::array<std::string_view, 5> kLeaderNames = {"none", "dot", "hyphen", "underscore", "middleDot"};
constexpr std::array<std::string_view, 5> kLeaderShown = {"", "……", "------", "______", "······"};

bool same_position(float a, float b) { return std::fabs(a - b) < kSamePosition; }

json::Value stop_json(const TabStopEntry& stop)
{
    return json::Value::object({{"pos", stop.pos}, {"align", stop.align}, {"leader", stop.leader}});
}

// Anything but an array gives an empty list, an entry that isn't an object is skipped, and a
// missing or non-numeric position becomes 0. Align and leader keep the defaults of TabStopEntry
// when they aren't strings.
std::vector<TabStopEntry> stops_of(const json::Value* list)
{
    std::vector<TabStopEntry> out;
    if (!list || !list->is_array())
        return out;
    for (const json::Value& item : *list->as_array()) {
        if (!item.is_object())
            continue;
        TabStopEntry stop;
        const json::Value* pos = item.get("pos");
        stop.pos = pos && pos->as_f64() ? static_cast<float>(*pos->as_f64()) : 0.0f;
        if (const json::Value* a = item.get("align"); a && a->is_string())
            stop.align = std::string(a->str());
        if (const json::Value* l = item.get("leader"); l && l->is_string())
            stop.leader = std::string(l->str());
        out.push_back(std::move(stop));
    }
    return out;
}

json::Value stops_value(const std::vector<TabStopEntry>& stops)
{
    json::Value out = json::Value::array();
    for (const TabStopEntry& stop : stops)
        out.push(stop_json(stop));
    return out;
}

float number(const json::Value* v) { return v && v->as_f64() ? static_cast<float>(*v->as_f64()) : 0.0f; }

void sort_stops(std::vector<TabStopEntry>& stops)
{
    std::stable_sort(stops.begin(), stops.end(), [](const TabStopEntry& a, const TabStopEntry& b) { return a.pos < b.pos; });
}

// The result is joined onto a printf format such as "%.2f", so a suffix must not hold a bare
// percent sign.
std::string_view unit_suffix(engine::Units units)
{
    switch (units) {
    case engine::Units::Inches:
        return "\"";
    case engine::Units::Centimeters:
        return " cm";
    case engine::Units::Millimeters:
        return " mm";
    case engine::Units::Points:
        return " pt";
    case engine::Units::Picas:
        return " pi";
    }
    return "";
}

std::string align_label(std::string_view align)
{
    // There is one label fewer than there are names, so "clear" and unknown names fall through to
    // the last return.
    for (std::size_t i = 0; i < kAlignLabels.size(); ++i)
        if (kAlignNames[i] == align)
            return std::string(tr(kAlignLabels[i]));
    return std::string(tr("Clear"));
}

std::string leader_label(std::string_view leader)
{
    if (leader == "none")
        return std::string(tr("None"));
    // Index 0 was answered above with a word. An unknown name shows as the last leader, in line
    // with the cap at index 4 on opening.
    for (std::size_t i = 1; i < kLeaderNames.size(); ++i)
        if (kLeaderNames[i] == leader)
            return std::string(kLeaderShown[i]);
    return std::string(kLeaderShown[4]);
}

}

// The inverse of store_tabs_form: edited values come from the "form" record, pending and the
// opening values from dialog.memory. A field added to one function must be added to the other, or
// it is lost on the next pass.
TabsForm tabs_form_of(const Dialog& dialog)
{
    TabsForm form;
    static const json::Value kEmpty = json::Value::object();
    const json::Value* record = dialog.form.get("form");
    const json::Value& f = record && record->is_object() ? *record : kEmpty;
    form.stops = stops_of(f.get("stops"));
    form.defaultTab = number(f.get("defaultTab"));
    if (const json::Value* cleared = f.get("cleared"); cleared && cleared->is_array())
        for (const json::Value& p : *cleared->as_array())
            form.cleared.push_back(number(&p));
    const json::Value* all = f.get("clearAll");
    form.clearAll = all && all->is_bool() && all->boolean();
    // An index past the end is dropped, so a selection read here names an existing stop.
    if (const json::Value* s = f.get("selected"); s && s->is_u64() && s->u64() < form.stops.size())
        form.selected = static_cast<std::size_t>(s->u64());
    // Needs no range check: tabs_normalise_stops compares this index with others but never reads a
    // stop through it.
    if (const json::Value* p = dialog.memory.get("pending"); p && p->is_u64())
        form.pending = static_cast<std::size_t>(p->u64());
    form.opening = stops_of(dialog.memory.get("opening"));
    form.opening_default = number(dialog.memory.get("openingDefault"));
    return form;
}

// Replaces dialog.form whole but sets dialog.memory key by key, which leaves other entries there,
// such as the error "message", in place.
void store_tabs_form(Dialog& dialog, const TabsForm& form)
{
    json::Value cleared = json::Value::array();
    for (float p : form.cleared)
        cleared.push(p);
    // The tabs form reports its record under "form".
    dialog.form = json::Value::object({{"form", json::Value::object({
                                                    {"stops", stops_value(form.stops)},
                                                    {"defaultTab", form.defaultTab},
                                                    {"cleared", std::move(cleared)},
                                                    {"clearAll", form.clearAll},
                                                    {"selected", form.selected ? json::Value(*form.selected) : json::Value()},
                                                })}});
    dialog.memory.set("pending", form.pending ? json::Value(*form.pending) : json::Value());
    dialog.memory.set("opening", stops_value(form.opening));
    dialog.memory.set("openingDefault", form.opening_default);
}

// Gives no dialog when the focus end of the selection has no paragraph. The stops come from the
// resolved format, not from the paragraph's own properties alone.
std::optional<Dialog> tabs_dialog_for_caret(AppState& state)
{
    const engine::Selection& selection = state.session.selection;
    const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, selection.focus.story, selection.focus.path);
    if (!paragraph)
        return std::nullopt;
    const doc::ResolvedParaFormat resolved = doc::resolve_para_style(*state.session.document.styles, paragraph->props());
    TabsForm form;
    for (const doc::TabStop& stop : resolved.tabs) {
        if (stop.align == doc::TabAlign::Clear || !std::isfinite(stop.pos))
            continue;
        // Stops beyond the cap are missing from the opening list too, so OK lists them neither
        // under "set" nor under "clear".
        if (form.stops.size() == kMaxStops)
            break;
        // A leader value above 4 is held to 4, so it loads as the last leader name instead of
        // indexing past the array.
        form.stops.push_back({stop.pos, std::string(kAlignNames[static_cast<std::size_t>(stop.align)]),
                              std::string(kLeaderNames[std::min<std::size_t>(static_cast<std::size_t>(stop.leader), 4)])});
    }
    form.opening = form.stops;
    if (!form.stops.empty())
        form.selected = 0;
    // The settings hold points: 36 points become 0.5 when the unit is the inch. The opening value
    // gets the same converted number, so an untouched interval compares equal on OK.
    form.defaultTab = state.session.document.settings->defaultTab / points_per_unit(state);
    form.opening_default = form.defaultTab;
    Dialog dialog{"tabs", json::Value::object(), json::Value::object()};
    store_tabs_form(dialog, form);
    return dialog;
}

// Adds a left stop at the next free multiple of the default interval. With an interval of 36 and
// the last stop at 90, floor(90 / 36) is 2, p starts at 72 and the first step gives 108. Cleared
// positions count as taken: after Clear All on stops at 36 and 72, New lands on 108.
void tabs_add_next_stop(TabsForm& form, float ppu)
{
    const float d = form.defaultTab > 0 && std::isfinite(form.defaultTab) ? form.defaultTab * ppu : kFallbackInterval;
    // Starting from 0 keeps negative stops out of the search, so the first candidate is then one
    // full interval.
    float last = 0;
    for (const TabStopEntry& stop : form.stops)
        last = std::max(last, stop.pos);
    float p = std::floor(last / d) * d;
    const auto taken = [&](float at) {
        return std::any_of(form.stops.begin(), form.stops.end(), [&](const TabStopEntry& s) { return same_position(s.pos, at); }) ||
               std::any_of(form.cleared.begin(), form.cleared.end(), [&](float c) { return same_position(c, at); });
    };
    // The step comes first because p may be the last stop itself. If rounding puts the quotient
    // just under a whole number, the first step lands on that stop and the taken test moves on by
    // one more. The upper bound ends the search when no place is free.
    do {
        p += d;
    } while (taken(p) && p <= kMaxPosition);
    if (!std::isfinite(p) || p > kMaxPosition || form.stops.size() >= kMaxStops)
        return;
    form.stops.push_back({p, "left", "none"});
    sort_stops(form.stops);
    // Sorting may have moved the new stop. The exact comparison finds it because p was copied in
    // unchanged.
    for (std::size_t i = 0; i < form.stops.size(); ++i)
        if (form.stops[i].pos == p)
            form.selected = i;
    form.pending.reset();
}

// The positions are saved before the stops go, so the dialog can list them and New can skip them.
// Nothing here switches clearAll off again; stops added later are sent along with it.
void tabs_clear_all(TabsForm& form)
{
    for (const TabStopEntry& stop : form.stops)
        form.cleared.push_back(stop.pos);
    form.stops.clear();
    form.clearAll = true;
    form.selected.reset();
}

// Merges stops that share a position after an edit, and the edited one wins. With stops at 36 and
// 72 and the second dragged to 36.3, 36 is kept first, then clashes; its origin 0 is not the
// edited index 1, so it is erased and 36.3 stays. If neither is the edited stop, the later one
// wins.
void tabs_normalise_stops(TabsForm& form)
{
    if (!form.pending)
        return;
    // Remembered by position, because merging and sorting change the indices.
    std::optional<float> remembered;
    if (form.selected && *form.selected < form.stops.size())
        remembered = form.stops[*form.selected].pos;
    const std::size_t edited = *form.pending;
    form.pending.reset();
    std::vector<TabStopEntry> out;
    // Runs parallel to out: origin[k] is the index in form.stops that out[k] came from. Each erase
    // or push on one must be repeated on the other.
    std::vector<std::size_t> origin;
    for (std::size_t i = 0; i < form.stops.size(); ++i) {
        const TabStopEntry& stop = form.stops[i];
        const auto clash = std::find_if(out.begin(), out.end(), [&](const TabStopEntry& s) { return same_position(s.pos, stop.pos); });
        if (clash == out.end()) {
            out.push_back(stop);
            origin.push_back(i);
            continue;
        }
        // Worked out before the erase below, which invalidates clash.
        const std::size_t at = static_cast<std::size_t>(clash - out.begin());
        if (origin[at] == edited)
            continue;  // the edited stop stays; this one goes
        out.erase(clash);
        origin.erase(origin.begin() + static_cast<std::ptrdiff_t>(at));
        out.push_back(stop);
        origin.push_back(i);
    }
    sort_stops(out);
    form.stops = std::move(out);
    form.selected.reset();
    // A selected stop that was merged away lost to one within the tolerance, so the selection can
    // pass to the winner.
    if (remembered)
        for (std::size_t i = 0; i < form.stops.size(); ++i)
            if (same_position(form.stops[i].pos, *remembered)) {
                form.selected = i;
                break;
            }
}

// Returns only what differs from the opening state, or nothing when all is unchanged. A stop moved
// from 72 to 108 gives 108 under "set" and 72 under "clear"; one at 72 changed from left to center
// appears only under "set", because "clear" compares positions alone.
std::optional<json::Value> tabs_form_params(const TabsForm& form, float ppu)
{
    json::Value out = json::Value::object();
    if (!form.clearAll) {
        json::Value set = json::Value::array();
        // Whole entries are compared here, and both lists went through the same JSON round trip,
        // so an untouched stop still equals its opening entry.
        for (const TabStopEntry& stop : form.stops)
            if (std::find(form.opening.begin(), form.opening.end(), stop) == form.opening.end())
                set.push(stop_json(stop));
        if (!set.as_array()->empty())
            out.set("set", std::move(set));
        json::Value clear = json::Value::array();
        for (const TabStopEntry& was : form.opening)
            if (std::none_of(form.stops.begin(), form.stops.end(), [&](const TabStopEntry& s) { return same_position(s.pos, was.pos); }))
                clear.push(was.pos);
        if (!clear.as_array()->empty())
            out.set("clear", std::move(clear));
    } else {
        // With everything cleared there is nothing to compare with, so all stops still in the form
        // are sent, changed or not.
        out.set("clearAll", true);
        if (!form.stops.empty())
            out.set("set", stops_value(form.stops));
    }
    // Both values are in the display unit, and so is the tolerance; the command gets points.
    if (std::fabs(form.defaultTab - form.opening_default) > kDefaultChangeEpsilon)
        out.set("default", form.defaultTab * ppu);
    if (out.as_object()->empty())
        return std::nullopt;
    return out;
}

// Returns true when the dialog is finished: on Cancel, on OK with nothing to send, or once the
// command has succeeded.
bool tabs_dialog_body(AppState& state, Dialog& dialog)
{
    TabsForm form = tabs_form_of(dialog);
    const float ppu = points_per_unit(state);
    const std::string suffix(unit_suffix(engine::effective_units(state.session.options, state.session.locale)));
    const bool rtl = dialog_rtl();
    const ThemePalette palette = current_palette(state);

    section_heading(tr_noop("Tab stop position:"));
    // Clicks are only noted inside the loop. Erasing a stop there would invalidate the reference
    // to it and shift the rows still to be drawn.
    std::optional<std::size_t> remove;
    std::optional<std::size_t> touched;
    ImGui::BeginChild("tab_stops", ImVec2(0, 170), true);
    for (std::size_t i = 0; i < form.stops.size(); ++i) {
        // The widget labels repeat in each row, so the row index is what keeps their ImGui ids
        // apart.
        ImGui::PushID(static_cast<int>(i));
        TabStopEntry& stop = form.stops[i];
        const ImVec2 row_min = ImGui::GetCursorScreenPos();
        // The cells are lambdas so that the right-to-left branch can submit the same widgets in
        // reverse order.
        const auto position = [&] {
            float shown = stop.pos / ppu;
            ImGui::SetNextItemWidth(80);
            const std::string format = "%.2f" + (suffix == "\"" ? std::string("\"") : suffix);
            if (ImGui::DragFloat("##tab_pos", &shown, 0.05f, -kMaxPosition / ppu, kMaxPosition / ppu, format.c_str(),
                                 ImGuiSliderFlags_AlwaysClamp)) {
                const float points = shown * ppu;
                if (std::isfinite(points)) {
                    // Clamped again in points, since converting to the display unit and back can
                    // round just past the limit.
                    stop.pos = std::clamp(points, -kMaxPosition, kMaxPosition);
                    // A stop placed on a cleared position puts it back in use, so it leaves the
                    // list.
                    std::erase_if(form.cleared, [&](float c) { return same_position(c, stop.pos); });
                    form.pending = i;
                }
            }
            // Asks about the widget submitted last, so it must stay right after the drag field.
            // Holding the field is enough to select the row.
            if (ImGui::IsItemActive() && form.selected != i)
                touched = i;
            record_dialog_control(state, "tabs.pos." + std::to_string(i));
        };
        const auto alignment = [&] {
            ImGui::SetNextItemWidth(96);
            if (ImGui::BeginCombo("##tab_align", widget_label(align_label(stop.align), rtl).c_str())) {
                for (std::size_t k = 0; k < kAlignLabels.size(); ++k) {
                    // ImGui takes the id from the part after ###, so the translated and mirrored
                    // text can vary without changing the entry's identity.
                    if (ImGui::Selectable((widget_label(tr(kAlignLabels[k]), rtl) + "###a" + std::to_string(k)).c_str(),
                                          stop.align == kAlignNames[k])) {
                        stop.align = std::string(kAlignNames[k]);
                        touched = i;
                    }
                    record_dialog_control(state, "tabs.align." + std::to_string(i) + "." + std::string(kAlignNames[k]));
                }
                ImGui::EndCombo();
            }
            record_dialog_control(state, "tabs.align." + std::to_string(i));
        };
        const auto leader = [&] {
            ImGui::SetNextItemWidth(80);
            if (ImGui::BeginCombo("##tab_leader", widget_label(leader_label(stop.leader), rtl).c_str())) {
                for (std::size_t k = 0; k < kLeaderNames.size(); ++k) {
                    const std::string label = k == 0 ? std::string(tr("None"))
                                                     : std::to_string(k) + " " + std::string(kLeaderShown[k]);
                    if (ImGui::Selectable((widget_label(label, rtl) + "###l" + std::to_string(k)).c_str(),
                                          stop.leader == kLeaderNames[k])) {
                        stop.leader = std::string(kLeaderNames[k]);
                        touched = i;
                    }
                    record_dialog_control(state, "tabs.leader." + std::to_string(i) + "." + std::string(kLeaderNames[k]));
                }
                ImGui::EndCombo();
            }
            record_dialog_control(state, "tabs.leader." + std::to_string(i));
        };
        const auto remove_button = [&] {
            if (ImGui::SmallButton("x"))
                remove = i;
            if (ImGui::IsItemHovered())
                show_tooltip(tr("Clear"), rtl);
            record_dialog_control(state, "tabs.remove." + std::to_string(i));
        };
        if (rtl) {
            remove_button();
            ImGui::SameLine();
            leader();
            ImGui::SameLine();
            alignment();
            ImGui::SameLine();
            position();
        } else {
            position();
            ImGui::SameLine();
            alignment();
            ImGui::SameLine();
            leader();
            ImGui::SameLine();
            remove_button();
        }
        // Must follow the last cell: the bottom edge comes from the item just drawn, the top left
        // from before the first one.
        if (form.selected == i) {
            const ImVec2 row_max(row_min.x + ImGui::GetContentRegionAvail().x, ImGui::GetItemRectMax().y);
            ImGui::GetWindowDrawList()->AddRect(ImVec2(row_min.x - 1, row_min.y - 1), ImVec2(row_max.x + 1, row_max.y + 1),
                                                palette.accent, 2, 0, 1);
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
    if (touched)
        form.selected = touched;
    // Comes after touched is applied, so a removal wins. The later indices have shifted, so
    // selected and pending are dropped instead of being left on a neighbour.
    if (remove && *remove < form.stops.size()) {
        form.cleared.push_back(form.stops[*remove].pos);
        form.stops.erase(form.stops.begin() + static_cast<std::ptrdiff_t>(*remove));
        form.selected.reset();
        form.pending.reset();
    }
    // Runs before New and before the form is stored, so both work on merged, sorted stops in the
    // same pass as the edit.
    tabs_normalise_stops(form);

    // "New" first from the reading start.
    start_mirrored_row(84 * 2 + ImGui::GetStyle().ItemSpacing.x);
    bool add = false;
    bool clear_all = false;
    if (rtl) {
        clear_all = dialog_button(tr_noop("Clear All"), 84);
        record_dialog_control(state, "tabs.clearAll");
        ImGui::SameLine();
        add = dialog_button(tr_noop("New"), 84);
        record_dialog_control(state, "tabs.new");
    } else {
        add = dialog_button(tr_noop("New"), 84);
        record_dialog_control(state, "tabs.new");
        ImGui::SameLine();
        clear_all = dialog_button(tr_noop("Clear All"), 84);
        record_dialog_control(state, "tabs.clearAll");
    }
    if (add)
        tabs_add_next_stop(form, ppu);
    if (clear_all)
        tabs_clear_all(form);

    ImGui::Dummy(ImVec2(0, 12));
    if (begin_form_grid("tabs-default")) {
        form_row(tr_noop("Default tab stops:"));
        // Already in the display unit, unlike a stop's position, so it isn't divided by ppu.
        float shown = form.defaultTab;
        ImGui::SetNextItemWidth(110);
        const std::string format = "%.2f" + suffix;
        // The interval stays positive: a zero or negative one leaves no default stops at all.
        if (ImGui::DragFloat("##tabs.default", &shown, 0.05f, 1.0f / ppu, kMaxPosition / ppu, format.c_str(),
                             ImGuiSliderFlags_AlwaysClamp) && std::isfinite(shown))
            form.defaultTab = std::clamp(shown, 1.0f / ppu, kMaxPosition / ppu);
        record_dialog_control(state, "tabs.default");
        form_row(tr_noop("Tab stops to be cleared:"));
        std::string cleared;
        // For display only: OK works out what to clear from the opening list, not from
        // form.cleared.
        if (form.clearAll) {
            cleared = std::string(tr("All"));
        } else {
            for (float p : form.cleared) {
                if (!cleared.empty())
                    cleared += ", ";
                std::array<char, 32> buffer{};
                std::snprintf(buffer.data(), buffer.size(), "%.2f", static_cast<double>(p / ppu));
                cleared += buffer.data() + (suffix == "\"" ? std::string("\"") : suffix);
            }
        }
        form_text(cleared);
        end_form_grid();
    }
    // Stored ahead of the buttons, so the edits survive when the dialog stays open, also after a
    // failed command.
    store_tabs_form(dialog, form);

    const json::Value* message = dialog.memory.get("message");
    form_message_label(state, message && message->is_string() ? message->str() : std::string_view());
    const DialogButtons buttons = dialog_button_row(palette, tr("OK"));
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    if (const std::optional<json::Value> params = tabs_form_params(form, ppu)) {
        const TabResult ran = dispatch_command(state, "para.tabs", *params);
        if (!ran) {
            // The message label was drawn earlier in this pass, so the error shows on the next
            // one.
            dialog.memory.set("message", ran.error());
            return false;
        }
    }
    return true;
}

}
