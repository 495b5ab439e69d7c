/*
 * Draws a catalogue tab's ribbon row in immediate mode, measuring, laying out, painting and
 * answering clicks in one pass per frame. draw_catalogue_body is the way in: it asks the planner
 * for a level per group and sends each group to direct drawing, to a collapsed button with a
 * popup, or to the More menu. These routes meet in draw_group_items and draw_catalogue_item, which
 * choose a drawing by form and then by kind. What must outlive a frame sits in ImGui's storage or
 * in the one alternative text draft. A popup must be opened and begun with the same name at the
 * same ID stack depth.
 */
#include "ui/ribbon/ribbon_internal.h"
#include "ui/i18n/i18n.h"

#include "doc/math_parse.h"
#include "ui/canvas/text_box_link.h"
#include "ui/chrome/quick_access.h"
#include "ui/ribbon/size_fields.h"
#include "ui/ribbon/style_gallery.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/field_hint.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace calvera::ui {

using namespace ribbon_detail;

namespace {

// A switch sends its member as the opposite of what it shows, with the rest of its parameters
// only when it turns on; an option of the i'rab view hands the keyboard back to the page.
void run_switch(AppState& state, const CatalogueItem& item, bool checked)
{
    // With params {"a":true,"b":2} and flips "a", an unchecked switch sends both members with "a"
    // true, while a checked one starts from an empty object and sends just {"a":false}.
    json::Value params = checked ? json::Value::object() : params_of(item.params);
    params.set(std::string(item.flips), !checked);
    run_item(state, item.command, params);
    // A switch whose member is called "on" leaves the keyboard where it is; a switch on another
    // member asks for the canvas to be focused.
    if (item.flips != "on")
        state.canvas_focus_request = true;
}

// Serves the items placed in the Gallery form. Style sets and symbol strips are told apart by kind
// and return early; what remains is drawn as the quick styles, the one gallery that uses the
// placed tile count.
void draw_gallery(ItemContext& c, const CatalogueItem& item, const PlacedItem& placed)
{
    const StyleGalleryColours colours{c.pal.ribbon,          c.pal.border, c.pal.text,        c.pal.hover,
                                      c.pal.checked,         c.pal.checked_outline, c.pal.icon, c.pal.icon_accent,
                                      interface_is_dark(c.state)};
    // Captures the context by reference, so a gallery may call this while it draws but must not
    // keep it for a later frame.
    const auto run = [&](std::string_view id, const json::Value& params) { run_item(c.state, id, params); };
    if (item.kind == CatalogueItemKind::StyleSetGallery) {
        draw_style_set_row(c.state, c.dl, placed.rect, c.rtl, colours, run);
        return;
    }
    if (item.kind == CatalogueItemKind::SymbolStrip) {
        // The strip gets the same popup id that the other items use to open their menus, and
        // draw_menu follows at once so that a popup opened by the strip is submitted in the same
        // frame.
        draw_symbol_strip(c.state, c.dl, placed.rect, c.rtl, equation_colours(c.pal), menu_popup_id(item).c_str());
        draw_menu(c, item, placed.rect);
        return;
    }
    // A missing style, or one that is not a string, counts as "Normal", so the gallery has a
    // current style to mark in either case.
    const json::Value* style = c.inputs.format_state.get("style");
    const std::string_view current = style && style->is_string() ? *style->as_string() : std::string_view("Normal");
    draw_quick_style_gallery(c.state, c.dl, placed.rect, placed.tiles, c.rtl, colours, current, run);
}

// Draws two fixed rows of controls. Of the rect it reads the leading edge and the top; the
// controls' own widths decide how far a row runs. A kind other than FontRows gives the paragraph
// rows.
void draw_rows(ItemContext& c, CatalogueItemKind kind, const Rect& r)
{
    const bool font = kind == CatalogueItemKind::FontRows;
    const auto first = font ? font_name_size_items() : paragraph_list_items();
    const auto second = font ? character_format_items() : paragraph_alignment_items();
    const float lead = c.rtl ? r.max.x : r.min.x;
    const std::vector<Rect> a = place_item_row(first, lead, r.min.y, c.rtl);
    // The second row starts one row height and one gap below the first, from the same leading
    // edge, so the rows line up whatever their lengths.
    const std::vector<Rect> b = place_item_row(second, lead, r.min.y + kItemRowHeight + kGapBetweenRows, c.rtl);
    for (std::size_t k = 0; k < a.size(); ++k)
        draw_item(c, first[k], a[k]);
    for (std::size_t k = 0; k < b.size(); ++k)
        draw_item(c, second[k], b[k]);
}

// A field's label, centred in the room its cell keeps before the field, and where the field goes:
// the fields of a column line up at its trailing edge.
Rect field_part(ItemContext& c, const Rect& r, float width, std::string_view label, bool enabled)
{
    // For a cell from x 0 to 120 and a field 60 wide, left to right gives the field 60 to 120 and
    // a label centred at 30; right to left gives 0 to 60 and 90. The field is one pixel shorter
    // than the cell at top and bottom.
    const float mid = (r.min.y + r.max.y) / 2;
    const Rect field = c.rtl ? Rect{{r.min.x, r.min.y + 1}, {r.min.x + width, r.max.y - 1}}
                             : Rect{{r.max.x - width, r.min.y + 1}, {r.max.x, r.max.y - 1}};
    const float label_x = c.rtl ? (field.max.x + r.max.x) / 2 : (r.min.x + field.min.x) / 2;
    centred_text(c.dl, kItemLabelSize, {label_x, mid}, enabled ? c.pal.text : c.pal.disabled, label);
    return field;
}

void record_field(ItemContext& c, const std::string& key, const Rect& field, bool enabled, std::string_view name)
{
    // The last member is the checked state, which a field does not have. The accessibility entry
    // below takes the same key and rect, so both records describe one control.
    c.state.widgets.push_back({key, field, enabled, false});
    (void)widget_access_info(c.state.widget_access, key, field, [&](WidgetAccessEntry& entry) {
        entry.record.role = WidgetRole::TextInput;
        entry.record.enabled = enabled;
        entry.record.name = std::string(name);
    });
}

// The step per pixel dragged, the range and the printf format of a number field. The format is an
// owned string because the size field builds its own at run time.
struct DragSettings {
    float speed = 1;
    float min = 0;
    float max = 0;
    std::string format;
};

// A number to drag or type. Each change runs its command at once; the changes of one drag after
// its first join that first one's undo step, so one undo takes the whole drag back.
void drag_field(ItemContext& c, const std::string& key, const Rect& field, float value, bool enabled,
                const DragSettings& settings, std::string_view command,
                const std::function<json::Value(float)>& params_for)
{
    // The ribbon places its controls itself, so ImGui's cursor is moved to the field before the
    // widget is submitted.
    ImGui::SetCursorScreenPos(im(field.min));
    // The number fields share the label "##field"; the item's key on the ID stack keeps their edit
    // states apart, and the "sent" flag below too.
    ImGui::PushID(key.c_str());
    ImGuiStorage* memory = ImGui::GetStateStorage();
    // Remembers between frames that the current drag has already run a command successfully.
    const ImGuiID sent_id = ImGui::GetID("sent");
    ImGui::SetNextItemWidth(field.width());
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2);
    ImGui::BeginDisabled(!enabled);
    // AlwaysClamp holds typed numbers to the range as well; without it the limits would bind
    // dragging alone.
    const bool changed = ImGui::DragFloat("##field", &value, settings.speed, settings.min, settings.max,
                                          settings.format.c_str(), ImGuiSliderFlags_AlwaysClamp);
    // A field being typed in is active too, so the mouse button must also be down for the change
    // to count as part of a drag.
    const bool dragging = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    // Pressing clears the flag. The first change, say 10 to 11, then runs unjoined and sets it;
    // the next, 11 to 12, finds it set and joins. Letting go clears it again, so the following
    // drag gets an undo step of its own.
    if (!dragging || ImGui::IsItemActivated())
        memory->SetBool(sent_id, false);
    if (changed && enabled) {
        // The join request has to be made before the dispatch, since it is meant for the command
        // about to run.
        if (dragging && memory->GetBool(sent_id, false))
            c.state.session.join_next = true;
        // Run as it is, without taking the keyboard to the page: the field keeps it while typed in.
        if (auto result = dispatch_command(c.state, command, params_for(value)); !result)
            c.state.notices.push_back(result.error());
        else if (dragging)
            memory->SetBool(sent_id, true);
    }
    ImGui::PopID();
}

