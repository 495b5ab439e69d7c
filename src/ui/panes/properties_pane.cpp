/*
 * Draws a pane of command buttons that follows the selection. In each frame properties_context
 * sorts the session into one context, properties_sections gives the fixed cards for it, and
 * properties_pane paints those cards downwards until the room runs out. A click is only noted
 * while drawing and dispatched at the end, with parameters from kDefaults, because a button here
 * has no dialog of its own to ask for them. Whether the pane is open is kept in state.ui under
 * kPaneId, which the header's close button and the ui.propertiesPane command both write.
 */
#include "ui/panes/properties_pane.h"

#include "base/utf8.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "engine/cmd/file/agents.h"
#include "engine/command_table.h"
#include "ui/chrome/chrome_text.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/side_panes.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/theme/command_icons.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace calvera::ui {
namespace {

using panes_detail::im;
using SV = std::string_view;

// The key of the stored open state as well as the header's id; reading and writing must use the
// same one.
constexpr std::string_view kPaneId = "properties_pane";
constexpr float kCardGap = 8;
constexpr float kCardRounding = 10;
constexpr float kAccentStrip = 4;
constexpr float kTitleSize = 11.5f;
constexpr float kTitleRow = 22;
constexpr float kButtonHeight = 24;
// A button's height plus 4 between rows, so it has to grow with kButtonHeight.
constexpr float kButtonPitch = 28;
constexpr float kColumnGap = 6;
constexpr float kButtonInset = 8;
constexpr float kLabelSize = 10.5f;
constexpr float kIcon = 16;

using T = PropertiesTab;

// Command ids in reading order, two to a row. A card that is cut short loses the last ones, so the
// more useful belong in front. An id missing from the command table would show as its own label.
constexpr SV kDocDocument[] = {"file.properties", "review.wordCount", "file.accessibility", "review.spelling"};
constexpr SV kDocLayout[] = {"layout.margins", "layout.orientation", "layout.size", "layout.pageSetup"};
constexpr SV kDocStyle[] = {"para.normal", "para.heading1", "para.heading2", "view.stylesPane"};
constexpr SV kParaParagraph[] = {"para.alignLeft", "para.alignCenter", "para.alignRight",
                                 "para.justify",   "para.lineSpacing", "para.dialog"};
constexpr SV kParaStyle[] = {"para.normal",   "para.heading1",   "para.heading2",
                             "para.heading3", "view.stylesPane", "format.clear"};
constexpr SV kParaDocument[] = {"review.wordCount", "review.spelling"};
// Direction comes first here, and right alignment stands before left, the reverse of
// kParaParagraph.
constexpr SV kArabicParagraph[] = {"para.rtl",         "para.ltr",         "para.alignRight",
                                   "para.alignCenter", "para.alignLeft",   "para.justify"};
constexpr SV kArabicStyle[] = {"review.tashkeelOpen", "review.tashkeelRemove", "review.vowelize", "view.stylesPane"};
constexpr SV kArabicDocument[] = {"review.spelling", "review.wordCount"};
constexpr SV kTableTable[] = {"table.properties", "table.borders", "table.shading",
                              "table.autofit",    "table.rtl",     "table.deleteTable"};
constexpr SV kTableCell[] = {"table.insertRowBelow", "table.insertColumnRight", "table.merge",
                             "table.split",          "table.cellMargins",       "table.cellAlign"};
constexpr SV kTableAccessibility[] = {"table.altText", "file.accessibility"};
constexpr SV kPictureSize[] = {"picture.size", "picture.crop", "arrange.rotate", "picture.reset"};
constexpr SV kPictureLayout[] = {"arrange.wrap",         "arrange.position", "arrange.bringForward",
                                 "arrange.sendBackward", "arrange.align",    "picture.border"};
constexpr SV kPictureAccessibility[] = {"picture.altText", "file.accessibility"};
constexpr SV kShapeSize[] = {"picture.size", "arrange.rotate", "shape.fill", "shape.outline"};
constexpr SV kShapeLayout[] = {"arrange.wrap",         "arrange.position", "arrange.bringForward",
                               "arrange.sendBackward", "arrange.align",    "shape.effects"};
constexpr SV kShapeAccessibility[] = {"object.altText", "file.accessibility"};
constexpr SV kOutlineDocument[] = {"file.properties", "review.wordCount", "file.accessibility"};
constexpr SV kOutlineAccessibility[] = {"file.accessibility", "view.accessibilityPane"};

// Each card has a title, marked here and translated when drawn, the ribbon tab whose accent
// colours its strip, and its commands. The tab affects the colour only, not what the buttons do.
constexpr PropertySection kDoc[] = {{tr_noop("Document"), T::View, kDocDocument},
                                    {tr_noop("Layout"), T::Layout, kDocLayout},
                                    {tr_noop("Style"), T::Home, kDocStyle}};
constexpr PropertySection kPara[] = {{tr_noop("Paragraph"), T::Home, kParaParagraph},
                                     {tr_noop("Style"), T::Home, kParaStyle},
                                     {tr_noop("Document"), T::View, kParaDocument}};
constexpr PropertySection kArabicPara[] = {{tr_noop("Paragraph"), T::Home, kArabicParagraph},
                                           {tr_noop("Style"), T::Review, kArabicStyle},
                                           {tr_noop("Document"), T::View, kArabicDocument}};
constexpr PropertySection kInTable[] = {{tr_noop("Table"), T::Insert, kTableTable},
                                        {tr_noop("Cell"), T::Layout, kTableCell},
                                        {tr_noop("Accessibility"), T::Review, kTableAccessibility}};
constexpr PropertySection kPicture[] = {{tr_noop("Size"), T::Insert, kPictureSize},
                                        {tr_noop("Layout"), T::Layout, kPictureLayout},
                                        {tr_noop("Accessibility"), T::Review, kPictureAccessibility}};
constexpr PropertySection kShape[] = {{tr_noop("Size"), T::Insert, kShapeSize},
                                      {tr_noop("Layout"), T::Layout, kShapeLayout},
                                      {tr_noop("Accessibility"), T::Review, kShapeAccessibility}};
// file.accessibility stands in both of these cards, which is why the button ids in properties_pane
// carry the card's index.
constexpr PropertySection kOutline[] = {{tr_noop("Document"), T::View, kOutlineDocument},
                                        {tr_noop("Accessibility"), T::Review, kOutlineAccessibility}};

// What a command is given when it is pressed in this pane.
struct Default {
    std::string_view command;
    std::string_view params;  // JSON
};

// Searched from the top by command id, so the order is free. Each params text must be valid JSON,
// since pane_command_defaults uses the parsed value without checking it. A command not listed runs
// with an empty object.
constexpr Default kDefaults[] = {
    {"shape.fill", R"({"color": "D8890E"})"},
    {"layout.size", R"({"name": "A4"})"},
    {"picture.size", R"({"lockAspect": true})"},
    {"arrange.wrap", R"({"wrap": "square"})"},
    {"table.shading", R"({"color": "F2F2F2"})"},
    {"table.autofit", R"({"mode": "contents"})"},
    {"arrange.align", R"({"align": "center"})"},
    {"shape.outline", R"({"color": "333333", "width": 1.0})"},
    {"shape.effects", R"({"shadow": true})"},
    {"picture.border", R"({"color": "444444", "width": 1.0})"},
    {"arrange.rotate", R"({"angle": 90.0})"},
    {"layout.margins", R"({"preset": "normal"})"},
    {"table.cellAlign", R"({"align": "center"})"},
    {"review.vowelize", R"({"mode": "minimal"})"},
    {"arrange.position", R"({"x": 72.0, "y": 72.0})"},
    {"para.lineSpacing", R"({"multiple": 1.15})"},
    {"layout.orientation", R"({"orientation": "portrait"})"},
};

// Home, Insert, Layout, Review and View take these accents of the interface's colour sets.
constexpr std::array<Accent, 5> kTabAccents = {Accent::Amber, Accent::Coral, Accent::Lime, Accent::Mint, Accent::Cyan};

// Only the read-only kind counts, in whatever letter case; other kinds of protection, or none,
// answer false.
bool read_only(const engine::Session& session)
{
    const base::OptStr& protection = session.document.settings->protection;
    return protection.has_value() && base::to_ascii_lower(*protection) == "readonly";
}

// Either sign is enough: the paragraph's direction, or the language of the formatting at the
// selection. A right-to-left paragraph in another language therefore counts as well.
bool caret_paragraph_is_arabic(const engine::Session& session)
{
    const doc::Pos& caret = session.selection.focus;
    if (const doc::Paragraph* paragraph = doc::paragraph_at(session.document, caret.story, caret.path)) {
        // Resolved through the styles, so a direction the paragraph inherits from its style is
        // seen too.
        doc::StyleResolver resolver(*session.document.styles);
        if (resolver.para(paragraph->props()).bidi)
            return true;
    }
    // Also reached when no paragraph is found at the caret. The region is ignored: "ar-SA" matches
    // as "ar" does.
    const json::Value format = engine::formatting_state_json(session);
    const json::Value* lang = format.get("lang");
    return lang && lang->is_string() && base::to_ascii_lower(lang->str()).starts_with("ar");
}

bool body_is_one_empty_paragraph(const engine::Session& session)
{
    const auto& body = session.document.body;
    if (body.size() != 1)
        return false;
    // Null when the only block is something other than a paragraph, which then does not count as
    // empty.
    const doc::Paragraph* paragraph = body.front()->paragraph();
    return paragraph && paragraph->text().empty();
}

}

