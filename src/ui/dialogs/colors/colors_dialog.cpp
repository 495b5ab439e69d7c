/*
 * Draws a modal colour picker from the state in state.colors_dialog and converts colours between
 * bytes, text, and hue, saturation and lightness. Opening stores a fresh state; draw_colors_dialog
 * shows the window while that state is unanswered, and its pages edit the custom colour in place.
 * Typed channels, typed text and swatches go through custom_colour_of, while drags on the field
 * and strip set hue, saturation or lightness and rebuild the bytes from them. On OK, a dialog
 * opened for a field holds the accepted text until take_colors_field_result collects it; otherwise
 * the choice is applied to the stored target at once.
 */
#include "ui/dialogs/colors/colors_dialog.h"

#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

// The toolkit takes a window's identity from the part after the three hashes, so the popup stays
// the same one when the translated title before them changes.
constexpr char kWindowId[] = "###norvel_colors_dialog";
// Both pages must fit in this width: the standard grid takes 13 * 18 + 12 * 3 = 270, and the
// field, gap, strip and its pointer take 280 + 8 + 16 + 9 = 313.
constexpr float kColumnWidth = 330;
constexpr float kFieldWidth = 280;
constexpr float kFieldHeight = 170;
constexpr float kStripWidth = 16;
constexpr float kStripGap = 8;
constexpr float kCompareSpace = 110;
constexpr float kStandardSwatch = 18;
constexpr float kStandardGap = 3;
constexpr int kFieldRows = 6;      // cells between 7 rows of vertices
// Each column spans 10 degrees, so the multiples of 60, where the hue ramp changes slope, fall on
// cell edges and the blend between corners does not cut across them.
constexpr int kFieldColumns = 36;  // and 37 columns
// An even count puts a stop exactly at lightness 0.5 (stop 8 of 16), where the strip turns from
// fading out of white to fading into black.
constexpr int kStripCells = 16;

// The standard page's swatches: twelve hues a twelfth of the circle apart and a grey column, from
// light at the top to dark at the bottom.
constexpr float kStandardLightness[] = {0.92f, 0.84f, 0.75f, 0.62f, 0.5f, 0.38f, 0.25f, 0.15f};
constexpr int kStandardHues = 12;

ImU32 im_colour(doc::Rgb c) { return IM_COL32(c.r, c.g, c.b, 255); }

// Infinities and NaN become 0, since std::clamp would let a NaN through; positive infinity
// therefore gives 0 as well, not 1.
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Brings the bytes and text into line after a change of hue, saturation or lightness. Those three
// are not derived back from the rounded bytes, so a colour dragged to grey or black keeps its hue
// for the next drag.
void refresh_bytes(CustomColour& colour)
{
    colour.rgb = hsl_to_rgb(colour.hue, colour.saturation, colour.lightness);
    colour.text = colour_hex(colour.rgb);
}

// Reads the rectangle of the last item submitted, so it must be called straight after the item it
// describes, before anything else is drawn.
void record(AppState& state, std::string id, bool checked = false)
{
    state.widgets.push_back({std::move(id), last_item_rect(), true, checked});
}

void tab_row(AppState& state, ColorsDialogState& dialog, bool rtl)
{
    const auto tab = [&](ColorsPage page, std::string_view label, std::string_view id) {
        // Taken before the click is handled, so the frame in which a tab is clicked still draws
        // and records it with its old selection.
        const bool selected = dialog.page == page;
        if (ImGui::Selectable((widget_label(tr(label), rtl) + "##" + std::string(id)).c_str(), selected, 0,
                              ImVec2(90, 0)))
            dialog.page = page;
        record(state, "colors.tab." + std::string(id), selected);
    };
    // The tabs read from the right in the Arabic interface.
    if (rtl) {
        // Starts the pair so that two tabs of 90 and the gap between them end kColumnWidth from
        // the old cursor position.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + kColumnWidth - 2 * 90 - ImGui::GetStyle().ItemSpacing.x);
        tab(ColorsPage::Custom, tr_noop("Custom"), "custom");
        ImGui::SameLine();
        tab(ColorsPage::Standard, tr_noop("Standard"), "standard");
    } else {
        tab(ColorsPage::Standard, tr_noop("Standard"), "standard");
        ImGui::SameLine();
        tab(ColorsPage::Custom, tr_noop("Custom"), "custom");
    }
}