// A width or height field of the Size groups: its label, then the object's side in points.
void draw_size_field(ItemContext& c, const CatalogueItem& item, const Rect& r)
{
    // A state key that names no size field draws nothing and records no widget.
    const SizeFieldSpec* spec = size_field_spec(item.state_key);
    if (!spec)
        return;
    const std::string key = item_key(item);
    const std::optional<float> current = size_field_value(*spec, c.state.session);
    // Needs both an object with a size to show and a command that can run. The command is asked
    // with empty parameters, because the new value is not known yet.
    const bool enabled = current && item_enabled(c.state, item.command, "{}");
    const Rect field = field_part(c, r, kSizeFieldWidth, tr(spec->label), enabled);
    // The unit becomes part of a printf format, giving for example "12.0 pt", so a translated unit
    // must not contain a bare percent sign.
    const DragSettings settings{1.0f, spec->min, kSizeFieldMax,
                                "%.1f " + std::string(spec->translated_unit ? tr("pt") : std::string_view("pt"))};
    // With no size to show, the disabled field displays the smallest allowed value rather than a
    // number outside its range.
    drag_field(c, key, field, current.value_or(spec->min), enabled, settings, item.command,
               [spec](float v) { return size_field_params(*spec, v); });
    record_field(c, key, field, enabled, tr(spec->name));
}

// One edge of the picture's crop, as a percentage of the picture cut away there.
void draw_crop_field(ItemContext& c, const CatalogueItem& item, const Rect& r)
{
    // The edge is an index that serves both the crop array and the names below, so the two must
    // keep the order left, top, right, bottom.
    const std::optional<std::size_t> edge = crop_edge(item.state_key);
    if (!edge)
        return;
    static constexpr std::string_view kNames[] = {tr_noop("Left:"), tr_noop("Top:"), tr_noop("Right:"),
                                                  tr_noop("Bottom:")};
    const std::string key = item_key(item);
    const std::optional<std::array<float, 4>> crop = selected_picture_crop(c.state.session);
    const bool enabled = crop && item_enabled(c.state, item.command, "{}");
    const Rect field = field_part(c, r, kCropFieldWidth, shown_text(item.label, true), enabled);
    const std::array<float, 4> now = crop.value_or(std::array<float, 4>{});
    // The crop is held as fractions: 0.25 shows as 25.0. A negative one shows as 0, and a value
    // that is not finite is caught first, because clamp would let a NaN through.
    const float shown = std::isfinite(now[*edge]) ? std::clamp(now[*edge] * 100, 0.0f, kCropFieldMax) : 0;
    // The parameters are built from the four edges read this frame plus the changed one, so the
    // callback keeps a copy of the whole crop. In the format, "%%" prints a single percent sign.
    drag_field(c, key, field, shown, enabled, DragSettings{kCropFieldSpeed, 0, kCropFieldMax, "%.1f%%"}, item.command,
               [now, edge](float v) { return crop_field_params(now, *edge, v); });
    record_field(c, key, field, enabled, tr(kNames[*edge]));
}

