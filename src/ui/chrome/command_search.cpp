/*
 * Runs a search box over the command table: the typed words filter the commands, and a choice
 * either runs a command or hands the text to the document search. The box's state is
 * `state.chrome.search`, which session requests, the interface commands and the per-frame drawing
 * share. Each frame takes waiting requests first, then draws the query and its rows, and acts on a
 * choice only after the window has ended. The drawn rows and the ids reported to a caller both
 * come from `command_search_results`, which matches against one cached index of case-folded texts.
 */
#include "ui/chrome/command_search.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "doc/text/char_class.h"
#include "engine/command_table.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/panes/navigation_pane.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/field_hint.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <unordered_set>

namespace calvera::ui {

namespace {

// Both lists are short and fixed; the predicates run for every entry of every list each frame, so
// the length decides first and no text is built.
constexpr std::array<std::string_view, 22> kHiddenIds = {
    "arrange.bringForward", "arrange.sendBackward", "arrange.selectionPane", "design.effects",
    "design.setDefault",    "draw.inkToMath",       "insert.object",         "references.notes",
    "references.researcher", "review.changes",      "review.blockAuthors",   "table.borderPainter",
    "tools.macros",         "tools.recordMacro",    "tools.dictate",         "ui.discord",
    "view.split",           "view.newWindow",       "view.switchWindows",    "view.arrangeAll",
    "view.sideBySide",      "view.syncScroll",
};

// The order by length is for the reader only, since the lookup scans the whole list. The
// comparison is by exact bytes, so "Split" is in the list and "split" is not. The list also
// supplies the reserved search texts, so a new entry here changes how the query box shows that
// text too.
constexpr std::array<std::string_view, 22> kHiddenLabels = {
    "Split",          "Macros",         "Object",         "Effects",         "Dictate",
    "New Window",     "Show Notes",     "Researcher",     "Arrange All",     "View Macros",
    "Ink to Math",    "Record Macro",   "Bring Forward",  "Send Backward",   "Block Authors",
    "Border Painter", "Set as Default", "Switch Windows", "Selection Pane",  "Reviewing Pane",
    "View Side by Side", "Synchronous Scrolling",
};

// The array size is a template parameter so that one scan serves lists of different lengths.
template <std::size_t N>
bool in_list(const std::array<std::string_view, N>& list, std::string_view text)
{
    for (std::string_view entry : list) {
        if (entry.size() == text.size() && entry == text)
            return true;
    }
    return false;
}

// Shown in this order for a blank query, whatever order the table has; an id the table lacks is
// left out.
constexpr std::array<std::string_view, 3> kSuggested = {"review.spelling", "review.wordCount", "file.print"};

constexpr std::string_view kZeroWidthSpace = "\u200B";
constexpr float kQueryWidth = 380, kRowHeight = 24, kFontSize = 13, kHeadingSize = 12.5f;

// Splits the query at blanks and folds each word the way the index texts are folded, so that a
// plain substring test ignores case. " word  COUNT " gives "word" (from 1 to 5) and "count" (from
// 7 to 12).
std::vector<std::string> query_words(std::string_view query, std::string_view language)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (at < query.size()) {
        while (at < query.size() && blank(query[at]))
            ++at;
        std::size_t end = at;
        while (end < query.size() && !blank(query[end]))
            ++end;
        // After trailing blanks `at` and `end` are both the query's length, and this test keeps an
        // empty word out. An empty word would be found in every text.
        if (end > at)
            words.push_back(base::search_fold_case(query.substr(at, end - at), language));
        at = end;
    }
    return words;
}

// The search texts of one table in one language, in table order: built on the first keystroke and
// kept until the table or the language changes.
struct SearchIndex {
    // Kept only to be compared with the next caller's table; the index never reads through it.
    const engine::CommandSpec* table = nullptr;
    std::size_t size = 0;
    std::string language;
    std::vector<std::string> texts;  // empty for a command the search does not offer
};

// Returns the one cached index, rebuilt in place when the key differs. The reference therefore
// shows other texts after a call with another table or language and should not be kept across
// calls.
const SearchIndex& search_index(std::span<const engine::CommandSpec> specs, std::string_view language)
{
    static SearchIndex index;
    // The key is the table's address, its length and the language. The entries themselves are not
    // compared, so a table changed in place at the same length keeps its earlier texts.
    if (index.table == specs.data() && index.size == specs.size() && index.language == language)
        return index;
    index.table = specs.data();
    index.size = specs.size();
    index.language = std::string(language);
    index.texts.clear();
    index.texts.reserve(specs.size());
    // A command that is not offered still gets an empty string, because `texts[i]` must belong to
    // `specs[i]`.
    for (const engine::CommandSpec& spec : specs)
        index.texts.push_back(command_offered_in_search(spec) ? command_search_text(spec, language) : std::string());
    return index;
}

// Adds the zero-width space only when the trimmed query is exactly a reserved text: "Split" gets
// one, "Split t" does not. The result is for display; `search.query` stays without it.
std::string shown_query(const std::string& query)
{
    return is_reserved_search_text(std::string(base::trim_whitespace(query))) ? query + std::string(kZeroWidthSpace)
                                                                               : query;
}

// The search resumes at the same position after an erase, since the following bytes have moved
// down to it.
std::string without_zero_width_spaces(std::string text)
{
    for (std::size_t at = text.find(kZeroWidthSpace); at != std::string::npos; at = text.find(kZeroWidthSpace, at))
        text.erase(at, kZeroWidthSpace.size());
    return text;
}

// The toolkit calls this when the text outgrows its buffer. Resizing may move the string's
// storage, so `Buf` has to be pointed at the new address before the toolkit writes on.
int grow_query(ImGuiInputTextCallbackData* data)
{
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

// The ids of the rows the box would show for the current query, cut at the same row limit as the
// drawing. Without a command table the list is empty.
std::vector<std::string> shown_ids(AppState& state)
{
    std::vector<std::string> ids;
    if (!state.session.commands)
        return ids;
    for (const engine::CommandSpec* spec :
         command_search_results(state.session.commands->specs, state.chrome.search.query, state.interface_language)) {
        if (ids.size() == kCommandSearchRows)
            break;
        ids.emplace_back(spec->id);
    }
    return ids;
}

}

bool command_is_hidden(std::string_view id) { return in_list(kHiddenIds, id); }

std::string command_shortcut_text(std::string_view shortcut)
{
    // When there is no " / ", `find` gives npos and the whole text is kept. "Mod+Shift+Z / Mod+Y"
    // becomes "Mod+Shift+Z" here and "Ctrl+Shift+Z" after the loop.
    std::string out(shortcut.substr(0, shortcut.find(" / ")));
    constexpr std::string_view kMod = "Mod+";
    for (std::size_t at = out.find(kMod); at != std::string::npos; at = out.find(kMod, at))
        out.replace(at, kMod.size(), "Ctrl+");
    return out;
}

bool label_is_hidden(std::string_view label) { return in_list(kHiddenLabels, label); }

bool is_reserved_search_text(std::string_view text) { return in_list(kHiddenLabels, text); }

bool command_offered_in_search(const engine::CommandSpec& spec)
{
    // The label is tested as well as the id, so a command under another id is left out too when it
    // carries a hidden label.
    return !spec.label.empty() && !command_is_hidden(spec.id) && !label_is_hidden(spec.label);
}

std::string command_search_text(const engine::CommandSpec& spec, std::string_view language)
{
    std::string text;
    // Room for the label twice (English and translated), the group, the id and three joining
    // spaces. A longer translation only makes the string grow.
    text.reserve(spec.label.size() * 2 + spec.group.size() + spec.id.size() + 3);
    // The spaces keep the fields apart: a query word holds no blank, so it cannot match across the
    // end of one field and the start of the next.
    text.append(spec.label).append(" ").append(spec.group).append(" ").append(spec.id);
    // A label whose translation equals the English text is not added a second time.
    const std::string_view shown = translate_to_string(spec.label);
    if (shown != spec.label)
        text.append(" ").append(shown);
    return base::search_fold_case(text, language);
}

std::vector<const engine::CommandSpec*> command_search_results(std::span<const engine::CommandSpec> specs,
                                                               std::string_view query, std::string_view language)
{
    // The results point into `specs`, so they last only as long as the caller's table.
    std::vector<const engine::CommandSpec*> out;
    const std::vector<std::string> words = query_words(query, language);
    if (words.empty()) {
        for (std::string_view id : kSuggested) {
            const auto found =
                std::find_if(specs.begin(), specs.end(), [&](const engine::CommandSpec& s) { return s.id == id; });
            if (found != specs.end())
                out.push_back(&*found);
        }
        return out;
    }
    const SearchIndex& index = search_index(specs, language);
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const std::string& text = index.texts[i];
        if (text.empty())
            continue;
        // Each word may stand anywhere in the text and in any order, even inside a longer word:
        // "cou wo" finds "Word Count".
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const std::string& w) { return text.find(w) != std::string::npos; });
        if (all)
            out.push_back(&specs[i]);
    }
    return out;
}