void standard_page(AppState& state, ColorsDialogState& dialog, bool rtl)
{
    for (std::size_t row = 0; row < std::size(kStandardLightness); ++row) {
        for (int place = 0; place <= kStandardHues; ++place) {
            // The grey column stands at the end of the rows: at the left in the Arabic interface.
            const int column = rtl ? kStandardHues - place : place;
            const bool grey = column == kStandardHues;
            // Hues step by 30 degrees at full saturation: column 4 is 120 degrees, which at
            // lightness 0.5 gives 0, 255, 0. The last column has no saturation, so its hue of 0
            // has no effect.
            const doc::Rgb colour = grey ? hsl_to_rgb(0, 0, kStandardLightness[row])
                                         : hsl_to_rgb(static_cast<float>(column) * 360.0f / kStandardHues, 1.0f,
                                                      kStandardLightness[row]);
            if (place > 0)
                ImGui::SameLine(0, kStandardGap);
            const std::string id = "colors.standard:" + colour_hex(colour);
            // The chosen swatch is found by comparing bytes, so it is also marked when the same
            // colour came from the sliders or the typed values. A click replaces the whole custom
            // colour, including its hue and saturation.
            if (colour_swatch(state, id, colour, kStandardSwatch, colour == dialog.custom.rgb))
                dialog.custom = custom_colour_of(colour);
        }
        if (row + 1 < std::size(kStandardLightness))
            ImGui::Dummy(ImVec2(0, kStandardGap - ImGui::GetStyle().ItemSpacing.y));
    }
    const std::vector<doc::Rgb> recent = recent_colours(state);
    if (recent.empty())
        return;
    ImGui::Dummy(ImVec2(0, 4));
    bidi_label(tr("Recent Colors"), rtl);
    for (std::size_t i = 0; i < recent.size(); ++i) {
        if (i > 0)
            ImGui::SameLine(0, kStandardGap);
        // The prefix keeps this id apart from that of the same colour in the standard grid above,
        // where both can show at once.
        if (colour_swatch(state, "colors.recent:" + colour_hex(recent[i]), recent[i], kStandardSwatch,
                   recent[i] == dialog.custom.rgb))
            dialog.custom = custom_colour_of(recent[i]);
    }
}