// The shape's rotation, clockwise, in degrees.
void draw_rotation_field(ItemContext& c, const CatalogueItem& item, const Rect& r)
{
    const std::string key = item_key(item);
    const std::optional<float> current = selected_object_rotation(c.state.session);
    const bool enabled = current && item_enabled(c.state, item.command, "{}");
    const Rect field = field_part(c, r, kRotationFieldWidth, shown_text(item.label, true), enabled);
    // The two escaped bytes are the degree sign in UTF-8. The range stops at 0 and 360; dragging
    // past an end does not wrap round.
    drag_field(c, key, field, current.value_or(0), enabled, DragSettings{1.0f, 0, 360, "%.1f\xc2\xb0"}, item.command,
               [](float v) { return rotation_field_params(v); });
    record_field(c, key, field, enabled, tr("Rotation"));
}

// What is typed into the alternative text field while it has the keyboard, and the picture it was
// typed for. Only one such field shows at a time.
struct AltTextDraft {
    // Zero while no field owns the draft. As it then matches no field, the next frame loads the
    // text afresh from the selected picture.
    ImGuiID field = 0;
    std::string picture;
    std::string text;
};

AltTextDraft& alt_text_draft()
{
    // Static because the field is submitted anew each frame while the text being typed has to last
    // from one frame to the next.
    static AltTextDraft draft;
    return draft;
}

// ImGui's resize callback, which lets the text field edit a std::string of any length. The user
// data must be the same string whose buffer was handed to the field.
int grow_draft(ImGuiInputTextCallbackData* data)
{
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        // The reported length leaves out the terminator, which std::string keeps by itself.
        // Resizing may move the characters, so ImGui must be given the new address or it would go
        // on writing to the old buffer.
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

// The picture's alternative text. The typed text is applied once the field lets the keyboard go,
// and only to the picture it was typed for: a draft whose picture is no longer the selected one is
// dropped, never given to the picture selected now.
void draw_alt_text_field(ItemContext& c, const CatalogueItem& item, const Rect& r)
{
    const std::string key = item_key(item);
    const std::optional<SelectedPictureText> picture = selected_picture_text(c.state.session);
    // Asked with an empty text instead of "{}", so the check sees parameters of the same shape as
    // those sent later.
    const bool enabled = picture && item_enabled(c.state, item.command, R"({"text":""})");
    const Rect field = field_part(c, r, kAltTextFieldWidth, shown_text(item.label, true), enabled);
    ImGui::SetCursorScreenPos(im(field.min));
    // The field's identity names the picture, so another picture's field never takes this draft.
    ImGui::PushID(key.c_str());
    ImGui::PushID(("picture_alt" + (picture ? picture->key : std::string())).c_str());
    const ImGuiID field_id = ImGui::GetID("##alt");
    AltTextDraft& draft = alt_text_draft();
    // Runs before the field is submitted. When the selection moves to another picture during
    // typing, the new id fails this test and the draft is overwritten; the old field is not
    // submitted again, so it never reports letting go and its text is not applied.
    if (draft.field != field_id || !picture || draft.picture != picture->key)
        draft = AltTextDraft{field_id, picture ? picture->key : std::string(), picture ? picture->alt : std::string()};
    // A reference, because the resize callback changes this very string. The field gets its whole
    // buffer: the capacity plus one byte for the terminator.
    std::string& text = draft.text;
    ImGui::SetNextItemWidth(field.width());
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 2);
    ImGui::BeginDisabled(!enabled);
    (void)ImGui::InputTextWithHint("##alt", hint_label(tr("Alt text"), c.rtl).c_str(), text.data(),
                                   text.capacity() + 1, ImGuiInputTextFlags_CallbackResize, grow_draft, &text);
    // These two ask about the last submitted item, so they must be read before another widget is
    // added.
    const bool active = ImGui::IsItemActive();
    const bool let_go = ImGui::IsItemDeactivated();
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    ImGui::PopID();
    ImGui::PopID();
    if (let_go) {
        // The draft is emptied before the command runs, so the field goes back to the document's
        // text on the next frame even when the command fails.
        const AltTextDraft done = std::exchange(draft, AltTextDraft{});
        const std::optional<SelectedPictureText> now = selected_picture_text(c.state.session);
        // The comparison with the present text keeps a mere visit to the field from running a
        // command and adding an undo step.
        if (enabled && now && now->key == done.picture && done.text != now->alt) {
            if (auto result = dispatch_command(c.state, item.command, json::Value::object({{"text", done.text}})); !result)
                c.state.notices.push_back(result.error());
        }
    } else if (!active && picture) {
        // Without the keyboard the field follows the document.
        draft.text = picture->alt;
    }
    record_field(c, key, field, enabled, tr("Alt Text"));
}

