/*
 * Fills, draws and applies the form for character formatting. font_dialog_for_selection builds the
 * form from the selection and also stores it in the dialog's memory as "opened". font_dialog_body
 * draws the form from local copies, writes them back, and returns true once the dialog is
 * finished. On confirm it runs font_form_problem first, then font_changed_props, which takes the
 * values from font_form_props, keeps those that differ from "opened" and hands them over for a
 * single command. The form is JSON, so small readers turn a missing or mistyped member into empty
 * text, off or zero.
 */
#include "ui/dialogs/font/font_dialog.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/resolved.h"
#include "engine/cmd/text/format_char.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "fonts/document_fonts.h"
#include "fonts/font_db.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/font_family_cache.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace calvera::ui {

namespace {

// Stands in when the size text is no finite number, for example while the field is empty.
constexpr float kPreviewDefaultSize = 12;
constexpr float kPreviewMinSize = 6;
// Also fixes the height of the preview frame, so typing another size does not move the buttons
// below it.
constexpr float kPreviewMaxSize = 72;
constexpr float kPreviewMaxWidth = 400;
using doc::kMaxFontSize;
using doc::kMinFontSize;
// Longer names are no family of any font file; the font commands refuse them too.
constexpr std::size_t kMaxFontNameBytes = 128;
// In points, either way from zero; it bounds the drag field and, once more, the value written back
// to the form.
constexpr float kSpacingLimit = 20;
// ASCII letters only, which is why an ASCII upper-casing is enough to show the caps effect.
constexpr std::string_view kSample = "AaBbYyZz";

// The nine effects: the form's member, the key of the format state it opens from, its caption.
struct Effect {
    std::string_view member;
    // Differs from the member for three effects: "sup", "sub" and "small_caps" are read from
    // "superscript", "subscript" and "smallCaps".
    std::string_view state_key;
    std::string_view caption;
};
// The order here is the order on screen, two to a row. A new entry also needs a branch in flag_of,
// a property in font_form_props and a pair in font_changed_props.
constexpr std::array<Effect, 9> kEffects = {{
    {"bold", "bold", tr_noop("Bold")},
    {"italic", "italic", tr_noop("Italic")},
    {"underline", "underline", tr_noop("Underline")},
    {"strike", "strike", tr_noop("Strikethrough")},
    {"sup", "superscript", tr_noop("Superscript")},
    {"sub", "subscript", tr_noop("Subscript")},
    {"small_caps", "smallCaps", tr_noop("Small caps")},
    {"caps", "caps", tr_noop("All caps")},
    {"hidden", "hidden", tr_noop("Hidden")},
}};

// Answers for one stretch of selected text whether it has the effect, so that the opening code can
// count how many agree. Any underline kind counts as underlined, because the form knows only on
// and off.
bool flag_of(const doc::ResolvedRunFormat& f, std::string_view member)
{
    if (member == "bold")
        return f.bold;
    if (member == "italic")
        return f.italic;
    if (member == "underline")
        return f.underline != doc::UnderlineKind::None;
    if (member == "strike")
        return f.strike;
    if (member == "sup")
        return f.vertAlign == doc::VertAlign::Superscript;
    if (member == "sub")
        return f.vertAlign == doc::VertAlign::Subscript;
    if (member == "small_caps")
        return f.smallCaps;
    if (member == "caps")
        return f.caps;
    // Every member not matched above ends here, so an effect without its own branch would be
    // counted as hidden.
    return f.hidden;
}

std::string text_member(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

bool bool_member(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_bool() && v->boolean();
}

// A missing member reads as 0, but a stored NaN or infinity passes through; callers test for that
// themselves.
float number_member(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    const std::optional<double> d = v ? v->as_f64() : std::nullopt;
    return d ? static_cast<float>(*d) : 0.0f;
}

// Accepts a number only when it fills the whole text apart from surrounding white space: " 10.5 "
// gives 10.5, while "12pt" and "10,5" give none. The parse ignores the locale, so the decimal mark
// is a point in any interface language.
std::optional<double> read_decimal(std::string_view text)
{
    text = base::trim_whitespace(text);
    if (text.empty())
        return std::nullopt;
    double out = 0;
    // from_chars also reads "inf" and "nan" as numbers, so callers check the result with isfinite.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return out;
}

// Gives the shortest text that reads back as the same number: 12.0 becomes "12" and 10.5 stays
// "10.5". A missing or non-finite size gives empty text, which the form treats as no size at all.
std::string size_text(const json::Value* size)
{
    const std::optional<double> d = size ? size->as_f64() : std::nullopt;
    if (!d || !std::isfinite(*d))
        return {};
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *d);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string();
}

// The ranges cover Hangul, the CJK radicals, kana and ideographs, compatibility forms, full-width
// and half-width forms, and the supplementary ideographs. CJK punctuation lies inside them and
// counts too.
bool east_asian(char32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Decodes just enough UTF-8 to test each character and stops at the first hit. Two-byte sequences
// need no decoding: their bytes are taken singly, and a single byte is at most 0xFF, below the
// first range at 0x1100.
bool has_east_asian(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t c = byte;
        std::size_t len = 1;
        // The length test keeps a sequence cut off at the end of the text from being read past it;
        // its bytes are then taken one at a time and match nothing.
        if (byte >= 0xF0 && i + 3 < text.size()) {
            c = (byte & 0x07u) << 18 | (text[i + 1] & 0x3Fu) << 12 | (text[i + 2] & 0x3Fu) << 6 | (text[i + 3] & 0x3Fu);
            len = 4;
        } else if (byte >= 0xE0 && i + 2 < text.size()) {
            // For the bytes E4 B8 AD this joins 0x4000, 0xE00 and 0x2D into U+4E2D, which is in
            // the second range.
            c = (byte & 0x0Fu) << 12 | (text[i + 1] & 0x3Fu) << 6 | (text[i + 2] & 0x3Fu);
            len = 3;
        }
        if (east_asian(c))
            return true;
        i += len;
    }
    return false;
}

// Turns a family name as shown in the interface language into the name to store. A name the cache
// does not map is kept as typed, so a font that is not installed can still be set.
std::string stored_family(AppState& state, const std::string& name)
{
    const std::string family = font_family_of_localised(state.font_families, name);
    return family.empty() ? name : family;
}

// The name field with the family list under its arrow.
void font_name_row(AppState& state, std::string_view id, std::string& value)
{
    const float arrow = ImGui::GetFrameHeight();
    // Leaves room for the square arrow button and one gap, but never shrinks the text field below
    // 120.
    const float width = std::max(120.0f, ImGui::GetContentRegionAvail().x - arrow - ImGui::GetStyle().ItemSpacing.x);
    const bool rtl = dialog_rtl();
    // Derived from the field's id so that the two name rows, "font.asian" and "font.font", open
    // separate lists.
    const std::string popup = std::string(id) + ".list";
    const auto arrow_button = [&] {
        if (ImGui::ArrowButton(("##" + popup).c_str(), ImGuiDir_Down))
            ImGui::OpenPopup(popup.c_str());
        record_dialog_control(state, popup);
    };
    // Items are laid out left to right, so in a right-to-left dialog the arrow must be drawn first
    // to land on the left of the field.
    if (rtl) {
        arrow_button();
        ImGui::SameLine();
    }
    (void)form_text_field(state, id, value, width);
    if (!rtl) {
        ImGui::SameLine();
        arrow_button();
    }
    // Applies to the next window begun, so it has to stand directly before BeginPopup. The list is
    // at least as wide as the field and scrolls beyond a height of 260.
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(FLT_MAX, 260));
    if (ImGui::BeginPopup(popup.c_str())) {
        // Built only while the popup is open. Fonts carried by the document are passed in next to
        // those of the font database.
        const std::vector<std::string> families =
            font_family_list(state.font_families, fonts::font_db(), state.interface_language,
                             fonts::document_fonts_in(*state.session.document.passthrough));
        for (const std::string& family : families) {
            if (ImGui::Selectable(family.c_str(), family == value))
                value = family;
        }
        ImGui::EndPopup();
    }
}

