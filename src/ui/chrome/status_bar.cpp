/*
 * Draws the strip along the window's bottom edge afresh each frame from the session's state. The
 * text items are built and measured first; then the zoom and view controls are placed from the far
 * edge, and the items fill the near side until the room runs out. Clicks on the bar's own controls
 * set one pending command, which is dispatched once the window has been closed. The language menu
 * differs: it dispatches from inside its popup. What is drawn is also recorded in the state's
 * widget list, with the rectangle it took.
 */
#include "ui/chrome/status_bar.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "doc/story.h"
#include "engine/layout_caret_geometry.h"
#include "engine/selection.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/plain_view.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/menu_bar_choices.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>

namespace calvera::ui {

namespace {

constexpr float kFontSize = 12;
constexpr float kItemGap = 14;
constexpr float kEdgeMargin = 12;
constexpr float kItemPadding = 6;
constexpr float kViewButton = 22;
constexpr float kSliderWidth = 100;
constexpr float kZoomTextWidth = 44;
constexpr double kMinZoom = 10, kMaxZoom = 500;

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

struct Palette {
    ImU32 fill, border, text, hover, accent, muted;
};

// The values are matched to the fields by position: fill, border, text, hover, accent, muted.
// Reordering the struct means reordering both lists.
Palette palette(const AppState& state)
{
    if (interface_is_dark(state))
        return {IM_COL32(32, 33, 36, 255), IM_COL32(60, 62, 66, 255), IM_COL32(214, 215, 218, 255),
                IM_COL32(56, 58, 63, 255), IM_COL32(120, 170, 240, 255), IM_COL32(140, 142, 146, 255)};
    return {IM_COL32(243, 242, 241, 255), IM_COL32(214, 212, 209, 255), IM_COL32(50, 49, 48, 255),
            IM_COL32(225, 223, 221, 255), IM_COL32(43, 87, 154, 255), IM_COL32(130, 128, 126, 255)};
}

// The body's word count, counted again only after the document changed: a long document is not
// counted every frame.
std::uint64_t body_word_count(const engine::Session& session)
{
    struct Cached {
        // Kept only to compare addresses; it is never dereferenced, so it may outlive the session.
        const void* session = nullptr;
        std::uint64_t generation = 0, revision = 0, words = 0;
    };
    static Cached cached;
    // A difference in any one of the three forces a recount. There is a single cache slot, so
    // drawing two sessions in turn would count on every call.
    if (cached.session != &session || cached.generation != session.generation ||
        cached.revision != session.revision) {
        cached = {&session, session.generation, session.revision,
                  doc::story_word_count(session.document, doc::StoryRef::body())};
    }
    return cached.words;
}

// The caret's page (1-based) and the page count, as the print layout made them.
std::pair<std::size_t, std::size_t> caret_page(AppState& state)
{
    engine::Session& session = state.session;
    const engine::LayoutCaretGeometry geometry(engine::session_layout(session));
    const std::size_t pages = geometry.page_count();
    // A zero-based page. It stands in for the caret when everything is selected, and otherwise is
    // passed as a hint to the caret lookup.
    const std::size_t hint = static_cast<std::size_t>(state.canvas->current_page);
    std::size_t page = 1;
    if (engine::is_whole_story_selected(session)) {
        // The canvas may still hold a page the layout no longer has: a hint of 7 with 5 pages
        // gives min(4, 7) + 1 = 5. With no pages at all the result is page 1.
        page = std::min(pages > 0 ? pages - 1 : 0, hint) + 1;
    } else if (const auto rect = geometry.caret_rect(session.selection.focus, hint)) {
        page = rect->page + 1;
    }
    return {page, pages};
}

// The language of the text at the caret: the first run of its paragraph that says one, else the
// document's default, else the user's locale.
std::string caret_language(const engine::Session& session)
{
    const doc::Pos& focus = session.selection.focus;
    if (const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path)) {
        for (const auto& run : paragraph->runs()) {
            // A run of zero length holds no text, so its language does not count.
            if (run.len == 0)
                continue;
            if (run.props->lang)
                return std::string(run.props->lang.view());
            break;
        }
    }
    if (session.document.styles->defaultChr.lang)
        return std::string(session.document.styles->defaultChr.lang.view());
    return "en-US";
}

// One text entry of the near side, measured before anything is placed so that the bar can tell
// whether it fits.
struct Item {
    std::string id;
    std::string text;
    float width = 0;
    float height = 0;
};

Item text_item(std::string id, std::string_view text, bool rtl)
{
    const ChromeTextSize size = chrome_text_size(kFontSize, text, rtl);
    // The width takes in the padding on both sides, so a text 40 wide makes an item of 52. The
    // height is the text's alone and serves to centre it in the bar.
    return {std::move(id), std::string(text), size.width + 2 * kItemPadding, size.height};
}

void paint_view_glyph(ImDrawList* dl, const Rect& r, std::string_view command, ImU32 colour)
{
    // The glyphs are built from offsets around the centre of the rectangle, so they stay centred
    // in a button of another size but do not scale with it. A command that matches neither of the
    // first two names gets the globe.
    const float cx = (r.min.x + r.max.x) / 2, cy = (r.min.y + r.max.y) / 2;
    if (command == "view.readMode") {
        // An open book.
        dl->AddRect(ImVec2(cx - 7, cy - 5), ImVec2(cx, cy + 5), colour, 1);
        dl->AddRect(ImVec2(cx, cy - 5), ImVec2(cx + 7, cy + 5), colour, 1);
    } else if (command == "view.printLayout") {
        // A page with lines of text.
        dl->AddRect(ImVec2(cx - 5, cy - 7), ImVec2(cx + 5, cy + 7), colour, 1);
        for (int i = 0; i < 3; ++i)
            dl->AddLine(ImVec2(cx - 3, cy - 3 + 3.0f * i), ImVec2(cx + 3, cy - 3 + 3.0f * i), colour);
    } else {
        // A globe.
        dl->AddCircle(ImVec2(cx, cy), 6.5f, colour, 16);
        dl->AddLine(ImVec2(cx - 6.5f, cy), ImVec2(cx + 6.5f, cy), colour);
        dl->AddLine(ImVec2(cx, cy - 6.5f), ImVec2(cx, cy + 6.5f), colour);
    }
}

// Opening and beginning the popup must use this same name from the same window, because the
// toolkit derives a popup's identity from both.
constexpr std::string_view kLanguageMenuPopup = "nv_status_language_menu";
constexpr float kLanguageMenuWidth = 210;

// A missing key and a value that is not a string both read as empty, which the menu takes as not
// set.
std::string text_member(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// A row of the menu, recorded as "status.language:<key>" for the frame's widget records.
void record_row(AppState& state, std::string_view key)
{
    // Takes the rectangle of the last item, so each call has to come after its own row and before
    // the next row is submitted.
    state.widgets.push_back({"status.language:" + std::string(key), last_item_rect(), true, false});
}

// The popup of the language item: the scope, the language, the pinned variety and the writing
// mode as submenus, detection on or off, and the Language tab for the rest. The setting is the
// document's, read through the command that parses it, so the menu shows what the commands change.
void language_status_menu(AppState& state, bool rtl)
{
    // Asked again on every frame the menu is open. If the command fails, an empty object takes the
    // reply's place, so the menu still opens with scope, pin and mode unset.
    TabResult reply = dispatch_command(state, "language.state", json::Value::object());
    const json::Value setting = reply && reply->is_object() ? std::move(*reply) : json::Value::object();
    const std::string scope = text_member(setting, "scope"), pin = text_member(setting, "pin");
    const std::string mode = text_member(setting, "mode");
    const json::Value* detect_value = setting.get("detect");
    // Detection counts as on unless the setting holds a real boolean false; a missing or mistyped
    // value leaves it on.
    const bool detect = !detect_value || !detect_value->is_bool() || detect_value->boolean();
    const std::string caret = caret_language(state.session);
    // The part from "##" on is not shown but counts towards the toolkit's identity for the row, so
    // two rows stay distinct even if their translations are the same.
    const auto label = [&](std::string_view english, std::string_view id) {
        note_drawn_text(tr(english));
        return widget_label(tr(english), rtl) + "##" + std::string(id);
    };

    if (ImGui::BeginMenu(label("Scope", "scope").c_str())) {
        language_scope_menu(state, scope);
        ImGui::EndMenu();
    }
    record_row(state, "scope");
    if (ImGui::BeginMenu(label("Language", "language").c_str())) {
        for (const MenuEntry& entry : language_menu_entries()) {
            // An entry's parameters are JSON text. If they do not parse, the row is still listed,
            // but without a check mark and with empty parameters for its command.
            auto params = json::parse(entry.params);
            const json::Value chosen = params ? std::move(*params) : json::Value::object();
            const std::string lang = text_member(chosen, "lang");
            // The mark follows the language at the caret, not the document's setting. Case is
            // ignored, so "en-us" matches "en-US".
            const bool checked = !lang.empty() && base::equals_ignore_ascii_case(lang, caret);
            if (ImGui::MenuItem(widget_label(tr(entry.label), rtl).c_str(), nullptr, checked)) {
                // A failure is reported as a notice, and the popup closes either way.
                if (auto set = dispatch_command(state, entry.command, chosen); !set)
                    show_notice(state, set.error());
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::EndMenu();
    }
    record_row(state, "language");
    if (ImGui::BeginMenu(label("Variety (pin only)", "variety").c_str())) {
        // Without a pinned variety the submenu is built for the caret's language. The pin itself
        // is passed separately, still empty, so the two cases can be told apart.
        const std::string tag = pin.empty() ? caret : pin;
        language_pin_menu(state, tag.empty() ? std::nullopt : std::optional<std::string_view>(tag), std::nullopt, pin);
        ImGui::EndMenu();
    }
    record_row(state, "variety");
    if (ImGui::BeginMenu(label("Writing mode (pin only)", "mode").c_str())) {
        language_mode_menu(state, mode);
        ImGui::EndMenu();
    }
    record_row(state, "mode");
    // The click is only noted here and acted on after the last row, so both remaining rows are
    // submitted and recorded in the frame of the click as well.
    const bool detect_clicked =
        ImGui::MenuItem(label(detect ? "Turn off detection" : "Turn on detection", "detect").c_str());
    record_row(state, "detect");
    ImGui::Separator();
    const bool more_clicked = ImGui::MenuItem(label("More...", "more").c_str());
    record_row(state, "more");
    if (detect_clicked) {
        if (auto turned = dispatch_command(state, "language.detect", json::Value::object({{"on", !detect}})); !turned)
            show_notice(state, turned.error());
        ImGui::CloseCurrentPopup();
    }
    // The reply is discarded, so no notice appears if the tab cannot be shown.
    if (more_clicked) {
        (void)dispatch_command(state, "ui.tab", json::Value::object({{"tab", "Language"}}));
        ImGui::CloseCurrentPopup();
    }
}

}

int status_zoom_percent(float fraction)
{
    const double f = std::clamp(static_cast<double>(fraction), 0.0, 1.0);
    const double percent = f <= 0.5 ? kMinZoom + (100 - kMinZoom) * (f / 0.5) : 100 + (kMaxZoom - 100) * ((f - 0.5) / 0.5);
    return static_cast<int>(std::lround(percent));
}

// The inverse of `status_zoom_percent`, apart from its rounding: 55 gives 0.25 and 300 gives 0.75.
// Both functions must change together, or the thumb would part from the pointer during a drag.
float status_zoom_fraction(double percent)
{
    // Clamping would let a NaN through to the thumb's position, so a non-finite value is caught
    // first and shown at the 100 % mark.
    if (!std::isfinite(percent))
        return 0.5f;
    const double p = std::clamp(percent, kMinZoom, kMaxZoom);
    const double f = p <= 100 ? 0.5 * (p - kMinZoom) / (100 - kMinZoom) : 0.5 + 0.5 * (p - 100) / (kMaxZoom - 100);
    return static_cast<float>(f);
}

// Looks for the whole tag first, then for its language part alone, and at last returns the tag
// itself. "fr-CA" is not listed and becomes "French"; "ja-JP" has no entry of either kind and
// comes back unchanged.
std::string language_display_name(std::string_view tag)
{
    struct Known {
        std::string_view tag, name;
    };
    // The table keeps the English names and they are translated on return, so the result follows
    // the interface language of the moment.
    static constexpr std::array kKnown = {
        Known{"en-US", tr_noop("English (United States)")}, Known{"en-GB", tr_noop("English (United Kingdom)")},
        Known{"ar-SA", tr_noop("Arabic (Saudi Arabia)")},    Known{"ar-EG", tr_noop("Arabic (Egypt)")},
        Known{"fr-FR", tr_noop("French (France)")},          Known{"de-DE", tr_noop("German (Germany)")},
        Known{"es-ES", tr_noop("Spanish (Spain)")},          Known{"it-IT", tr_noop("Italian (Italy)")},
        Known{"pt-BR", tr_noop("Portuguese (Brazil)")},      Known{"en", tr_noop("English")},
        Known{"ar", tr_noop("Arabic")},                      Known{"fr", tr_noop("French")},
        Known{"de", tr_noop("German")},                      Known{"es", tr_noop("Spanish")},
        Known{"it", tr_noop("Italian")},                     Known{"pt", tr_noop("Portuguese")},
    };
    // Tags compare ignoring case and the separator: "AR_sa" is "ar-SA".
    auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // The cast to unsigned char matters: `std::tolower` is undefined for the negative
            // values a plain char can hold.
            const char x = a[i] == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
            const char y = b[i] == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(b[i])));
            if (x != y)
                return false;
        }
        return true;
    };
    for (const Known& known : kKnown) {
        if (same(known.tag, tag))
            return std::string(tr(known.name));
    }
    // A region not listed still names its language.
    const std::string_view primary = tag.substr(0, tag.find_first_of("-_"));
    for (const Known& known : kKnown) {
        if (known.tag.find('-') == std::string_view::npos && same(known.tag, primary))
            return std::string(tr(known.name));
    }
    return std::string(tag);
}