// An item that stands for another in some states: Create Link is Break Link on a text box that
// already continues in another.
const CatalogueItem& shown_item(const AppState& state, const CatalogueItem& item)
{
    // While a link is waiting for its target box, Create Link stays in view even if the box could
    // also break a link.
    if (item.command == "ui.linkTextBox" && !text_box_link_pending(state) && is_command_enabled(state, "shape.breakLink"))
        return break_link_item();
    return item;
}

// Asks the form before the kind, because the Rows and Gallery forms have drawing functions of
// their own. Next the editable fields are split off; whatever is left is a button, and a split
// button returns early with two hit areas instead of one.
void draw_catalogue_item(ItemContext& c, const CatalogueItem& item, const PlacedItem& placed)
{
    using K = CatalogueItemKind;
    if (placed.form == ItemForm::Rows) {
        draw_rows(c, item.kind, placed.rect);
        return;
    }
    if (placed.form == ItemForm::Gallery) {
        draw_gallery(c, item, placed);
        return;
    }
    switch (item.kind) {
    case K::SizeField:
        draw_size_field(c, item, placed.rect);
        return;
    case K::CropField:
        draw_crop_field(c, item, placed.rect);
        return;
    case K::RotationField:
        draw_rotation_field(c, item, placed.rect);
        return;
    case K::AltTextField:
        draw_alt_text_field(c, item, placed.rect);
        return;
    default:
        break;
    }
    const Rect& r = placed.rect;
    // One key names the hit area, the widget record and the accessibility entry, and is also what
    // a key tip's chosen menu is compared with.
    const std::string key = item_key(item);
    // An item without a command acts through its menu alone, so one without a menu has nothing to do.
    // The tashkeel menu always holds its options, whatever the engine can run now.
    const bool enabled = item.body == MenuBody::Tashkeel || item.body == MenuBody::IrabLearning ? true
                         : item.command.empty()
                             ? std::ranges::any_of(menu_entries(item),
                                                   [&](const MenuEntry& e) { return item_enabled(c.state, e.command, e.params); })
                             : item_enabled(c.state, item.command, item.params);
    const bool checked = catalogue_checked(c.state, item);
    // An equation split button in a small cell has no room for two parts, so there it acts as a
    // plain dropdown: a click opens the menu and does not run the command.
    const bool dropdown = item.kind == K::LargeDropdown || item.kind == K::SmallDropdown ||
                          item.kind == K::EquationPreview ||
                          (item.kind == K::EquationSplit && placed.form != ItemForm::Large);
    // A disabled item gets one colour for both icon tones, which flattens its picture.
    const ImU32 ink = enabled ? c.pal.icon : c.pal.disabled, accent = enabled ? c.pal.icon_accent : c.pal.disabled;
    const ImU32 text = enabled ? c.pal.text : c.pal.disabled;

    if (item.kind == K::SplitMenu) {
        // The parts are cut from a rect of their own fixed width, measured from the left edge in
        // both directions; if the cell is wider, the rest stays empty.
        const SplitParts parts = split_parts(Rect{r.min, {r.min.x + kSplitMainWidth + kCellArrow, r.max.y}}, c.rtl);
        const Hit main = hit_area(key + "/main", parts.main);
        if (!item.command.empty())
            quick_access_context_menu(c.state, item.command);
        const Hit arrow = hit_area(key + "/arrow", parts.arrow);
        // A disabled part is given an empty hit, so it shows no hover or pressed look although its
        // hit area still serves the hover text.
        button_frame(c.dl, c.pal, parts.main, enabled ? main : Hit{}, checked);
        plain_fill(c.dl, c.pal, parts.arrow, arrow);
        paint_icon(c.dl, box_at({(parts.main.min.x + parts.main.max.x) / 2, (r.min.y + r.max.y) / 2}, kIconBox),
                   item.icon, ink, accent);
        paint_icon(c.dl, box_at({(parts.arrow.min.x + parts.arrow.max.x) / 2, (r.min.y + r.max.y) / 2}, kDropIconBox),
                   "dropdown", ink, accent);
        hover_text(main, item_tooltip(item), enabled);
        if (main.clicked && enabled)
            run_item(c.state, item.command, params_of(item.params));
        // The arrow does not depend on the main command: the menu opens even while that command is
        // unavailable, and the arrow is recorded as enabled accordingly.
        if (arrow.clicked)
            ImGui::OpenPopup(menu_popup_id(item).c_str());
        // Called on each frame whether or not the arrow was clicked, because ImGui closes a popup
        // that is not submitted.
        draw_menu(c, item, r);
        c.state.widgets.push_back({key, parts.main, enabled, checked});
        c.state.widgets.push_back({key + "/arrow", parts.arrow, true, false});
        // An item without a state source passes no checked value at all, which is different from
        // saying it is a switch that is off.
        record_item_access(c.state, key, parts.main, item_access_name(item.label, item.tooltip), enabled,
                           item.state == ItemState::None ? std::nullopt : std::optional<bool>(checked));
        return;
    }

    if (item.kind == K::EquationSplit && placed.form == ItemForm::Large) {
        // The icon's part runs the command; the label's part, with its arrow, opens the menu.
        const Rect upper{r.min, {r.max.x, r.min.y + 36}};
        // On an item 66 high the icon's part takes the top 36 and the label's part the remaining
        // 30. Icon and label keep the offsets of a plain large button, 20 and 38, so they line up
        // with their neighbours.
        const Rect lower{{r.min.x, r.min.y + 36}, r.max};
        const Hit main = hit_area(key, upper);
        quick_access_context_menu(c.state, item.command);
        const Hit arrow = hit_area(key + "/arrow", lower);
        button_frame(c.dl, c.pal, upper, enabled ? main : Hit{}, false);
        plain_fill(c.dl, c.pal, lower, arrow);
        const float cx = (r.min.x + r.max.x) / 2;
        paint_icon(c.dl, box_at({cx, r.min.y + 20}, kLargeIconBox), item.icon, ink, accent);
        draw_label_lines(c, cx, r.min.y + 38, item.label, text, true);
        hover_text(main, item_tooltip(item), enabled);
        hover_text(arrow, item_tooltip(item), true);
        if (main.clicked && enabled)
            run_item(c.state, item.command, params_of(item.params));
        if (arrow.clicked)
            ImGui::OpenPopup(menu_popup_id(item).c_str());
        draw_menu(c, item, r);
        c.state.widgets.push_back({key, upper, enabled, false});
        c.state.widgets.push_back({key + "/arrow", lower, true, false});
        record_item_access(c.state, key, upper, item_access_name(item.label, item.tooltip), enabled, std::nullopt);
        return;
    }

    const Hit h = hit_area(key, r);
    // A right click offers to put the command on the quick access toolbar or take it off.
    if (!item.command.empty())
        quick_access_context_menu(c.state, item.command);
    button_frame(c.dl, c.pal, r, enabled ? h : Hit{}, checked);
    if (placed.form == ItemForm::Large) {
        const float cx = (r.min.x + r.max.x) / 2;
        // An equation item with no preview text falls back to its icon, here and in the small
        // cell.
        if (item.kind == K::EquationPreview && !item.preview.empty()) {
            // The button shows its structure as the document would set it.
            const float half = std::max(r.width() / 2 - 3, 20.0f);
            const Rect area{{cx - half, r.min.y + 3}, {cx + half, r.min.y + 37}};
            // The "btn:" prefix keeps this tile's id apart from the "cell:" one of the small form,
            // where the same equation is set at another size.
            equation_preview_tile(c.state, c.dl, area, "btn:" + key, doc::parse_linear_math(item.preview),
                                  item.preview, kEquationButtonSize, text);
        } else {
            paint_icon(c.dl, box_at({cx, r.min.y + 20}, kLargeIconBox), item.icon, ink, accent);
        }
        draw_label_lines(c, cx, r.min.y + 38, item.label, text, dropdown);
    } else {
        const float mid = (r.min.y + r.max.y) / 2;
        // Twelve is half of the 24 wide icon slot, so the icon sits in its middle at the leading
        // edge.
        const float icon_x = c.rtl ? r.max.x - 12 : r.min.x + 12;
        if (item.kind == K::EquationPreview && !item.preview.empty()) {
            // A structure shows its picture in the icon's place, so the cells stay told apart.
            equation_preview_tile(c.state, c.dl, box_at({icon_x, mid}, kCellIconSlot - 2), "cell:" + key,
                                  doc::parse_linear_math(item.preview), item.preview, kEquationCellSize, text);
        } else if (!item.icon.empty()) {
            paint_icon(c.dl, box_at({icon_x, mid}, kIconBox), item.icon, ink, accent);
        }
        // The IconCell form skips the label even when the item has one.
        if (placed.form == ItemForm::LabelledCell && !item.label.empty()) {
            const std::string label = shown_text(item.label, true);
            const float w = text_width(kItemLabelSize, label);
            // The text is drawn by its centre. With the cell's left edge at 100, an icon slot of
            // 24 and a label 40 wide, the centre is 144 and the label runs from 124 to 164. A cell
            // without an icon keeps just the small text padding.
            const float slot = item.icon.empty() ? kTextCellPadding : kCellIconSlot;
            const float lx = c.rtl ? r.max.x - slot - w / 2 : r.min.x + slot + w / 2;
            centred_text(c.dl, kItemLabelSize, {lx, mid}, text, label);
        }
        if (dropdown) {
            const float ax = c.rtl ? r.min.x + 6 : r.max.x - 6;
            paint_icon(c.dl, box_at({ax, mid}, kDropIconBox), "dropdown", ink, accent);
        }
    }
    const std::string_view reason = enabled            ? std::string_view()
                                    : item.command.empty() ? tr_noop("Not available in this version")
                                                           : item_unavailable(c.state, item.command, item.params);
    hover_text(h, item_tooltip(item), enabled, reason);
    // A dropdown chosen by its key tip opens as if clicked.
    const bool by_tip = dropdown && c.state.keytips.open_menu == key;
    // The request is used up as soon as it is met; left standing, it would open the menu again on
    // each frame.
    if (by_tip)
        c.state.keytips.open_menu.clear();
    // A key tip opens the menu even when the item is disabled. It can be set for a dropdown alone,
    // so this route never reaches the two branches that run a command.
    if ((h.clicked && enabled) || by_tip) {
        if (dropdown)
            ImGui::OpenPopup(menu_popup_id(item).c_str());
        else if (!item.flips.empty())
            run_switch(c.state, item, checked);
        else
            run_item(c.state, item.command, params_of(item.params));
    }
    // Comes after the popup may have been opened, so a menu appears in the same frame as the
    // click.
    if (dropdown)
        draw_menu(c, item, r);
    c.state.widgets.push_back({key, r, enabled, checked});
    record_item_access(c.state, key, r, item_access_name(item.label, item.tooltip), enabled,
                       item.state == ItemState::None ? std::nullopt : std::optional<bool>(checked));
}