// Shows caps, bold, italic, underline and strikethrough; the other effects leave the sample as it
// is. The size number is used directly as the drawing size, so 12 in the field draws at 12.
void draw_preview(AppState& state, const json::Value& form)
{
    const float size = font_preview_size(text_member(form, "size"));
    const std::optional<FormRgb> rgb = parse_form_color(text_member(form, "color"));
    const ThemePalette palette = current_palette(state);
    const std::uint32_t colour = rgb ? IM_COL32(rgb->r, rgb->g, rgb->b, 255) : palette.text;
    // The interface face carries every letter of the sample at any size; bold and italic are
    // drawn from it (a second pass a pixel apart, a slant of the glyphs' quads), which shows the
    // effects as plainly as the atlas's own bold and italic faces, which hold only icon letters.
    ImFont* face = ImGui::GetFont();
    std::string sample(kSample);
    if (bool_member(form, "caps"))
        std::transform(sample.begin(), sample.end(), sample.begin(), base::ascii_upper);

    const float width = std::min(kPreviewMaxWidth, std::max(kDialogMinWidth - 20, ImGui::GetContentRegionAvail().x));
    const float height = kPreviewMaxSize * 1.3f;
    // Read before the Dummy, which reserves the space and moves the cursor on; everything after it
    // is drawn into the reserved rectangle through the draw list.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(width, height));
    record_dialog_control(state, "font.preview");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(at, ImVec2(at.x + width, at.y + height), palette.input_fill);
    dl->AddRect(at, ImVec2(at.x + width, at.y + height), palette.border, 0, 0, 1);
    const ImVec2 extent = face->CalcTextSizeA(size, FLT_MAX, 0, sample.c_str());
    // Centres the sample; when it is wider than the frame it starts 4 from the left edge and the
    // clip rectangle cuts the rest.
    const ImVec2 text_at(at.x + std::max(4.0f, (width - extent.x) / 2), at.y + (height - extent.y) / 2);
    dl->PushClipRect(at, ImVec2(at.x + width, at.y + height), true);
    // Marks where the sample's vertices begin, so that the slant touches nothing drawn earlier,
    // such as the frame.
    const int first_vertex = dl->VtxBuffer.Size;
    dl->AddText(face, size, text_at, colour, sample.c_str());
    // The offset grows with the size but is at least one pixel: 1 at size 12, 3 at size 72.
    if (bool_member(form, "bold"))
        dl->AddText(face, size, ImVec2(text_at.x + std::max(1.0f, size / 24), text_at.y), colour, sample.c_str());
    // Must come after the bold pass, so that both copies slant together, and before the lines,
    // whose vertices would otherwise be moved as well.
    if (bool_member(form, "italic")) {
        const float baseline = text_at.y + extent.y;
        // Moves each vertex right by a fifth of its height above the bottom of the text: one 50
        // above it moves by 10, one at the bottom stays.
        for (int i = first_vertex; i < dl->VtxBuffer.Size; ++i)
            dl->VtxBuffer[i].pos.x += (baseline - dl->VtxBuffer[i].pos.y) * 0.2f;
    }
    if (bool_member(form, "underline")) {
        const float y = text_at.y + extent.y - size * 0.12f;
        dl->AddLine(ImVec2(text_at.x, y), ImVec2(text_at.x + extent.x, y), colour, 1);
    }
    if (bool_member(form, "strike")) {
        const float y = text_at.y + extent.y * 0.55f;
        dl->AddLine(ImVec2(text_at.x, y), ImVec2(text_at.x + extent.x, y), colour, 1);
    }
    dl->PopClipRect();
}

}

