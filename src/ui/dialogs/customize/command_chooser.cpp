/*
 * Turns the session's command table into the rows that the customising dialogs list, and draws
 * those rows and their captions in either reading direction. Both listings go through
 * for_each_offered, so a hidden command shows up in no category and no list. Row keys hold the
 * untranslated category name or the command id, and only labels are translated. Drawing keeps
 * nothing here but the width of a mirrored row, which ImGui's storage carries to the next frame.
 */
#include "ui/dialogs/customize/command_chooser.h"

#include "base/case_map.h"
#include "engine/command_table.h"
#include "engine/ribbon_model.h"
#include "ui/chrome/command_search.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <set>

namespace calvera::ui {

namespace {

constexpr std::string_view kPathSeparator = " › ";

// "Home › Font" gives "Home"; a group without the separator is its own segment, and an empty group
// gives an empty one. The result borrows the characters of `group`.
std::string_view first_segment(std::string_view group)
{
    const std::size_t at = group.find(kPathSeparator);
    return at == std::string_view::npos ? group : group.substr(0, at);
}

// Without a command table `f` never runs, so the choosers show "All Commands" as the one category,
// with no commands in it.
template <typename F>
void for_each_offered(const AppState& state, F&& f)
{
    if (!state.session.commands)
        return;
    for (const engine::CommandSpec& spec : state.session.commands->specs) {
        if (!command_is_hidden(spec.id))
            f(spec);
    }
}

}

std::vector<std::string> command_categories(const AppState& state)
{
    // Two sets, because the parts are ordered differently: tabs are only marked as present and
    // read back in ribbon order, while the other names come out in the set's own byte order.
    std::set<std::string_view> tabs_present;
    std::set<std::string> others;
    for_each_offered(state, [&](const engine::CommandSpec& spec) {
        const std::string_view segment = first_segment(spec.group);
        // A command without a group makes no category and is found only under "All Commands".
        if (segment.empty())
            return;
        if (std::find(engine::kRibbonTabNames.begin(), engine::kRibbonTabNames.end(), segment) !=
            engine::kRibbonTabNames.end())
            tabs_present.insert(segment);
        else
            others.emplace(segment);
    });
    std::vector<std::string> out;
    for (std::string_view tab : engine::kRibbonTabNames) {
        if (tabs_present.contains(tab))
            out.emplace_back(tab);
    }
    out.insert(out.end(), others.begin(), others.end());
    return out;
}

std::vector<KeyedRow> category_rows(const AppState& state)
{
    std::vector<KeyedRow> rows;
    for (const std::string& name : command_categories(state))
        rows.push_back({name, std::string(tr(name))});
    // The empty key cannot clash with a category, because empty segments were skipped;
    // commands_of_category takes it as no filter.
    rows.push_back({"", std::string(tr("All Commands"))});
    return rows;
}

std::vector<KeyedRow> commands_of_category(const AppState& state, std::string_view category)
{
    struct Sorted {
        std::string lower;
        KeyedRow row;
    };
    std::vector<Sorted> found;
    for_each_offered(state, [&](const engine::CommandSpec& spec) {
        if (!category.empty() && first_segment(spec.group) != category)
            return;
        std::string label(tr(spec.label));
        found.push_back({base::unicode_lower(label), {std::string(spec.id), std::move(label)}});
    });
    // std::sort may swap equal elements, so the id settles the order of commands that share a
    // label.
    std::sort(found.begin(), found.end(), [](const Sorted& a, const Sorted& b) {
        return a.lower != b.lower ? a.lower < b.lower : a.row.key < b.row.key;
    });
    std::vector<KeyedRow> rows;
    rows.reserve(found.size());
    for (Sorted& s : found)
        rows.push_back(std::move(s.row));
    return rows;
}

std::string translate_path(std::string_view path)
{
    std::string out;
    std::size_t start = 0;
    // For "Home › Font" the separator is found at 4, "Home" is translated, and the search goes on
    // at 4 + 5 = 9, the separator being five bytes in UTF-8. The last segment has none after it
    // and ends the loop.
    while (true) {
        const std::size_t at = path.find(kPathSeparator, start);
        const std::string_view segment = path.substr(start, at == std::string_view::npos ? path.size() - start : at - start);
        out += tr(segment);
        if (at == std::string_view::npos)
            break;
        out += kPathSeparator;
        start = at + kPathSeparator.size();
    }
    return out;
}

std::string command_label(const AppState& state, std::string_view id)
{
    const engine::CommandSpec* spec = state.session.commands ? engine::command_spec_by_id(*state.session.commands, id)
                                                             : nullptr;
    return spec ? std::string(tr(spec->label)) : std::string(id);
}

std::string command_location_line(const AppState& state, std::string_view id)
{
    const engine::CommandSpec* spec = state.session.commands ? engine::command_spec_by_id(*state.session.commands, id)
                                                             : nullptr;
    if (!spec)
        return {};
    return translate_path(spec->group) + " \u00B7 " + std::string(spec->id);
}

void mirrored_row(std::string_view id, const std::vector<std::function<void()>>& pieces, float within)
{
    const bool rtl = dialog_rtl();
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID key = ImGui::GetID(std::string(id).c_str());
    if (rtl && within != 0) {
        const float room = within < 0 ? ImGui::GetContentRegionAvail().x : within;
        // The width is 0 until the row has been drawn once, so its first frame starts at the
        // cursor. After that, 400 px of room and a row of 250 move the cursor by 150.
        const float width = storage->GetFloat(key, 0);
        if (width > 0)
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, room - width));
    }
    ImGui::BeginGroup();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (k > 0)
            ImGui::SameLine();
        ImGui::BeginGroup();
        // From right to left the last piece runs first, so no piece may rely on another having run
        // before it in the same frame.
        pieces[rtl ? pieces.size() - 1 - k : k]();
        ImGui::EndGroup();
    }
    ImGui::EndGroup();
    // The last item is now the outer group, so its size is that of the whole row.
    storage->SetFloat(key, ImGui::GetItemRectSize().x);
}