// Expects the size of the whole window and takes the bottom `kStatusBarHeight` of it. It must run
// inside a toolkit frame, and its command may change the state before it returns.
void draw_status_bar(AppState& state, float width, float height)
{
    const Palette colours = palette(state);
    const bool rtl = state.interface_language == "ar";
    const float top = height - kStatusBarHeight;
    engine::Session& session = state.session;
    // Read mode wins over the stored view mode, so a document in plain mode that is being read
    // still shows page numbers.
    const bool plain = session.view.mode == engine::ViewMode::Plain && !session.view.readMode;

    const auto [page, pages] = caret_page(state);
    const std::string page_number = std::to_string(page), page_count = std::to_string(pages);
    const std::array<FillArgument, 2> page_args{FillArgument{"page", page_number}, FillArgument{"pages", page_count}};
    const std::string words = std::to_string(body_word_count(session));
    const std::array<FillArgument, 1> word_args{FillArgument{"words", words}};
    const std::string zoom_text = std::to_string(std::lround(session.view.zoom * 100.0)) + "%";

    // The order here is also the order of priority: when the window is narrow, the items added
    // last are the first to go.
    std::vector<Item> near_items;
    // Plain view has no pages: the caret's line and column stand in their place.
    if (plain)
        near_items.push_back(text_item("status.position", plain_caret_position_text(state), rtl));
    else
        near_items.push_back(text_item("status.page", tr_fill(tr("Page {page} of {pages}"), page_args), rtl));
    // A selection counts its own words beside the body's; a lone picture or object has none to count.
    const std::uint64_t selected =
        session.selection.collapsed() ? 0 : doc::count_words(engine::selected_text(session));
    // A selection with words takes the same form in every view, such as "12 of 340 words". The
    // plain view's own wording appears only when no words are selected.
    if (plain && selected == 0) {
        near_items.push_back(text_item("status.words", plain_word_count_text(state, body_word_count(session)), rtl));
    } else if (selected > 0) {
        const std::string selected_words = std::to_string(selected);
        const std::array<FillArgument, 2> selected_args{FillArgument{"selected", selected_words},
                                                        FillArgument{"words", words}};
        near_items.push_back(
            text_item("status.words", tr_fill(tr("{selected} of {words} words"), selected_args), rtl));
    } else {
        near_items.push_back(text_item("status.words", tr_fill(tr("{words} words"), word_args), rtl));
    }
    // In a part story other than a text box (a part that is gone counts too), the bar says so.
    if (const doc::StoryRef story = session.selection.focus.story; story.is_part()) {
        const doc::Part* part = session.document.parts->get(story.id);
        if (!part || part->kind != doc::PartKind::TextBox)
            near_items.push_back(text_item("status.story", tr("Editing header/footer"), rtl));
    }
    near_items.push_back(text_item("status.language", language_display_name(caret_language(session)), rtl));
    near_items.push_back(
        text_item("status.proofing", session.view.proofing ? tr("Spelling: on") : tr("Spelling: off"), rtl));
    if (session.document.settings->trackChanges)
        near_items.push_back(text_item("status.trackChanges", tr("Track Changes: On"), rtl));
    if (session.options.overtype)
        near_items.push_back(text_item("status.overtype", tr("Overtype"), rtl));

    ImGui::SetNextWindowPos(ImVec2(0, top));
    ImGui::SetNextWindowSize(ImVec2(width, kStatusBarHeight));
    // No padding or border, because everything below is placed in coordinates of the whole window.
    // Both pushes are undone by the single pop after `End`.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBackground;
    // Holds at most one command a frame; a later control that is clicked or dragged replaces an
    // earlier one.
    std::optional<std::pair<std::string, json::Value>> command;
    // When `Begin` returns false only the contents are skipped; `End` and the style pop below must
    // still run.
    if (ImGui::Begin("norvel_status_bar", nullptr, flags)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        ImFont* font = ImGui::GetFont();
        dl->AddRectFilled(ImVec2(0, top), ImVec2(width, height), colours.fill);
        dl->AddLine(ImVec2(0, top + 0.5f), ImVec2(width, top + 0.5f), colours.border);
        const float item_top = top + 4, item_bottom = height - 4;
        // The near end is the start edge (the right one in the Arabic interface); the view
        // controls stand at the far end.
        float near = rtl ? width - kEdgeMargin : kEdgeMargin;
        // The two cursors move towards each other. In a left-to-right window 800 wide, `near`
        // starts at 12 and `far` at 788.
        float far = rtl ? kEdgeMargin : width - kEdgeMargin;
        // Cuts the next rectangle at the near cursor and moves the cursor past it and the gap: 60
        // wide at 12 takes 12 to 72, and the next item starts at 86.
        auto take_near = [&](float w) {
            const Rect r = rtl ? Rect{{near - w, item_top}, {near, item_bottom}} : Rect{{near, item_top}, {near + w, item_bottom}};
            near += rtl ? -(w + kItemGap) : w + kItemGap;
            return r;
        };
        // The mirror image from the other edge, with a gap of 4. From 788 the zoom text takes 744
        // to 788 and the slider 640 to 740.
        auto take_far = [&](float w) {
            const Rect r = rtl ? Rect{{far, item_top}, {far + w, item_bottom}} : Rect{{far - w, item_top}, {far, item_bottom}};
            far += rtl ? w + 4 : -(w + 4);
            return r;
        };
        // Provides only the click and hover test and paints nothing; the caller draws the look.
        // The hover is asked for at once, since it refers to the last item submitted.
        auto button = [&](const std::string& id, const Rect& r) {
            ImGui::SetCursorScreenPos(im(r.min));
            const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(r.width(), r.height()));
            return std::pair{clicked, ImGui::IsItemHovered()};
        };

        // The far end first, so that the near items know where to stop.
        const Rect zoom_box = take_far(kZoomTextWidth);
        const Rect slider = take_far(kSliderWidth);
        static constexpr std::array<std::string_view, 3> kViews = {"view.readMode", "view.printLayout",
                                                                   "view.webLayout"};
        // Filled from the last index down. The test lowers the unsigned index before the body uses
        // it, so the loop ends cleanly after 0.
        std::array<Rect, 3> view_boxes{};
        // From the far end inward the order is web, print, read, so they read read-print-web.
        for (std::size_t i = kViews.size(); i-- > 0;)
            view_boxes[i] = take_far(kViewButton);
        // Keeps a full item gap before the view buttons. In the 800-wide window the three buttons
        // leave `far` at 558, so near items must end by 544.
        const float near_limit = rtl ? far + kItemGap : far - kItemGap;

        std::optional<Rect> language_item;
        for (const Item& item : near_items) {
            const float room = rtl ? near - near_limit : near_limit - near;
            // Stops at the first item that does not fit, even if a shorter one follows, so the
            // items shown are always an unbroken run from the start of the list.
            if (item.width > room)
                break;
            const Rect r = take_near(item.width);
            const auto [clicked, hovered] = button(item.id, r);
            if (hovered)
                dl->AddRectFilled(im(r.min), im(r.max), colours.hover, 3);
            if (hovered && item.id == "status.overtype")
                show_tooltip(tr("Click to switch back to inserting"), rtl);
            note_drawn_text(item.text);
            chrome_text(dl, kFontSize, ImVec2(r.min.x + kItemPadding, (r.min.y + r.max.y - item.height) / 2), colours.text,
                        item.text, rtl);
            state.widgets.push_back({item.id, r, true, false});
            // Remembered only when the item was really placed; the menu needs its rectangle and is
            // not drawn without it.
            if (item.id == "status.language")
                language_item = r;
            if (!clicked)
                continue;
            // Items with no branch here, such as the header and footer note or the plain view's
            // position, are recorded like the rest but do nothing when clicked.
            if (item.id == "status.page" && !plain)
                command = {"ui.dialog", json::Value::object({{"name", "goto"}})};
            else if (item.id == "status.words")
                command = {"review.wordCount", json::Value::object()};
            else if (item.id == "status.language")
                ImGui::OpenPopup(kLanguageMenuPopup.data());
            else if (item.id == "status.proofing")
                command = {"review.proofing", json::Value::object()};
            else if (item.id == "status.overtype")
                command = {"text.overtype", json::Value::object({{"value", false}})};
        }

        // The language menu opens above its item, which stands at the window's bottom edge.
        if (language_item) {
            // A vertical pivot of 1 puts the popup's bottom edge on the item's top edge, and the
            // horizontal pivot lines up the right edges in a right-to-left interface. The position
            // is set only as the popup appears.
            ImGui::SetNextWindowPos(ImVec2(rtl ? language_item->max.x : language_item->min.x, language_item->min.y),
                                    ImGuiCond_Appearing, ImVec2(rtl ? 1.0f : 0.0f, 1.0f));
            ImGui::SetNextWindowSize(ImVec2(kLanguageMenuWidth, 0));
            // The bar's zero padding is still in force here, so the popup needs its own. It is
            // popped straight after `BeginPopup`, before the contents, to keep the push and pop
            // balanced whether or not the popup is open.
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
            const bool open = ImGui::BeginPopup(kLanguageMenuPopup.data());
            ImGui::PopStyleVar();
            if (open) {
                language_status_menu(state, rtl);
                ImGui::EndPopup();
            }
        }

        for (std::size_t i = 0; i < kViews.size(); ++i) {
            const std::string id(kViews[i]);
            // Read mode is tested first for each button, so at most one is checked; plain view
            // checks none.
            const bool checked = id == "view.readMode"      ? session.view.readMode
                                 : id == "view.printLayout" ? !session.view.readMode && session.view.mode == engine::ViewMode::Print
                                                            : !session.view.readMode && session.view.mode == engine::ViewMode::Web;
            const auto [clicked, hovered] = button(id, view_boxes[i]);
            if (checked || hovered)
                dl->AddRectFilled(im(view_boxes[i].min), im(view_boxes[i].max), colours.hover, 3);
            paint_view_glyph(dl, view_boxes[i], id, checked ? colours.accent : colours.text);
            state.widgets.push_back({id, view_boxes[i], true, checked});
            if (clicked)
                command = {id, json::Value::object()};
        }

        // The slider: a track with a mark at 100 % and a thumb; a press or a drag on it sets the zoom.
        {
            const float cy = (slider.min.y + slider.max.y) / 2;
            // The inset keeps the thumb, 2.5 to either side of its centre, inside the slider's box
            // at both ends.
            const float x0 = slider.min.x + 6, x1 = slider.max.x - 6;
            ImGui::SetCursorScreenPos(im(slider.min));
            ImGui::InvisibleButton("status.zoomSlider", ImVec2(slider.width(), slider.height()));
            const bool active = ImGui::IsItemActive();
            dl->AddLine(ImVec2(x0, cy), ImVec2(x1, cy), colours.muted, 1);
            const float mid = rtl ? x1 - (x1 - x0) / 2 : x0 + (x1 - x0) / 2;
            dl->AddLine(ImVec2(mid, cy - 4), ImVec2(mid, cy + 4), colours.muted, 1);
            const float f = status_zoom_fraction(session.view.zoom * 100.0);
            const float thumb = rtl ? x1 - f * (x1 - x0) : x0 + f * (x1 - x0);
            dl->AddRectFilled(ImVec2(thumb - 2.5f, cy - 6), ImVec2(thumb + 2.5f, cy + 6), colours.text, 1);
            // The slider stays active while the button is held, even with the pointer outside it.
            // On a track from 646 to 734, a pointer at 668 gives 22 / 88 = 0.25, hence 55 %; right
            // to left the same point gives 0.75, hence 300 %.
            if (active && ImGui::IsMouseDown(ImGuiMouseButton_Left) && x1 > x0) {
                const float at = (ImGui::GetIO().MousePos.x - x0) / (x1 - x0);
                const int percent = status_zoom_percent(rtl ? 1 - at : at);
                // Compared as whole percents, so holding the pointer still does not send the same
                // zoom again every frame.
                if (percent != static_cast<int>(std::lround(session.view.zoom * 100.0)))
                    command = {"view.zoom", json::Value::object({{"value", percent}})};
            }
            state.widgets.push_back({"status.zoomSlider", slider, true, false});
        }

        // The percentage: a click sets 100 % again.
        {
            note_drawn_text(zoom_text);
            const auto [clicked, hovered] = button("status.zoom", zoom_box);
            if (hovered)
                dl->AddRectFilled(im(zoom_box.min), im(zoom_box.max), colours.hover, 3);
            const ImVec2 extent = font->CalcTextSizeA(kFontSize, FLT_MAX, 0, zoom_text.c_str());
            dl->AddText(font, kFontSize,
                        ImVec2((zoom_box.min.x + zoom_box.max.x - extent.x) / 2, (zoom_box.min.y + zoom_box.max.y - extent.y) / 2),
                        colours.text, zoom_text.c_str());
            state.widgets.push_back({"status.zoom", zoom_box, true, false});
            if (clicked)
                command = {"view.zoom100", json::Value::object()};
        }
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    // Runs after the window and its styles are closed, so a command that changes the document or
    // the view cannot disturb a bar that is half drawn.
    if (command) {
        if (auto reply = dispatch_command(state, command->first, command->second); !reply)
            show_notice(state, reply.error());
    }
}

}
