/*
 * Shows the Enclose Characters form, previews it live and turns it into one command on OK. The
 * JSON form in the dialog is the only state: the opener fills it from the enclosure at the
 * selection, the body edits it in place every frame, and the preview and the command parameters
 * are both derived from it. The body returns true when the dialog should close; a refused command
 * keeps it open, with the reason stored in the dialog's memory for the next frame to show.
 */
#include "ui/dialogs/text/enclose_dialog.h"

#include "engine/cmd/text/format_values.h"
#include "engine/session.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>

#include <array>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

constexpr float kPreviewWidth = 110;
constexpr float kPreviewHeight = 64;
constexpr float kLineWidth = 1.5f;
constexpr float kColumnGap = 6;

// The values double as list box keys and as the set enclose_params checks against, so they must
// stay equal to the strings shape_name returns and to those enclose_look and enclose_preview
// compare with.
constexpr std::array<FormChoice, 4> kShapes = {{
    {"circle", tr_noop("Circle")},
    {"square", tr_noop("Square")},
    {"triangle", tr_noop("Triangle")},
    {"diamond", tr_noop("Diamond")},
}};

std::string_view shape_name(engine::EnclosureShape shape)
{
    switch (shape) {
    case engine::EnclosureShape::Circle: return "circle";
    case engine::EnclosureShape::Square: return "square";
    case engine::EnclosureShape::Triangle: return "triangle";
    case engine::EnclosureShape::Diamond: return "diamond";
    }
    // Reached only by a value outside the four enumerators; the circle matches the fallback in
    // enclose_params.
    return "circle";
}

}

// The struct's defaults are the look of shrunk text in a circle or square, and each branch changes
// only what differs. A shrunk triangle keeps half 17, takes font 15 and drops its text by 0.3 * 17
// = 5.1 px; an enlarged one has half 24, font 26 and a drop of 7.2 px.
EncloseLook enclose_look(std::string_view style, std::string_view shape)
{
    EncloseLook look;
    if (style == "none")
        return EncloseLook{false, 0, 26, 0};
    if (style == "enlarge") {
        look.half = 24;
        look.font = 26;
    } else if (style == "shrink" && (shape == "diamond" || shape == "triangle")) {
        // The pointed shapes leave less room inside than the circle and the square.
        look.font = 15;
    }
    // Must come after the style branches, because the drop scales with the half-size they settle.
    if (shape == "triangle")
        look.text_drop = 0.3f * look.half;  // the triangle's room is in its lower part
    return look;
}