// Lays the group out again with the measure that gave the planner its widths; another measure here
// could make items overrun the frame reserved for them.
void draw_group_items(ItemContext& c, const CatalogueGroup& group, RibbonGroupLevel level, float lead, float top)
{
    const GroupContent content = lay_out_group(group, level, measure_shown, lead, top, c.rtl);
    for (const PlacedItem& placed : content.items)
        draw_catalogue_item(c, shown_item(c.state, group.items[placed.index]), placed);
}

void draw_launcher(ItemContext& c, const CatalogueGroup& group, const Rect& frame)
{
    if (group.launcher.empty())
        return;
    const float y = frame.min.y + kGroupCaptionY;
    const float x = c.rtl ? frame.min.x + 2 + kLauncherSize / 2 : frame.max.x - 2 - kLauncherSize / 2;
    const Rect r = box_at({x, y}, kLauncherSize);
    // The prefix keeps the launcher's key apart from the group's own record, which uses the same
    // title.
    const std::string key = "launcher:" + std::string(group.key);
    const bool enabled = is_command_enabled(c.state, group.launcher);
    const Hit h = hit_area(key, r);
    if (enabled)
        plain_fill(c.dl, c.pal, r, h);
    // A small corner arrow, pointing down and away from the caption.
    const float d = 3.5f, s = c.rtl ? -1.0f : 1.0f;
    const ImU32 ink = enabled ? c.pal.caption : c.pal.disabled;
    // Three strokes meet at one tip, 3.5 px below the centre and 3.5 px towards the trailing side:
    // the shaft, then the two sides of the head. In a right-to-left layout s is -1, which mirrors
    // them.
    c.dl->AddLine(ImVec2(x - s * d, y - d), ImVec2(x + s * d, y + d), ink, 1.2f);
    c.dl->AddLine(ImVec2(x + s * d, y + d), ImVec2(x + s * d, y - 1), ink, 1.2f);
    c.dl->AddLine(ImVec2(x + s * d, y + d), ImVec2(x + s * 1, y + d), ink, 1.2f);
    hover_text(h, group.key, enabled);
    if (h.clicked && enabled)
        run_item(c.state, group.launcher, params_of(group.launcher_params));
    c.state.widgets.push_back({key, r, enabled, false});
    (void)access_node_set_label(c.state.widget_access, key, r, tr(group.key), enabled);
}