void column_label(std::string_view english, float width)
{
    const std::string label = widget_label(tr(english), dialog_rtl());
    // TextUnformatted would draw an id suffix as text, so it is cut off; without one, find gives
    // npos and the whole label stays.
    const std::string_view shown = std::string_view(label).substr(0, label.find("###"));
    if (dialog_rtl() && width > 0) {
        const float text = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size()).x;
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, width - text));
    }
    ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
}

// Needs column_label to leave its text as the last item: the second, shifted copy is drawn from
// that item's corner, which already includes any right alignment.
void section_caption(std::string_view english, float width)
{
    ImGui::Dummy(ImVec2(0, 4));
    column_label(english, width);
    // The heavier look of a heading, as the other dialogs draw theirs: the line again, a pixel over.
    const ImVec2 min = ImGui::GetItemRectMin();
    const std::string label = widget_label(tr(english), dialog_rtl());
    const std::string_view shown = std::string_view(label).substr(0, label.find("###"));
    ImGui::GetWindowDrawList()->AddText(ImVec2(min.x + 1, min.y), ImGui::GetColorU32(ImGuiCol_Text), shown.data(),
                                        shown.data() + shown.size());
}

std::optional<std::string> list_box(AppState& state, std::string_view id, const std::vector<KeyedRow>& rows,
                                    float width, float height, std::string_view selected)
{
    std::optional<std::string> clicked;
    const bool rtl = dialog_rtl();
    ImGui::BeginChild(std::string(id).c_str(), ImVec2(width, height), true);
    const std::string prefix = std::string(id) + ":";
    for (const KeyedRow& row : rows) {
        const std::string shown = widget_label(row.label, rtl);
        if (rtl) {
            const float text = ImGui::CalcTextSize(shown.c_str(), nullptr, true).x;
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                                 std::max(0.0f, ImGui::GetContentRegionAvail().x - text - ImGui::GetStyle().ItemSpacing.x));
        }
        // ImGui takes the id from what follows "###", so rows with equal labels stay apart and a
        // translated label does not change a row's identity.
        const std::string label = shown + "###" + row.key;
        if (ImGui::Selectable(label.c_str(), row.key == selected))
            clicked = row.key;
        // A row that is partly scrolled out still counts as visible and is recorded with its whole
        // rectangle, which can reach past the list's frame.
        if (ImGui::IsItemVisible()) {
            const ImVec2 min = ImGui::GetItemRectMin();
            const ImVec2 max = ImGui::GetItemRectMax();
            state.widgets.push_back({"dialog:" + prefix + row.key, Rect{{min.x, min.y}, {max.x, max.y}}, true,
                                     row.key == selected});
        }
    }
    ImGui::EndChild();
    return clicked;
}

}