float font_preview_size(std::string_view size_text)
{
    // Uses the same reader as the form, so "7x" previews at the default size and "200" is held at
    // 72.
    const std::optional<double> read = read_decimal(size_text);
    const float size = read && std::isfinite(*read) ? static_cast<float>(*read) : kPreviewDefaultSize;
    return std::clamp(size, kPreviewMinSize, kPreviewMaxSize);
}

Dialog font_dialog_for_selection(AppState& state)
{
    auto reported = engine::execute(state.session, "format.state", json::Value::object());
    // When the command fails or returns no object, the form opens with empty texts, unticked
    // effects and zero spacing instead of failing.
    const json::Value format = reported && reported->is_object() ? *reported : json::Value::object();
    const auto text_of = [&](std::string_view key) {
        const json::Value* v = format.get(key);
        return v && v->is_string() ? std::string(v->str()) : std::string();
    };
    json::Value form = json::Value::object();
    const std::string font = text_of("font");
    const std::string font_ea = text_of("fontEastAsia");
    form.set("font", font);
    form.set("font_was", font);
    form.set("font_ea", font_ea);
    form.set("font_ea_was", font_ea);
    form.set("size", size_text(format.get("size")));
    const json::Value* spacing = format.get("spacing");
    // Narrowed to float because the body reads and writes the spacing as a float. An untouched
    // value within the limit then compares equal to the opened one; a double 0.1 would differ from
    // its float form and look like a change.
    form.set("spacing", spacing && spacing->as_f64() ? static_cast<float>(*spacing->as_f64()) : 0.0f);
    form.set("color", text_of("color"));

    // An effect some of the selected text has and some not is mixed: the format state reports it
    // off, which must not be sent back as a choice.
    const std::vector<doc::ResolvedRunFormat> formats = engine::collect_selection_formats(state.session);
    json::Value mixed = json::Value::array();
    for (const Effect& effect : kEffects) {
        const json::Value* on = format.get(effect.state_key);
        form.set(std::string(effect.member), on && on->is_bool() && on->boolean());
        const auto with = std::count_if(formats.begin(), formats.end(),
                                        [&](const doc::ResolvedRunFormat& f) { return flag_of(f, effect.member); });
        // Mixed means some but not all: with five stretches, three bold ones make "bold" mixed,
        // while none or all five do not. An empty list makes nothing mixed.
        if (with > 0 && static_cast<std::size_t>(with) < formats.size())
            mixed.push(std::string(effect.member));
    }
    // Only strings were pushed, so str() holds for each element. Sorting makes the array depend on
    // which effects are mixed, not on the order of kEffects.
    std::sort(mixed.as_array()->begin(), mixed.as_array()->end(),
              [](const json::Value& a, const json::Value& b) { return a.str() < b.str(); });
    form.set("mixed", std::move(mixed));

    const std::string language = state.interface_language;
    // Decides whether the row for the Asian text font is shown. The language and the font already
    // set are tested first, so the text is fetched and scanned only when neither settles it.
    bool asian = language.starts_with("zh") || language.starts_with("ja") || language.starts_with("ko") ||
                 !font_ea.empty();
    if (!asian) {
        // The selected text, or with nothing selected the caret's paragraph.
        std::string sample = engine::selected_text(state.session);
        if (sample.empty()) {
            const engine::Selection& selection = state.session.selection;
            if (const doc::Paragraph* p = doc::paragraph_at(state.session.document, selection.focus.story,
                                                            selection.focus.path))
                sample = p->text();
        }
        asian = has_east_asian(sample);
    }
    form.set("asian", asian);
    Dialog dialog{"font", std::move(form), json::Value::object()};
    // The reference for font_changed_props and font_form_problem, so it is set only after the form
    // is complete; a member added to the form later would count as changed.
    dialog.memory.set("opened", dialog.form);
    return dialog;
}