// The hue and saturation field and the lightness strip beside it, with their markers.
void custom_field(AppState& state, ColorsDialogState& dialog, bool dark)
{
    CustomColour& colour = dialog.custom;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImU32 frame = dark ? IM_COL32(110, 112, 118, 255) : IM_COL32(160, 160, 160, 255);

    // Each cell takes the colours of its four corners; the toolkit fills it as two shaded triangles.
    const auto vertex = [](int row, int column) {
        // The field is painted at lightness 0.5 whatever the current lightness is, so it does not
        // darken or fade as the strip is dragged.
        return im_colour(hsl_to_rgb(static_cast<float>(column) / kFieldColumns * 360.0f,
                                    1.0f - static_cast<float>(row) / kFieldRows, 0.5f));
    };
    const float cw = kFieldWidth / kFieldColumns, ch = kFieldHeight / kFieldRows;
    for (int row = 0; row < kFieldRows; ++row) {
        for (int column = 0; column < kFieldColumns; ++column) {
            const ImVec2 lo(at.x + column * cw, at.y + row * ch);
            dl->AddRectFilledMultiColor(lo, ImVec2(lo.x + cw, lo.y + ch), vertex(row, column), vertex(row, column + 1),
                                        vertex(row + 1, column + 1), vertex(row + 1, column));
        }
    }
    dl->AddRect(ImVec2(at.x - 1, at.y - 1), ImVec2(at.x + kFieldWidth + 1, at.y + kFieldHeight + 1), frame);
    ImGui::SetCursorScreenPos(at);
    ImGui::InvisibleButton("##colors_field", ImVec2(kFieldWidth, kFieldHeight));
    record(state, "colors.field");
    // The button stays active while the mouse is held, even outside its rectangle. The shares can
    // then fall below 0 or above 1, and the pick clamps them to the edge.
    if (ImGui::IsItemActive()) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        pick_hue_and_saturation(colour, (mouse.x - at.x) / kFieldWidth, (mouse.y - at.y) / kFieldHeight);
    }
    // Worked out after the pick, so the marker follows the mouse within the same frame. A hue of
    // 90 and a saturation of 0.75 put it 70 px from the left and 42.5 px from the top.
    const ImVec2 mark(at.x + colour.hue / 360.0f * kFieldWidth, at.y + (1 - colour.saturation) * kFieldHeight);
    // A dark ring around a light one keeps the marker visible on both light and dark parts of the
    // field.
    dl->AddCircle(mark, 5, IM_COL32(0, 0, 0, 255), 0, 2);
    dl->AddCircle(mark, 4, IM_COL32(255, 255, 255, 255), 0, 1);

    // The strip: white at the top, the hue at half, black at the bottom.
    const ImVec2 strip(at.x + kFieldWidth + kStripGap, at.y);
    const float sh = kFieldHeight / kStripCells;
    const auto stop = [&](int l) {
        return im_colour(hsl_to_rgb(colour.hue, colour.saturation, 1.0f - static_cast<float>(l) / kStripCells));
    };
    for (int l = 0; l < kStripCells; ++l) {
        const ImVec2 lo(strip.x, strip.y + l * sh);
        dl->AddRectFilledMultiColor(lo, ImVec2(lo.x + kStripWidth, lo.y + sh), stop(l), stop(l), stop(l + 1),
                                    stop(l + 1));
    }
    dl->AddRect(ImVec2(strip.x - 1, strip.y - 1), ImVec2(strip.x + kStripWidth + 1, strip.y + kFieldHeight + 1),
                frame);
    ImGui::SetCursorScreenPos(strip);
    ImGui::InvisibleButton("##colors_strip", ImVec2(kStripWidth, kFieldHeight));
    record(state, "colors.strip");
    if (ImGui::IsItemActive())
        pick_lightness(colour, (ImGui::GetIO().MousePos.y - strip.y) / kFieldHeight);
    const float tip_y = strip.y + (1 - colour.lightness) * kFieldHeight;
    const float tip_x = strip.x + kStripWidth + 2;
    dl->AddTriangleFilled(ImVec2(tip_x, tip_y), ImVec2(tip_x + 7, tip_y - 5), ImVec2(tip_x + 7, tip_y + 5),
                          dark ? IM_COL32(230, 230, 230, 255) : IM_COL32(40, 40, 40, 255));
    // The strip left the cursor beside the field, so it is moved back to the left edge below it.
    // The dummy item then claims the full width, with 9 px for the pointer's offset of 2 and
    // length of 7, so that the layout counts what was painted directly.
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + kFieldHeight));
    ImGui::Dummy(ImVec2(kFieldWidth + kStripGap + kStripWidth + 9, 8));
}