// Opening, querying and beginning a group's popup must use the same name, so the name is made here
// alone.
std::string group_popup_id(const CatalogueGroup& group) { return "nv_group_popup/" + std::string(group.key); }

// A collapsed group's items, drawn at full size in a popup under its button (or under "More").
void draw_group_popup(ItemContext& outer, const CatalogueGroup& group, const Rect& anchor)
{
    const std::string id = group_popup_id(group);
    place_popup_below(anchor, outer.rtl);
    // ImGui reads the window padding when the popup begins, so it is pushed before that and popped
    // after the block, whether or not the popup is open.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kGroupPadding, 4));
    if (ImGui::BeginPopup(id.c_str(), ImGuiWindowFlags_NoMove)) {
        // A trial layout from which just the width is taken, so its position and direction do not
        // matter.
        const float content = lay_out_group(group, RibbonGroupLevel::Full, measure_shown, 0, 0, false).width;
        const float frame_width = std::max(content + 2 * kGroupPadding,
                                           group_min_width(text_width(kCaptionFontSize, tr(group.key)),
                                                           !group.launcher.empty()));
        // The cursor starts inside the window's padding. With origin.x at 106 and items 200 wide,
        // the frame is 212 wide and runs from 100 to 312; the items start at 106, or at 306 in a
        // right-to-left layout.
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(ImVec2(origin.x - kGroupPadding, origin.y - 4),
                          ImVec2(origin.x + frame_width, origin.y + kGroupContentHeight + 18), outer.pal.ribbon);
        const Rect frame{{origin.x - kGroupPadding, origin.y}, {origin.x - kGroupPadding + frame_width,
                                                                 origin.y + kGroupContentHeight + 18}};
        // The popup is a window with its own draw list. Painting with the outer context would put
        // the items in the ribbon's window and under its clip rect.
        ItemContext c{outer.state, dl, outer.pal, outer.inputs, outer.rtl};
        // Read before the items are drawn, because a clicked item runs its command during the
        // drawing.
        const std::uint64_t before = t_ribbon_command_count;
        draw_group_items(c, group, RibbonGroupLevel::Full, outer.rtl ? frame.max.x - kGroupPadding : origin.x,
                         origin.y);
        centred_text(dl, kCaptionFontSize, {(frame.min.x + frame.max.x) / 2, frame.min.y + kGroupCaptionY},
                     outer.pal.caption, tr(group.key));
        draw_launcher(c, group, frame);
        // Items stand at absolute positions, which tells ImGui nothing about the frame's extent.
        // The cursor goes back to the start and an empty item reserves the room, so the popup
        // sizes itself to fit.
        ImGui::SetCursorScreenPos(origin);
        ImGui::Dummy(ImVec2(frame_width - kGroupPadding, kGroupContentHeight + 18));
        // A command run from the popup closes it, as a click on a menu's entry closes the menu.
        if (t_ribbon_command_count != before)
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::PopStyleVar();
}

// Whether the menu a key tip chose belongs to one of the group's items: the group's popup then
// opens, so that the item is drawn and opens its menu as the tip asked.
bool holds_tip_menu(const AppState& state, const CatalogueGroup& group)
{
    const std::string& wanted = state.keytips.open_menu;
    if (wanted.empty())
        return false;
    const auto in_rows = [&](std::span<const RibbonItemSpec> row) {
        return std::ranges::any_of(row, [&](const RibbonItemSpec& spec) { return spec.command == wanted; });
    };
    return std::ranges::any_of(group.items, [&](const CatalogueItem& item) {
        // The rows kinds hold many controls under one item, so their controls are searched by
        // command. Other items must be matched just as draw_catalogue_item matches them; otherwise
        // the popup would open and the request would stay unanswered.
        switch (item.kind) {
        case CatalogueItemKind::FontRows:
            return in_rows(font_name_size_items()) || in_rows(character_format_items());
        case CatalogueItemKind::ParagraphRows:
            return in_rows(paragraph_list_items()) || in_rows(paragraph_alignment_items());
        default:
            return item_key(item) == wanted;
        }
    });
}

void draw_collapsed_group(ItemContext& c, const CatalogueGroup& group, const Rect& frame)
{
    const std::string key = "group:" + std::string(group.key);
    const Rect r{{frame.min.x, frame.min.y}, {frame.max.x, frame.min.y + kLargeItemHeight + 14}};
    const Hit h = hit_area(key, r);
    // Read before the click is handled, so a popup opened in this frame gives the button its
    // pressed look from the next one.
    const bool open = ImGui::IsPopupOpen(group_popup_id(group).c_str());
    button_frame(c.dl, c.pal, r, h, open);
    const float cx = (r.min.x + r.max.x) / 2;
    paint_icon(c.dl, box_at({cx, r.min.y + 22}, kLargeIconBox), group.icon, c.pal.icon, c.pal.icon_accent);
    draw_label_lines(c, cx, r.min.y + 44, group.key, c.pal.text, true);
    hover_text(h, group.key, true);
    // The popup is submitted right below in the same frame; there the wanted item finds the key
    // tip's request, opens its menu and clears it.
    if (h.clicked || holds_tip_menu(c.state, group))
        ImGui::OpenPopup(group_popup_id(group).c_str());
    draw_group_popup(c, group, r);
    c.state.widgets.push_back({key, r, true, open});
}

void draw_more_button(ItemContext& c, std::span<const CatalogueGroup* const> overflow, const Rect& r,
                      ImGuiStorage* memory, ImGuiID active_id)
{
    const Hit h = hit_area("nv_ribbon_more", r);
    const bool open = ImGui::IsPopupOpen("nv_ribbon_more_menu");
    button_frame(c.dl, c.pal, r, h, open);
    const float cx = (r.min.x + r.max.x) / 2, cy = (r.min.y + r.max.y) / 2, d = 3, hh = 6;
    // Draws two chevrons, each 3.78 px from the centre (0.9 * 3 * 1.4), pointing towards the
    // trailing side.
    for (const float t : {-0.9f, 0.9f}) {
        const float x = cx + t * d * 1.4f, s = c.rtl ? -1.0f : 1.0f;
        c.dl->AddLine(ImVec2(x - s * d, cy - hh), ImVec2(x + s * d, cy), c.pal.icon, 1.6f);
        c.dl->AddLine(ImVec2(x + s * d, cy), ImVec2(x - s * d, cy + hh), c.pal.icon, 1.6f);
    }
    hover_text(h, tr_noop("More Commands\xe2\x80\xa6"), true);
    if (h.clicked)
        ImGui::OpenPopup("nv_ribbon_more_menu");
    c.state.widgets.push_back({"nv_ribbon_more", r, true, open});

    // The group chosen in the menu opens its popup under the button in the next frame.
    const int active = memory->GetInt(active_id, 0);
    // The stored number is the index plus one, so 0, the default, means no choice: the third group
    // is stored as 3. The upper bound covers a list that has become shorter since the row was
    // clicked.
    if (active > 0 && static_cast<std::size_t>(active) <= overflow.size()) {
        ImGui::OpenPopup(group_popup_id(*overflow[static_cast<std::size_t>(active) - 1]).c_str());
        memory->SetInt(active_id, 0);
    }
    place_popup_below(r, c.rtl);
    if (ImGui::BeginPopup("nv_ribbon_more_menu")) {
        for (std::size_t i = 0; i < overflow.size(); ++i) {
            const CatalogueGroup& group = *overflow[i];
            ImGui::PushID(static_cast<int>(i));
            // Taken before the row is submitted, because the Selectable moves the cursor on and
            // the icon and label are painted over it by position.
            const ImVec2 at = ImGui::GetCursorScreenPos();
            if (ImGui::Selectable("##row", false, 0, ImVec2(kMoreRowWidth, kMoreRowHeight))) {
                // The group's popup is not opened here: inside the menu the ID stack is the
                // menu's, so the name would give an id that the BeginPopup outside does not match.
                memory->SetInt(active_id, static_cast<int>(i) + 1);
                ImGui::CloseCurrentPopup();
            }
            const Rect row{{at.x, at.y}, {at.x + kMoreRowWidth, at.y + kMoreRowHeight}};
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const float icon_x = c.rtl ? row.max.x - 14 : row.min.x + 14;
            paint_icon(dl, box_at({icon_x, (row.min.y + row.max.y) / 2}, kIconBox), group.icon, c.pal.icon,
                       c.pal.icon_accent);
            const float w = text_width(kItemLabelSize, tr(group.key));
            const float tx = c.rtl ? row.max.x - 30 - w / 2 : row.min.x + 30 + w / 2;
            centred_text(dl, kItemLabelSize, {tx, (row.min.y + row.max.y) / 2}, c.pal.text, tr(group.key));
            c.state.widgets.push_back({"more:" + std::string(group.key), row, true, false});
            ImGui::PopID();
        }
        ImGui::EndPopup();
    }
    // Runs outside the menu and on each frame, so a group's popup stays open after the menu has
    // closed. The popups hang from the More button, as these groups have no button of their own.
    for (const CatalogueGroup* group : overflow) {
        if (holds_tip_menu(c.state, *group))
            ImGui::OpenPopup(group_popup_id(*group).c_str());
        draw_group_popup(c, *group, r);
    }
}

}