// Derives every property from the form alone, without looking at what changed or is mixed;
// font_changed_props uses the result as its source of values.
json::Value font_form_props(const Dialog& dialog)
{
    json::Value props = json::Value::object();
    if (dialog.kind != "font" || !dialog.form.is_object())
        return props;
    const json::Value& form = dialog.form;
    props.set("bold", bool_member(form, "bold"));
    props.set("italic", bool_member(form, "italic"));
    props.set("strike", bool_member(form, "strike"));
    props.set("underline", bool_member(form, "underline") ? "single" : "none");
    // The two ticks share one property, and with neither set it becomes "baseline", which is how
    // either effect is taken off.
    props.set("vertAlign", bool_member(form, "sup")   ? "superscript"
                           : bool_member(form, "sub") ? "subscript"
                                                      : "baseline");
    props.set("smallCaps", bool_member(form, "small_caps"));
    props.set("caps", bool_member(form, "caps"));
    props.set("hidden", bool_member(form, "hidden"));
    const float spacing = number_member(form, "spacing");
    // A non-finite number has no JSON form, so null takes its place; the size below is treated
    // alike.
    props.set("spacing", std::isfinite(spacing) ? json::Value(spacing) : json::Value());
    const std::string font(base::trim_whitespace(text_member(form, "font")));
    if (!font.empty())
        props.set("font", font);
    const std::string font_ea(base::trim_whitespace(text_member(form, "font_ea")));
    if (!font_ea.empty())
        props.set("fontEa", font_ea);
    // An empty or unreadable size adds no key, so it cannot be sent as a change.
    if (const std::optional<double> size = read_decimal(text_member(form, "size")))
        props.set("size", std::isfinite(*size) ? json::Value(*size) : json::Value());
    const std::string colour = text_member(form, "color");
    // A readable colour becomes its three channels and "auto", in any letter case, becomes "Auto".
    // Any other text leaves the key out.
    if (const std::optional<FormRgb> rgb = parse_form_color(colour))
        props.set("color", json::Value::object({{"Rgb", json::Value::array({rgb->r, rgb->g, rgb->b})}}));
    else if (base::equals_ignore_ascii_case(colour, "auto"))
        props.set("color", "Auto");
    return props;
}