// Red, green and blue as numbers and the colour as text, each written back into the colour.
void custom_values(AppState& state, ColorsDialogState& dialog, bool rtl)
{
    CustomColour& colour = dialog.custom;
    // The toolkit edits ints, so a typed value may leave the byte range for a moment; it is
    // clamped before it is stored, 300 becoming 255 and -5 becoming 0.
    int channels[3] = {colour.rgb.r, colour.rgb.g, colour.rgb.b};
    constexpr std::string_view kLabels[] = {tr_noop("Red:"), tr_noop("Green:"), tr_noop("Blue:")};
    constexpr std::string_view kIds[] = {"red", "green", "blue"};
    bool changed = false;
    for (std::size_t i = 0; i < 3; ++i) {
        bidi_label(tr(kLabels[i]), rtl);
        ImGui::SameLine(70);
        ImGui::SetNextItemWidth(90);
        if (ImGui::InputInt(("##colors_" + std::string(kIds[i])).c_str(), &channels[i], 1, 16))
            changed = true;
        record(state, "colors." + std::string(kIds[i]));
    }
    // The colour is rebuilt on an edit alone. Rebuilding it from the bytes each frame would
    // discard the hue that a grey, black or white still holds from a drag.
    if (changed) {
        const auto byte = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
        colour = custom_colour_of(doc::Rgb{byte(channels[0]), byte(channels[1]), byte(channels[2])});
    }
    bidi_label(tr("Hex:"), rtl);
    ImGui::SameLine(70);
    ImGui::SetNextItemWidth(90);
    // Room for seven characters and the terminator. The zeroed buffer supplies the terminator, as
    // copy_n writes none.
    char text[8] = {};
    std::copy_n(colour.text.data(), std::min<std::size_t>(colour.text.size(), 7), text);
    // The whole text is taken on entry, so that a colour typed or pasted replaces it.
    constexpr ImGuiInputTextFlags kHexFlags =
        ImGuiInputTextFlags_CharsHexadecimal | ImGuiInputTextFlags_CharsUppercase | ImGuiInputTextFlags_AutoSelectAll;
    if (ImGui::InputText("##colors_hex", text, sizeof text, kHexFlags)) {
        // Text that does not parse, such as a half-typed colour, leaves the colour as it was; the
        // toolkit keeps the unfinished text in its own buffer while the field is being edited.
        if (const auto parsed = parse_colour_hex(text))
            colour = custom_colour_of(*parsed);
    }
    record(state, "colors.hex");
}

// Grouped so that the caller can place the labels and boxes beside the page as one item. When the
// dialog was opened without a colour, the Current box is an empty frame.
void compare_swatches(AppState& state, const ColorsDialogState& dialog)
{
    ImGui::BeginGroup();
    ImGui::Dummy(ImVec2(0, kCompareSpace));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const auto box = [&](std::string_view id, std::optional<doc::Rgb> colour) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::Dummy(ImVec2(56, 28));
        if (colour)
            dl->AddRectFilled(at, ImVec2(at.x + 56, at.y + 28), im_colour(*colour));
        dl->AddRect(at, ImVec2(at.x + 56, at.y + 28), IM_COL32(140, 140, 140, 255));
        record(state, std::string(id));
    };
    // The column is narrow: its labels start at its own edge whatever the direction.
    bidi_label(tr("New"), false);
    box("colors.new", dialog.custom.rgb);
    box("colors.current", dialog.current);
    bidi_label(tr("Current"), false);
    ImGui::EndGroup();
}

// Key repeat is off, so holding the key down counts as one press.
bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

}

// Takes the hue in degrees, wrapped into one turn, so -30 is read as 330; a hue that is not finite
// counts as 0. Saturation and lightness are clamped to 0..1. For 30, 1, 0.75: chroma is 0.5, h is
// 0.5 and x is 0.25, then m adds 0.5 to each channel, giving 1, 0.75 and 0.5, or 255, 191 and 128.
doc::Rgb hsl_to_rgb(float hue, float saturation, float lightness)
{
    const float h = std::isfinite(hue) ? std::fmod(std::fmod(hue, 360.0f) + 360.0f, 360.0f) / 60.0f : 0.0f;
    const float s = clamp01(saturation), l = clamp01(lightness);
    const float chroma = (1 - std::fabs(2 * l - 1)) * s;
    const float x = chroma * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
    }
    const float m = l - chroma / 2;
    const auto byte = [m](float v) { return static_cast<std::uint8_t>(std::clamp(std::lround((v + m) * 255), 0L, 255L)); };
    return {byte(r), byte(g), byte(b)};
}