// The first test that holds wins, so their order is part of the rule: document state, then
// selected objects, then the caret's surroundings, then the paragraph itself.
PropertiesContext properties_context(const engine::Session& session)
{
    using C = PropertiesContext;
    // Comes before everything else: in a read-only document even a selected picture gives the
    // document cards.
    if (read_only(session))
        return C::Doc;
    // Objects are tested before the table, so a picture selected inside a cell shows the picture's
    // cards and not the cell's.
    if (picture_is_selected(session))
        return C::Picture;
    if (shape_is_selected(session) || chart_is_selected(session) || smart_art_is_selected(session))
        return C::Shape;
    // The depth of the path alone decides: four steps or more count as inside a table, while three
    // go on to the tests below.
    if (session.selection.focus.path.size() >= 4)
        return C::InTable;
    const auto tabs = contextual_tab_names(session);
    // Read from the names of the contextual ribbon tabs, so renaming either tab there would
    // silently end this context.
    if (std::ranges::find(tabs, "Outlining") != tabs.end() || std::ranges::find(tabs, "Equation") != tabs.end())
        return C::OutlineOrEquation;
    // Stands before the Arabic test, so a blank document shows the document cards even when its
    // one paragraph runs from right to left.
    if (session.selection.collapsed() && body_is_one_empty_paragraph(session))
        return C::Doc;
    if (caret_paragraph_is_arabic(session))
        return C::ArabicPara;
    return C::Para;
}