void enclose_preview(std::string_view style, std::string_view text, std::string_view shape, std::uint32_t fill,
                     std::uint32_t outline, std::uint32_t ink)
{
    // Reserves the box in the layout first; the two rectangle corners read next belong to this
    // item, and all drawing is placed relative to them.
    ImGui::Dummy(ImVec2(kPreviewWidth, kPreviewHeight));
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(lo, hi, fill, 2);
    list->AddRect(lo, hi, outline, 2, 0, 1);
    const ImVec2 c((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
    const EncloseLook look = enclose_look(style, shape);
    if (look.enclosure) {
        const float r = look.half;
        if (shape == "square") {
            list->AddRect(ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r), ink, 0, 0, kLineWidth);
        } else if (shape == "diamond") {
            list->AddQuad(ImVec2(c.x, c.y - r), ImVec2(c.x + r, c.y), ImVec2(c.x, c.y + r), ImVec2(c.x - r, c.y), ink,
                          kLineWidth);
        } else if (shape == "triangle") {
            // The base is a little wider than the height: with r = 17 the triangle is 34 px high
            // and 37.4 px wide.
            list->AddTriangle(ImVec2(c.x, c.y - r), ImVec2(c.x + 1.1f * r, c.y + r), ImVec2(c.x - 1.1f * r, c.y + r), ink,
                              kLineWidth);
        } else {
            // Any unknown shape is drawn as a circle too, which agrees with what OK would send.
            list->AddCircle(c, r, ink, 48, kLineWidth);
        }
    }
    if (text.empty())
        return;
    ImFont* font = ImGui::GetFont();
    // The huge maximum width and zero wrap width keep the text on one line. The end pointer is
    // passed because a string_view need not end in a null character.
    const ImVec2 size = font->CalcTextSizeA(look.font, 1e9f, 0, text.data(), text.data() + text.size());
    // AddText takes the top left corner, so half the measured size is taken off the centre.
    list->AddText(font, look.font, ImVec2(c.x - size.x / 2, c.y + look.text_drop - size.y / 2), ink, text.data(),
                  text.data() + text.size());
}

json::Value enclose_params(const json::Value& form)
{
    const std::string style = json_string_or_empty(form, "style");
    if (style == "none")
        return json::Value::object({{"shape", nullptr}});
    std::string shape = json_string_or_empty(form, "shape");
    // A shape without a label in kShapes, an empty one included, is replaced here so that the
    // command gets one of the four names.
    if (choice_label(kShapes, shape).empty())
        shape = "circle";
    json::Value params = json::Value::object({{"shape", shape}, {"style", style == "enlarge" ? "enlarge" : "shrink"}});
    // An empty text would be refused; left out, the command encloses the selected characters, or
    // says that there are none.
    if (const std::string text = json_string_or_empty(form, "text"); !text.empty())
        params.set("text", text);
    return params;
}

Dialog enclose_dialog_open(AppState& state)
{
    const std::optional<engine::Enclosure> found = engine::enclosure_at_selection(state.session);
    // With no enclosure found, the default Enclosure supplies the starting style, text and shape.
    const engine::Enclosure enclosure = found.value_or(engine::Enclosure{});
    return Dialog{"enclose",
                  json::Value::object({{"style", enclosure.style == engine::EnclosureStyle::Enlarge ? "enlarge" : "shrink"},
                                       {"text", enclosure.text},
                                       {"shape", shape_name(enclosure.shape)}}),
                  json::Value::object()};
}

bool enclose_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const ThemePalette palette = current_palette(state);
    section_heading(tr_noop("Style"));
    mirrored_row("ecl.styles", {[&] { (void)form_radio(state, "ecl.style.none", tr_noop("None"), form, "style", "none", false); },
                                [&] { (void)form_radio(state, "ecl.style.shrink", tr_noop("Shrink text"), form, "style", "shrink", false); },
                                [&] {
                                    (void)form_radio(state, "ecl.style.enlarge", tr_noop("Enlarge symbol"), form, "style",
                                                     "enlarge", false);
                                }});
    ImGui::Dummy(ImVec2(0, kColumnGap));
    std::vector<KeyedRow> shapes;
    for (const FormChoice& shape : kShapes)
        shapes.push_back({std::string(shape.value), std::string(tr(shape.label))});
    mirrored_row("ecl.columns",
                 {[&] {
                      ImGui::BeginGroup();
                      column_label(tr_noop("Text:"), 140);
                      // The field edits a copy, and the form is written only when the field
                      // reports a change. The preview below reads the form again, so it shows the
                      // edit in the same frame.
                      std::string text = json_string_or_empty(form, "text");
                      if (form_text_field(state, "ecl.text", text, 140))
                          form.set("text", text);
                      ImGui::Dummy(ImVec2(0, kColumnGap));
                      enclose_preview(json_string_or_empty(form, "style"), json_string_or_empty(form, "text"),
                                      json_string_or_empty(form, "shape"), palette.input_fill, palette.border_strong,
                                      palette.text);
                      record_form_control(state, "ecl.preview", true);
                      ImGui::EndGroup();
                  },
                  [&] {
                      ImGui::BeginGroup();
                      column_label(tr_noop("Enclosure"), 160);
                      if (std::optional<std::string> picked =
                              list_box(state, "ecl.shape", shapes, 160, 110, json_string_or_empty(form, "shape")))
                          form.set("shape", *picked);
                      ImGui::EndGroup();
                  }});
    ImGui::Dummy(ImVec2(0, kColumnGap));
    // Drawn before the buttons are handled, so a reason stored by a refused OK appears from the
    // next frame on.
    form_message_label(state, json_string_or_empty(dialog.memory, "message"));
    const DialogButtons buttons = form_ok_cancel(state, "ecl", true);
    if (buttons.confirm) {
        // A refusal (nothing to enclose, a text too long) stays in view with the command's reason
        // rather than closing as if it had worked.
        if (TabResult done = dispatch_command(state, "format.enclose", enclose_params(form)); !done) {
            dialog.memory.set("message", done.error());
            return false;
        }
        return true;
    }
    // Cancel closes without sending anything, since edits live only in the form.
    return buttons.cancel;
}

}