// Derives hue, saturation and lightness from bytes. A grey has no chroma, so its hue and
// saturation stay as a new CustomColour has them, and any hue held before is lost.
CustomColour custom_colour_of(doc::Rgb rgb)
{
    CustomColour out;
    const float r = rgb.r / 255.0f, g = rgb.g / 255.0f, b = rgb.b / 255.0f;
    const float high = std::max({r, g, b}), low = std::min({r, g, b});
    const float chroma = high - low;
    out.lightness = (high + low) / 2;
    if (chroma > 0) {
        // The divisor cannot be zero here: with some chroma, the lightness lies strictly between 0
        // and 1.
        out.saturation = chroma / (1 - std::fabs(2 * out.lightness - 1));
        float hue = 0;
        // Adding 6 before the remainder turns a negative offset into the end of the circle: 255,
        // 0, 128 gives about -0.5, then 5.5, and so a hue near 330.
        if (high == r)
            hue = std::fmod((g - b) / chroma + 6.0f, 6.0f);
        else if (high == g)
            hue = (b - r) / chroma + 2;
        else
            hue = (r - g) / chroma + 4;
        out.hue = hue * 60.0f;
        if (out.hue >= 360.0f)
            out.hue = 0;
    }
    out.saturation = clamp01(out.saturation);
    // The given bytes are kept as they are, so rounding on the way through hue and lightness
    // cannot shift the colour that was asked for.
    out.rgb = rgb;
    out.text = colour_hex(rgb);
    return out;
}

void pick_hue_and_saturation(CustomColour& colour, float x_share, float y_share)
{
    // Stops short of 360, which would wrap to 0: the hue at the right edge stays distinct, and the
    // marker stays there.
    colour.hue = clamp01(x_share) * 359.9f;
    colour.saturation = 1 - clamp01(y_share);
    // At lightness 0 or 1 every hue is plain black or white, so a pick would show no change; it
    // moves to the middle instead. The negated test catches a NaN too.
    if (!(colour.lightness > 0 && colour.lightness < 1))
        colour.lightness = 0.5f;
    refresh_bytes(colour);
}

void pick_lightness(CustomColour& colour, float y_share)
{
    colour.lightness = 1 - clamp01(y_share);
    refresh_bytes(colour);
}

// Replaces any dialog state already held, along with a result nobody has taken yet. With no
// current colour, editing starts from a default Rgb while the Current box stays empty.
void open_colors_dialog(AppState& state, ColourTarget target, std::optional<doc::Rgb> current)
{
    auto dialog = std::make_shared<ColorsDialogState>();
    dialog->target = std::move(target);
    dialog->current = current;
    dialog->custom = custom_colour_of(current.value_or(doc::Rgb{}));
    state.colors_dialog = std::move(dialog);
}

// The target is left blank because a nonzero field routes the result to take_colors_field_result.
// A field of 0 would make OK apply the blank target instead.
void open_colors_dialog_for_field(AppState& state, std::uint32_t field, std::optional<doc::Rgb> current)
{
    open_colors_dialog(state, ColourTarget{}, current);
    state.colors_dialog->field = field;
}

// Hands the accepted text over once: taking it releases the dialog state, so a second call returns
// nothing. Other fields' calls leave the result in place.
std::optional<std::string> take_colors_field_result(AppState& state, std::uint32_t field)
{
    if (!state.colors_dialog || state.colors_dialog->field != field || !state.colors_dialog->accepted)
        return std::nullopt;
    std::optional<std::string> colour = std::move(state.colors_dialog->accepted);
    state.colors_dialog.reset();
    return colour;
}

// False once a colour has been accepted, although the state lives on until the field takes the
// result.
bool colors_dialog_open(const AppState& state) { return state.colors_dialog && !state.colors_dialog->accepted; }