void take_command_search_requests(AppState& state)
{
    auto& requests = state.session.interface_requests;
    const auto asks = [](const json::Value& r) {
        const json::Value* open = r.get("open");
        return open && open->is_string() && open->str() == "commands";
    };
    // Returning early leaves an open box and its query untouched in frames without a request.
    if (std::none_of(requests.begin(), requests.end(), asks))
        return;
    // Every matching request goes at once, so several in one frame open the box a single time and
    // none is left to reopen it later.
    std::erase_if(requests, asks);
    state.chrome.search = CommandSearchState{true, {}, true};
}

std::optional<TabResult> command_search_command(AppState& state, std::string_view id, const json::Value& params)
{
    // The command search is the dialog Alt+Q, Ctrl+K and the Commands buttons ask for by name; no
    // dialog of the dialog host answers to it.
    if (id == "ui.dialog") {
        const json::Value* name = params.get("name");
        if (!name || !name->is_string() || name->str() != "commands")
            return std::nullopt;
        // The old generation is read before the assignment replaces the state, so the count goes
        // on from it while the query starts empty.
        state.chrome.search = CommandSearchState{true, {}, true, state.chrome.search.generation + 1};
        return TabResult(json::Value::object({{"dialog", "commands"}}));
    }
    if (id != "ui.commandSearch")
        return std::nullopt;
    // Without parameters the command changes nothing and only reports. `open` is applied before
    // `query`, and a query opens the box, so {"open": false, "query": "x"} leaves it open with
    // "x". Closing by `open` alone clears the query.
    CommandSearchState& search = state.chrome.search;
    if (params.is_object()) {
        if (const json::Value* open = params.get("open")) {
            if (!open->is_bool())
                return tl::make_unexpected(std::string("`open` must be true or false"));
            search.open = open->boolean();
            search.focus = search.open;
            if (!search.open)
                search.query.clear();
        }
        if (const json::Value* query = params.get("query")) {
            if (!query->is_string())
                return tl::make_unexpected(std::string("`query` must be a string"));
            search.query = without_zero_width_spaces(std::string(query->str()));
            search.open = true;
            // A box the user is typing in keeps its own copy of the text: a new box takes this one.
            ++search.generation;
        }
    }
    // The ids are worked out after the changes above, so they answer the new query. They are
    // listed even while the box is closed.
    json::Value results = json::Value::array();
    for (std::string& shown : shown_ids(state))
        results.push(json::Value(std::move(shown)));
    return TabResult(json::Value::object(
        {{"open", search.open}, {"query", search.query}, {"results", std::move(results)}}));
}