namespace ribbon_detail {

// Plans first, then draws: the widths of the whole tab are needed before a single group's level is
// known. The widths, the keys and the plan's levels run parallel to the groups, so one index
// serves them all.
void draw_catalogue_body(AppState& state, ImDrawList* dl, const Palette& pal, const Rect& area, bool rtl,
                         std::string_view tab, std::span<const CatalogueGroup> groups)
{
    const LabelContext labels(tab);
    const RibbonInputs inputs = ribbon_inputs(state);
    std::vector<GroupWidths> widths;
    std::vector<std::string> keys;
    for (const CatalogueGroup& group : groups) {
        widths.push_back(catalogue_group_widths(group, measure_shown));
        keys.push_back(widths.back().key);
    }
    // Each tab and interface language keeps the step it chose, so the planner's hysteresis can hold
    // a plan while the window's edge is dragged near a threshold.
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const std::string layout_key = "nv_ribbon_layout/" + std::string(tab) + "/" + state.interface_language;
    const ImGuiID step_id = ImGui::GetID((layout_key + "/step").c_str());
    const ImGuiID active_id = ImGui::GetID((layout_key + "/more_active").c_str());
    // The step is stored plus one: step 0 is kept as 1, and a 0 read back means that no plan has
    // been made yet, so the planner gets no previous step to hold on to.
    const int stored = memory->GetInt(step_id, 0);
    const std::optional<std::size_t> previous =
        stored > 0 ? std::optional<std::size_t>(static_cast<std::size_t>(stored - 1)) : std::nullopt;
    const RibbonFitPlan plan = plan_ribbon_fit(widths, collapse_order(tab, keys), previous, area.width(),
                                               kRibbonHysteresis);
    memory->SetInt(step_id, static_cast<int>(plan.step) + 1);

    // Keeps groups wider than the area from painting outside it. Popups are not cut, as they draw
    // to lists of their own.
    dl->PushClipRect(im(area.min), im(area.max), true);
    ItemContext context{state, dl, pal, inputs, rtl};
    float cursor = rtl ? area.max.x : area.min.x;
    std::vector<const CatalogueGroup*> overflow;
    const float top = area.min.y;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const CatalogueGroup& group = groups[i];
        const RibbonGroupLevel level = plan.levels[i];
        // An overflowing group takes no room in the row, so the cursor stays. The pointers are
        // gathered in drawing order, which is also the order of the rows under More.
        if (level == RibbonGroupLevel::Overflow) {
            overflow.push_back(&group);
            continue;
        }
        // The planned width includes the separator's share, which is taken off for the frame and
        // added back when the cursor moves. With a planned width of 100 and a share of 8, the
        // frame is 92 and the cursor still moves by 100.
        const float w = group_width_at_level(widths[i], level) - kSeparatorShare;
        const Rect frame = rtl ? Rect{{cursor - w, top}, {cursor, top + kGroupContentHeight + 18}}
                               : Rect{{cursor, top}, {cursor + w, top + kGroupContentHeight + 18}};
        if (level == RibbonGroupLevel::Collapsed) {
            draw_collapsed_group(context, group, frame);
        } else {
            draw_group_items(context, group, level, rtl ? frame.max.x - kGroupPadding : frame.min.x + kGroupPadding,
                             top);
            centred_text(dl, kCaptionFontSize, {(frame.min.x + frame.max.x) / 2, top + kGroupCaptionY}, pal.caption,
                         tr(group.key));
            draw_launcher(context, group, frame);
            // A collapsed group records itself under this same key, so it is recorded here only
            // when drawn in full.
            state.widgets.push_back({"group:" + std::string(group.key), frame, true, false});
        }
        const float separator = rtl ? frame.min.x - kGroupSpaceBeforeSeparator : frame.max.x + kGroupSpaceBeforeSeparator;
        dl->AddLine(ImVec2(separator, top + kGroupSeparatorTop), ImVec2(separator, top + kGroupSeparatorBottom),
                    pal.separator, 1);
        cursor = rtl ? cursor - w - kSeparatorShare : cursor + w + kSeparatorShare;
    }
    // The button follows the last group drawn, four pixels past the cursor on the trailing side.
    if (!overflow.empty()) {
        const float start = rtl ? cursor - 4 - kMoreButtonWidth : cursor + 4;
        const Rect more{{start, top}, {start + kMoreButtonWidth, top + kMoreButtonHeight}};
        draw_more_button(context, overflow, more, memory, active_id);
    } else {
        // With nothing under More, a choice not yet acted on is forgotten; otherwise it could open
        // a group's popup unasked once the window is narrowed again.
        memory->SetInt(active_id, 0);
    }
    dl->PopClipRect();
}

}

}