// The spans refer to constant arrays and stay valid for the whole run. There is no default case,
// which lets a compiler warn about a context left out; a value outside the enumeration gives no
// cards.
std::span<const PropertySection> properties_sections(PropertiesContext context)
{
    switch (context) {
    case PropertiesContext::Doc: return kDoc;
    case PropertiesContext::Para: return kPara;
    case PropertiesContext::ArabicPara: return kArabicPara;
    case PropertiesContext::InTable: return kInTable;
    case PropertiesContext::Picture: return kPicture;
    case PropertiesContext::Shape: return kShape;
    case PropertiesContext::OutlineOrEquation: return kOutline;
    }
    return {};
}

// Parses anew at each call, so the caller gets a value of its own to pass on.
json::Value pane_command_defaults(std::string_view command)
{
    for (const Default& d : kDefaults) {
        if (d.command == command)
            return *json::parse(d.params);
    }
    return json::Value::object();
}

bool properties_pane_open(const AppState& state) { return stored_pane_open(state.ui, kPaneId); }

// No value means the id belongs to something else. Otherwise the answer carries the state now
// stored.
std::optional<TabResult> properties_pane_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id != "ui.propertiesPane")
        return std::nullopt;
    const json::Value* value = params.get("value");
    // A boolean "value" sets the state; anything else, or nothing, toggles it. With the pane open,
    // {"value": true} leaves it open and {} closes it.
    const bool open = value && value->is_bool() ? value->boolean() : !properties_pane_open(state);
    store_pane_open(state.ui, kPaneId, open);
    return json::Value::object({{"value", open}});
}