std::optional<std::string> font_form_problem(const Dialog& dialog)
{
    const json::Value& form = dialog.form;
    const std::string size(base::trim_whitespace(text_member(form, "size")));
    const json::Value* opened = dialog.memory.get("opened");
    // A size the user did not touch is let through whatever it is, so formatting already in the
    // document cannot block a change to something else. The raw texts are compared, before
    // trimming.
    const bool size_untouched = opened && text_member(*opened, "size") == text_member(form, "size");
    if (!size_untouched && !size.empty()) {
        const std::optional<double> read = read_decimal(size);
        if (!read || !std::isfinite(*read) || *read < kMinFontSize || *read > kMaxFontSize)
            return std::string(tr("The size must be a number between 1 and 1638."));
    }
    for (std::string_view key : {"font", "font_ea"}) {
        // Counts bytes after trimming, not characters: 42 ideographs of three bytes each make 126
        // and pass, 43 make 129 and are refused.
        if (base::trim_whitespace(text_member(form, key)).size() > kMaxFontNameBytes)
            return std::string(tr("The font name is too long."));
    }
    return std::nullopt;
}

json::Value font_changed_props(AppState& state, const Dialog& dialog)
{
    json::Value out = json::Value::object();
    const json::Value* opened_form = dialog.memory.get("opened");
    // Without the opened form there is nothing to compare with, so nothing is reported as changed.
    if (dialog.kind != "font" || !opened_form)
        return out;
    const json::Value props = font_form_props(dialog);
    const json::Value* mixed_now = dialog.form.get("mixed");
    const json::Value* mixed_then = opened_form->get("mixed");
    const json::Value empty = json::Value::array();
    // An effect still mixed is left alone, whatever its tick says. One that was mixed and no
    // longer is counts as changed even if its value is the same: mixed bold opens as false, so
    // settling it on off gives false again, yet bold must be removed from the part that has it.
    const auto changed = [&](std::string_view member) {
        const bool was_mixed = mixed_has(mixed_then ? *mixed_then : empty, member);
        const bool is_mixed = mixed_has(mixed_now ? *mixed_now : empty, member);
        if (is_mixed)
            return false;
        const json::Value* now = dialog.form.get(member);
        const json::Value* then = opened_form->get(member);
        return was_mixed || !(now && then && *now == *then);
    };
    // Skips a key that font_form_props left out, so a size field the user emptied changes nothing.
    const auto copy = [&](std::string_view key) {
        if (const json::Value* v = props.get(key))
            out.set(std::string(key), *v);
    };
    // Pairs each form member with its property name. The two fonts and the vertical alignment are
    // handled apart, since they do not map one to one or need their names converted.
    for (const auto& [member, key] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"bold", "bold"}, {"italic", "italic"}, {"strike", "strike"}, {"underline", "underline"},
             {"small_caps", "smallCaps"}, {"caps", "caps"}, {"hidden", "hidden"}, {"spacing", "spacing"},
             {"size", "size"}, {"color", "color"}}) {
        if (changed(member))
            copy(key);
    }
    // Both members feed this single property, so a change to either one sends it.
    if (changed("sup") || changed("sub"))
        copy("vertAlign");
    if (changed("font") && props.get("font")) {
        const std::string family = stored_family(state, std::string(props.get("font")->str()));
        out.set("font", family);
        // The Latin choice sets the fontCs property to the same family; the form has no field of
        // its own for it.
        out.set("fontCs", family);
    }
    if (changed("font_ea") && props.get("fontEa"))
        out.set("fontEa", stored_family(state, std::string(props.get("fontEa")->str())));
    return out;
}