// Call once per frame. Returns true on the first two frames shown, when the dialog is answered,
// and while an accepted colour waits for its field; otherwise false.
bool draw_colors_dialog(AppState& state)
{
    if (!state.colors_dialog) {
        set_colour_picker_open(false);
        return false;
    }
    ColorsDialogState& dialog = *state.colors_dialog;
    // The count restarts at 0 on acceptance, so the result survives eight of these calls and is
    // dropped on the ninth.
    if (dialog.accepted) {
        // The field that asked did not draw to take its colour (its dialog closed): it is dropped.
        if (++dialog.shown_frames > 8)
            state.colors_dialog.reset();
        set_colour_picker_open(false);
        return state.colors_dialog != nullptr;
    }
    const bool rtl = interface_is_rtl(state);
    const std::string title = widget_label(tr("Colors"), rtl) + kWindowId;
    if (!ImGui::IsPopupOpen(title.c_str()))
        ImGui::OpenPopup(title.c_str());
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    // The body only notes the outcome. The state is released after EndPopup, because the window's
    // code goes on reading it until then.
    enum class Outcome { None, Cancelled, Accepted } outcome = Outcome::None;
    if (ImGui::BeginPopupModal(title.c_str(), nullptr,
                               ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
        state.widgets.push_back({"norvel_colors_dialog",
                                 Rect{{ImGui::GetWindowPos().x, ImGui::GetWindowPos().y},
                                      {ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                                       ImGui::GetWindowPos().y + ImGui::GetWindowSize().y}},
                                 true, false});
        tab_row(state, dialog, rtl);
        // The new and current colours stand at the trailing side of the page: at the left in the
        // Arabic interface.
        if (rtl) {
            // Drawn before the page here, so the New box shows a pick one frame later than in the
            // other layout, where it is drawn after the page.
            compare_swatches(state, dialog);
            ImGui::SameLine();
        }
        ImGui::BeginGroup();
        // Holds the column at its full width on both pages, so the auto-sized window does not
        // narrow when the tab changes.
        ImGui::Dummy(ImVec2(kColumnWidth, 0));
        if (dialog.page == ColorsPage::Custom) {
            bidi_label(tr("Colors:"), rtl);
            custom_field(state, dialog, interface_is_dark(state));
            custom_values(state, dialog, rtl);
        } else {
            standard_page(state, dialog, rtl);
        }
        ImGui::EndGroup();
        if (!rtl) {
            ImGui::SameLine();
            compare_swatches(state, dialog);
        }

        // The keys are this window's own: Enter accepts only while no field has the keyboard, and
        // Escape waits for a popup of the window to close first.
        set_colour_picker_open(true);
        const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
        state.widgets.push_back({"colors.ok", buttons.confirm_rect, true, false});
        state.widgets.push_back({"colors.cancel", buttons.cancel_rect, true, false});
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        const bool topmost = g.OpenPopupStack.Size == 1;
        const bool typing = ImGui::IsAnyItemActive() || io.WantTextInput;
        // Cancel is tested first, so it wins if both answers arrive in the same frame.
        if (buttons.cancel || (topmost && key_pressed(ImGuiKey_Escape)))
            outcome = Outcome::Cancelled;
        else if (buttons.confirm || (!typing && (key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter))))
            outcome = Outcome::Accepted;
        // A press on the backdrop outside the window ends it as Cancel does.
        if (outcome == Outcome::None && topmost && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            const ImVec2 at = io.MouseClickedPos[ImGuiMouseButton_Left];
            const ImVec2 lo = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
            if (at.x < lo.x || at.y < lo.y || at.x >= lo.x + size.x || at.y >= lo.y + size.y)
                outcome = Outcome::Cancelled;
        }
        if (outcome != Outcome::None)
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    } else {
        // If the modal cannot be begun there is no window to answer in, so the dialog ends as
        // cancelled rather than leaving its state behind.
        outcome = Outcome::Cancelled;
    }
    if (dialog.shown_frames < 3)
        ++dialog.shown_frames;
    if (outcome == Outcome::None)
        return dialog.shown_frames < 3;
    set_colour_picker_open(false);
    if (outcome == Outcome::Accepted && dialog.field != 0) {
        // Kept until the field takes the colour on its next frame.
        dialog.accepted = dialog.custom.text;
        dialog.shown_frames = 0;
        remember_recent_colour(state, dialog.custom.rgb);
        return true;
    }
    // The slot is emptied before the choice is applied, so the dialog already counts as closed
    // during that call, while this pointer keeps the target and text alive for it.
    const std::shared_ptr<ColorsDialogState> closing = std::move(state.colors_dialog);
    if (outcome == Outcome::Accepted)
        (void)apply_colour_choice(state, closing->target, closing->custom.text);
    return true;
}

}