// Lays the cards out by hand in screen coordinates and claims their height at the end. Cards and
// buttons that do not fit are left out rather than scrolled to.
void properties_pane(AppState& state)
{
    // The header reports its close button; the body is skipped in that frame, as the pane is
    // already stored as closed.
    if (side_pane_header(state, kPaneId, "Properties", {PaneCloseLook::Chevron, tr_noop("Hide properties panel")})) {
        store_pane_open(state.ui, kPaneId, false);
        return;
    }
    const bool rtl = panes_detail::panes_mirrored(state);
    const ThemePalette palette = current_palette(state);
    const ThemePreference preference = theme_preference(state.ui);
    const PropertiesContext context = properties_context(state.session);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float bottom = origin.y + ImGui::GetContentRegionAvail().y;
    // Half of what is left after both insets and the gap: a pane 260 wide gives (260 - 16 - 6) / 2
    // = 119. The floor of 10 keeps the button's width above zero in a very narrow pane.
    const float column = std::max((std::max(width - 2 * kButtonInset, 20.0f) - kColumnGap) / 2, 10.0f);
    std::optional<std::string_view> clicked;
    float y = origin.y;
    const auto sections = properties_sections(context);
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const PropertySection& section = sections[s];
        // A card is begun only while its title row fits; it is cut to the room that is left.
        if (y + 40 > bottom - 4)
            break;
        // Rounded up, so an odd last command gets a row to itself: five commands take three rows.
        const std::size_t rows = (section.commands.size() + 1) / 2;
        // The 42 covers the 30 above the first button and the margin at the foot. Four commands
        // give 98, with buttons starting at 30 and 58 and the last one ending at 82.
        const float natural = 42 + kButtonPitch * static_cast<float>(rows);
        // With 90 left below y, a card of six commands, 126 high by nature, is cut to 84. It keeps
        // one row, because the second would end at 82, past the 80 allowed below. The floor of 40
        // matches the room tested above.
        const float height = std::max(std::min(natural, bottom - 6 - y), 40.0f);
        const Rect card{{origin.x, y}, {origin.x + width, y + height}};
        // The user's theme with the tab's accent in place of the chosen one; only its accent
        // colour is used. The tab's number is the index into kTabAccents, so the enumeration must
        // keep that array's order and length.
        const ThemePalette accent_palette =
            theme_palette(preference.theme == ColorTheme::Paper, kTabAccents[static_cast<std::size_t>(section.tab)],
                          palette.dark);
        dl->AddRectFilled(im(card.min), im(card.max), palette.raised_fill, kCardRounding);
        dl->AddRect(im(card.min), im(card.max), palette.border, kCardRounding);
        dl->AddRectFilled(im(card.min), ImVec2(card.max.x, card.min.y + kAccentStrip), accent_palette.accent,
                          kCardRounding, ImDrawFlags_RoundCornersTop);
        const std::string_view title = tr(section.title);
        note_drawn_text(title);
        const ChromeTextSize title_size = chrome_text_size(kTitleSize, title, rtl);
        const float title_y = card.min.y + 4 + (kTitleRow - title_size.height) / 2 + 2;
        const float title_x = rtl ? card.max.x - 10 - title_size.width : card.min.x + 10;
        panes_detail::semibold_text(dl, kTitleSize, ImVec2(title_x, title_y), palette.text, title, rtl);

        for (std::size_t i = 0; i < section.commands.size(); ++i) {
            const std::string_view command = section.commands[i];
            const float top = card.min.y + 4 + kTitleRow + 4 + kButtonPitch * static_cast<float>(i / 2);
            // Only whole buttons are drawn. Later ones stand no higher, so the loop can stop at
            // the first that does not fit.
            if (top + kButtonHeight > card.max.y - 4)
                break;
            // Reading order: the leading column first, the right one when mirrored.
            const bool leading = i % 2 == 0;
            // On a card 260 wide with columns of 119, the lefts are 8 and then 133; when mirrored,
            // 133 and then 8.
            const float lead_x = rtl ? card.max.x - kButtonInset - column : card.min.x + kButtonInset;
            const float x = leading ? lead_x : (rtl ? lead_x - kColumnGap - column : lead_x + column + kColumnGap);
            const Rect button{{x, top}, {x + column, top + kButtonHeight}};
            const engine::CommandSpec* spec = engine::command_spec_by_id(*state.session.commands, command);
            const std::string_view label = tr(spec ? spec->label : command);
            const bool enabled = is_command_enabled(state, command);
            // The card's index keeps a command that two cards share from giving ImGui the same id
            // twice, which would mix up their clicks.
            const std::string id = "props.cmd:" + std::to_string(s) + ":" + std::string(command);
            ImGui::SetCursorScreenPos(im(button.min));
            // Submitted even for a disabled command, so that its tooltip still shows; the click is
            // held back further down.
            const bool pressed = ImGui::InvisibleButton(id.c_str(), ImVec2(button.width(), button.height()));
            const bool hovered = ImGui::IsItemHovered();
            if (hovered) {
                note_drawn_text(label);
                show_tooltip(label, rtl);
            }
            // The first match decides: a disabled button keeps its faint fill under the mouse, and
            // a held one shows the pressed tint rather than the hover.
            const ImU32 fill = !enabled               ? palette.faint_bg
                               : ImGui::IsItemActive() ? palette.accent_tint
                               : hovered               ? palette.hover_fill
                                                       : palette.input_fill;
            dl->AddRectFilled(im(button.min), im(button.max), fill, 5);
            dl->AddRect(im(button.min), im(button.max), palette.border, 5);
            const float icon_x = rtl ? button.max.x - 4 - kIcon : button.min.x + 4;
            const Rect icon{{icon_x, top + (kButtonHeight - kIcon) / 2}, {icon_x + kIcon, top + (kButtonHeight + kIcon) / 2}};
            paint_command_icon(dl, icon, command, enabled ? palette.text : palette.text_faint, palette.accent);
            const ChromeTextSize label_size = chrome_text_size(kLabelSize, label, rtl);
            // The 24 is the icon's 16 with 4 on either side. When mirrored, the label ends beside
            // the icon, but a long one starts no further left than 4 inside the button.
            const float label_x = rtl ? std::max(button.max.x - 24 - label_size.width, button.min.x + 4) : button.min.x + 24;
            // Keeps a long label off the icon and inside the button. Passing true intersects this
            // with the pane's own clip, and the matching pop must follow before the next button.
            dl->PushClipRect(ImVec2(button.min.x + (rtl ? 4 : 24), button.min.y),
                             ImVec2(button.max.x - (rtl ? 24 : 4), button.max.y), true);
            chrome_text(dl, kLabelSize, ImVec2(label_x, top + (kButtonHeight - label_size.height) / 2),
                        enabled ? palette.text : palette.text_faint, label, rtl);
            dl->PopClipRect();
            note_drawn_text(label);
            state.widgets.push_back({id, button, enabled, false});
            if (pressed && enabled)
                clicked = command;
        }
        y = card.max.y + kCardGap;
    }
    ImGui::SetCursorScreenPos(origin);
    // Placing the buttons moved the cursor, so the height is claimed from the origin; at least 1
    // even when no card was drawn.
    ImGui::Dummy(ImVec2(width, std::max(y - origin.y, 1.0f)));
    // Run after the loop because a command may change the session and the selection the drawing
    // relies on. The noted id still holds then, as it points into the constant tables.
    if (clicked)
        (void)dispatch_command(state, *clicked, pane_command_defaults(*clicked));
}

}