void find_text_in_document(AppState& state, std::string_view text)
{
    // A copy of its own, so the text outlasts whatever the commands below do to the storage behind
    // the view.
    const std::string query(text);
    show_navigation_tab(state, "results");
    if (auto shown = dispatch_command(state, "view.navigationPane", json::Value::object({{"value", true}})); !shown)
        show_notice(state, shown.error());
    // Its answer is not examined: finding nothing is not a fault of the search box.
    (void)dispatch_command(state, "edit.find", json::Value::object({{"text", query}}));
}

void draw_command_search(AppState& state)
{
    // Must come before the open test, so that a request opens the box in this very frame.
    take_command_search_requests(state);
    CommandSearchState& search = state.chrome.search;
    if (!search.open || !state.session.commands)
        return;
    const bool rtl = state.interface_language == "ar";
    const ThemePalette palette = current_palette(state);
    const bool dark = interface_is_dark(state);
    const ImU32 text_colour = dark ? IM_COL32(225, 226, 228, 255) : IM_COL32(40, 39, 38, 255);
    const ImU32 weak = dark ? IM_COL32(160, 162, 166, 255) : IM_COL32(110, 108, 106, 255);
    const ImU32 hover = dark ? IM_COL32(60, 63, 68, 255) : IM_COL32(225, 230, 238, 255);
    (void)palette;

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float padding = 10;
    const float width = kQueryWidth + 2 * padding;
    // Centred near the top of the window: the box is 380 + 2 * 10 = 400 wide, so in a window 1200
    // wide it starts 400 from the left edge. The height of 0 set next lets the content decide it.
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + (viewport->Size.x - width) / 2, viewport->Pos.y + 4));
    ImGui::SetNextWindowSize(ImVec2(width, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding, padding));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
    // The false argument turns key repeat off, so a held key acts once.
    const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    // The choice is only recorded while the window is being built. It is carried out after `End`
    // and `PopStyleVar`, so a command never runs in the middle of this window's drawing.
    const engine::CommandSpec* chosen = nullptr;
    bool find = false;
    if (ImGui::Begin("norvel_command_search", nullptr, flags)) {
        ImGui::SetWindowFocus();
        // The box asks for the keyboard every frame: typing always goes to it.
        if (search.focus || !ImGui::IsAnyItemActive())
            ImGui::SetKeyboardFocusHere();
        // The flag forces the focus for one frame. After that the box takes the keyboard only
        // while no item is active, which lets a mouse press on a row finish as a click.
        search.focus = false;
        std::string shown = shown_query(search.query);
        const std::string hint(tr("Type a command, e.g. \"insert table\""));
        ImGui::SetNextItemWidth(kQueryWidth);
        const ImVec2 box_at = ImGui::GetCursorScreenPos();
        // The generation is part of the widget's id, so a new number makes the toolkit see a new
        // box and drop the text it held for the old one.
        const std::string box_id = "##command_query" + std::to_string(search.generation);
        if (ImGui::InputTextWithHint(box_id.c_str(), hint_label(hint, rtl).c_str(), shown.data(), shown.capacity() + 1,
                                     ImGuiInputTextFlags_CallbackResize, grow_query, &shown))
            search.query = without_zero_width_spaces(shown);
        // Reads the rectangle of the last item, so it has to stay directly after the query box.
        const ImVec2 box_end(box_at.x + kQueryWidth, ImGui::GetItemRectMax().y);
        // The toolkit's box cannot shape Arabic: the text layer draws the query over it, at the
        // box's leading edge, with the caret after it.
        if (needs_text_layer(search.query)) {
            // The direction follows the typed text, not the interface, so it may differ from
            // `rtl`.
            const bool query_rtl = doc::first_strong_char_class(search.query);
            ImDrawList* box = ImGui::GetWindowDrawList();
            const ImVec2 pad = ImGui::GetStyle().FramePadding;
            // Paints over the toolkit's own rendering of the text, one pixel inside the frame so
            // that the frame's edge stays visible.
            box->AddRectFilled(ImVec2(box_at.x + 1, box_at.y + 1), ImVec2(box_end.x - 1, box_end.y - 1),
                               ImGui::GetColorU32(ImGuiCol_FrameBg), ImGui::GetStyle().FrameRounding);
            const ChromeTextSize extent = chrome_text_size(kFontSize, search.query, query_rtl);
            const float x = query_rtl ? box_end.x - pad.x - extent.width : box_at.x + pad.x;
            const float y = (box_at.y + box_end.y - extent.height) / 2;
            chrome_text(box, kFontSize, ImVec2(x, y), text_colour, search.query, query_rtl);
            const float caret = query_rtl ? x - 1 : x + extent.width + 1;
            box->AddLine(ImVec2(caret, box_at.y + pad.y), ImVec2(caret, box_end.y - pad.y), text_colour, 1);
        }
        state.widgets.push_back({"commandSearch.query", Rect{{box_at.x, box_at.y}, {box_end.x, box_end.y}}, true, false});
        if (search.query.empty())
            note_drawn_text(hint);
        const std::string trimmed(base::trim_whitespace(search.query));

        if (trimmed.empty()) {
            const std::string heading(tr("Suggested"));
            note_drawn_text(heading);
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const ChromeTextSize extent = chrome_text_size(kHeadingSize, heading, rtl);
            // Text put straight into the draw list takes no room in the layout, so this reserves
            // the heading's height before the rows.
            ImGui::Dummy(ImVec2(kQueryWidth, extent.height + 4));
            chrome_text(ImGui::GetWindowDrawList(), kHeadingSize,
                        ImVec2(rtl ? at.x + kQueryWidth - extent.width : at.x, at.y + 2), weak, heading, rtl);
        }
        const std::vector<const engine::CommandSpec*> results =
            command_search_results(state.session.commands->specs, search.query, state.interface_language);
        // Enter takes the first match. A row clicked in the same frame is handled later and
        // replaces it.
        if (enter && !results.empty())
            chosen = results.front();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const std::size_t shown_rows = std::min(results.size(), kCommandSearchRows);
        // Draws one row and tells whether it was clicked. The id names both the toolkit's button
        // and the widget record, so it must be unique among the rows.
        auto row = [&](const std::string& id, std::string_view label, std::string_view shortcut) {
            // Taken before the button, which moves the cursor on to the next row.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(kQueryWidth, kRowHeight));
            const Rect box{{at.x, at.y}, {at.x + kQueryWidth, at.y + kRowHeight}};
            // Drawn before the label so that the highlight lies beneath the text.
            if (ImGui::IsItemHovered())
                dl->AddRectFilled(at, ImVec2(box.max.x, box.max.y), hover, 4);
            state.widgets.push_back({id, box, true, false});
            note_drawn_text(label);
            const ChromeTextSize extent = chrome_text_size(kFontSize, label, rtl);
            const float y = at.y + (kRowHeight - extent.height) / 2;
            chrome_text(dl, kFontSize, ImVec2(rtl ? box.max.x - 8 - extent.width : at.x + 8, y), text_colour, label, rtl);
            // The shortcut stands at the edge opposite the label and on the label's height. It is
            // always laid out left to right, since it holds key names.
            if (!shortcut.empty()) {
                note_drawn_text(shortcut);
                const ChromeTextSize keys = chrome_text_size(kFontSize, shortcut, false);
                chrome_text(dl, kFontSize, ImVec2(rtl ? at.x + 8 : box.max.x - 8 - keys.width, y), weak, shortcut, false);
            }
            return clicked;
        };
        for (std::size_t i = 0; i < shown_rows; ++i) {
            const engine::CommandSpec& spec = *results[i];
            const std::string_view label = translate_to_string(spec.label);
            const std::string shortcut = command_shortcut_text(spec.shortcut);
            if (row("commandSearch.result:" + std::string(spec.id), label, shortcut))
                chosen = &spec;
        }
        // Offered for any query that is not blank, even when commands match. Enter chooses it only
        // when none do. `row` has to stand first in the condition: the other way round, the row
        // would not be drawn in the frame Enter is pressed.
        if (!trimmed.empty()) {
            ImGui::Separator();
            const std::array<FillArgument, 1> args{FillArgument{"text", trimmed}};
            const std::string label = tr_fill(tr_for_direction("Find “{text}” in the document"), args);
            if (row("commandSearch.find", label, {}) || (enter && results.empty()))
                find = true;
        }
    }
    ImGui::End();
    ImGui::PopStyleVar();

    // A chosen command goes before the document search, and both go before Escape. Each path
    // resets the box and asks for the keyboard to return to the page.
    if (chosen) {
        // The id is copied because the command may change the table that `chosen` points into. The
        // box is reset before the dispatch, so a command that opens the search again is not
        // undone.
        const std::string id(chosen->id);
        search = CommandSearchState{};
        state.canvas_focus_request = true;
        // The result is not shown: a command that cannot run says so through its own notice.
        (void)dispatch_command(state, id, json::Value::object());
    } else if (find) {
        // Has to be copied before the reset on the next line clears the query.
        const std::string text(base::trim_whitespace(search.query));
        search = CommandSearchState{};
        state.canvas_focus_request = true;
        find_text_in_document(state, text);
    } else if (escape) {
        search = CommandSearchState{};
        state.canvas_focus_request = true;
    }
}

void command_search_shortcut(AppState& state, std::vector<InputEvent>& events)
{
    if (state.dialog || window_layout(state) != "workspace")
        return;
    bool asked = false;
    // Press and release of the chord are both taken out, so the page sees neither, but only a
    // press asks for the box.
    std::erase_if(events, [&](const InputEvent& e) {
        const auto* key = std::get_if<KeyEvent>(&e);
        const bool chord = key && key->key.name == "KeyK" && (key->modifiers.ctrl || key->modifiers.command) &&
                           !key->modifiers.alt && !key->modifiers.shift && !key->modifiers.mac_command;
        asked = asked || (chord && key->pressed);
        return chord;
    });
    // Dispatched once after the list is filtered, however many presses the frame held.
    if (asked)
        (void)dispatch_command(state, "ui.dialog", json::Value::object({{"name", "commands"}}));
}

}