bool font_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    // The checkboxes below dereference this list, so it has to exist before they are drawn.
    if (!form.get("mixed"))
        form.set("mixed", json::Value::array());
    std::string font = text_member(form, "font");
    std::string font_ea = text_member(form, "font_ea");
    std::string size = text_member(form, "size");
    std::string colour = text_member(form, "color");
    float spacing = number_member(form, "spacing");
    // Only read here: the row does not appear or vanish while the user types.
    const bool asian = bool_member(form, "asian");

    if (begin_form_grid("fontdlg")) {
        if (asian) {
            form_row(tr_noop("Asian text font:"));
            font_name_row(state, "font.asian", font_ea);
        }
        form_row(asian ? tr_noop("Latin text font:") : tr_noop("Font:"));
        font_name_row(state, "font.font", font);
        form_row(tr_noop("Size:"));
        (void)form_text_field(state, "font.size", size, 80);
        form_row(tr_noop("Font color:"));
        (void)color_field(state, "font.color", colour, tr_noop("Automatic"));
        form_row(tr_noop("Spacing (pt):"));
        ImGui::SetNextItemWidth(80);
        // AlwaysClamp holds a number typed into the field to the limits too, not just one reached
        // by dragging.
        ImGui::DragFloat("##font.spacing", &spacing, 0.1f, -kSpacingLimit, kSpacingLimit, "%.1f",
                         ImGuiSliderFlags_AlwaysClamp);
        record_dialog_control(state, "font.spacing");
        end_form_grid();
    }
    // Written back before the preview and the buttons, so both work on this frame's input. When
    // the Asian row is hidden, its font goes back unchanged.
    form.set("font", font);
    form.set("font_ea", font_ea);
    form.set("size", size);
    form.set("color", colour);
    form.set("spacing", std::isfinite(spacing) ? std::clamp(spacing, -kSpacingLimit, kSpacingLimit) : 0.0f);

    ImGui::Separator();
    section_heading(tr_noop("Effects"));
    // Each reading direction has its own table id, so the state ImGui keeps for one is not applied
    // to the mirrored other.
    if (ImGui::BeginTable(dialog_rtl() ? "fx-rtl" : "fx-ltr", 2, ImGuiTableFlags_SizingStretchSame,
                          ImVec2(ImGui::GetContentRegionAvail().x, 0))) {
        for (std::size_t i = 0; i < kEffects.size(); ++i) {
            // Two to a row, the first of a pair at the reading start.
            if (i % 2 == 0)
                ImGui::TableNextRow();
            const int column = static_cast<int>(i % 2);
            // The fourth effect, at index 3, goes to the second column, or to the first when the
            // dialog reads right to left.
            ImGui::TableSetColumnIndex(dialog_rtl() ? 1 - column : column);
            const Effect& effect = kEffects[i];
            bool value = bool_member(form, effect.member);
            if (mixed_option_checkbox(state, std::string("font.") + std::string(effect.member), effect.caption, value,
                                      effect.member, *form.get("mixed")))
                form.set(std::string(effect.member), value);
        }
        ImGui::EndTable();
    }

    ImGui::Separator();
    section_heading(tr_noop("Preview"));
    draw_preview(state, form);

    // Drawn before the buttons are handled, so a message set further down appears from the next
    // frame on.
    const json::Value* message = dialog.memory.get("message");
    form_message_label(state, message && message->is_string() ? message->str() : std::string_view());
    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    // Checked before anything is sent, so a form with a bad size or name changes nothing in the
    // document.
    if (const std::optional<std::string> problem = font_form_problem(dialog)) {
        dialog.memory.set("message", *problem);
        return false;
    }
    const json::Value props = font_changed_props(state, dialog);
    // With nothing changed, OK just closes the dialog and no command is run.
    if (props.as_object()->empty())
        return true;
    const TabResult ran = dispatch_command(state, "format.set", json::Value::object({{"props", props}}));
    if (!ran) {
        // A refused change keeps the dialog, and what was typed, open with the reason.
        dialog.memory.set("message", ran.error());
        return false;
    }
    return true;
}

}
