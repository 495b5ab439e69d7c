/*
 * Turns the open document and a small form into a user template and its sidecar, and draws that
 * form in its two settings. The form functions share the fields and the status text in
 * GalleryState, so a half-filled form is the same wherever it appears. A press of the button
 * passes through save_document_as_template, which runs its checks in turn and reaches the disk
 * only in its last step. Refusals come back as English text and are translated when put into the
 * status.
 */
#include "ui/filetab/save_template.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "engine/io/format_dispatch.h"
#include "templates/catalog.h"
#include "ui/filetab/file_tab.h"
#include "ui/filetab/gallery_page.h"
#include "ui/i18n/drawn_texts.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace calvera::ui::filetab {

namespace {

struct PageKind {
    templates::PageSize kind;
    std::int64_t width;  // twips, portrait
    std::int64_t height;
};
// The sizes lie much further apart than the slack, so a page can match one entry at most and their
// order does not matter.
constexpr std::array<PageKind, 4> kPageKinds = {{
    {templates::PageSize::A4, 11906, 16838},
    {templates::PageSize::Letter, 12240, 15840},
    {templates::PageSize::DL, 6236, 12472},
    {templates::PageSize::C5, 9184, 12983},
}};
// Absorbs small rounding differences in stored sizes. A4 given as 595.3 by 841.9 points becomes
// 11906 by 16838 and matches, while a rounded 595 by 842 gives a width of 11900, 6 twips off, and
// is refused.
constexpr std::int64_t kPageSlack = 2;  // twips

// Converts points to whole twips within 0 and the 32-bit maximum. Zero matches no page kind, so an
// unusable measure ends in a refusal.
std::int64_t twips(double points)
{
    const double t = std::round(doc::points_to_twips(points));
    if (!(t > 0))  // negative and NaN alike
        return 0;
    constexpr double kMax = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    // Limited before the cast, because converting a double that is out of range, such as infinity,
    // to an integer is undefined.
    return t >= kMax ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int64_t>(t);
}

// Tells whether a code point may not stand in a template name, which later becomes a file name. It
// covers the control ranges up to U+001F and from U+007F to U+009F, then the reserved punctuation.
bool forbidden_scalar(char32_t c)
{
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F))
        return true;
    return std::u32string_view(U"<>:\"/\\|?*").find(c) != std::u32string_view::npos;
}

// The form's rows: where the text lives and the label shown above its field.
struct FormRow {
    std::string_view key;  // the field's id among the widgets
    std::string_view label;
    std::string TemplateForm::*field;
};
// Drawn from top to bottom in this order. The member pointer lets one loop edit every field, so a
// new text field needs only a TemplateForm member and a row here.
constexpr std::array<FormRow, 5> kRows = {{
    {"name", tr_noop("Name"), &TemplateForm::name},
    {"subject", tr_noop("Template subject"), &TemplateForm::subject},
    {"details", tr_noop("Details"), &TemplateForm::details},
    {"keywords", tr_noop("Keywords"), &TemplateForm::keywords},
    {"tags", tr_noop("Tags"), &TemplateForm::tags},
}};

}

void labelled_text_field(PageArea& area, std::string_view key, std::string_view english_label, std::string& text)
{
    const std::string_view label = tr(english_label);
    page_label(area, label, 11, area.palette.text);
    const float width = std::min(pt(240), area.width);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The field is narrower than the area may be, so in a right-to-left layout it is pushed over
    // to end at the right edge.
    if (area.rtl)
        ImGui::SetCursorScreenPos(ImVec2(at.x + area.width - width, at.y));
    // ImGui edits a plain character buffer, refilled from the text on each frame. At most 1023
    // bytes are copied, so the zero filling always leaves a closing null.
    std::array<char, 1024> buffer{};
    std::memcpy(buffer.data(), text.data(), std::min(text.size(), buffer.size() - 1));
    ImGui::SetNextItemWidth(width);
    // The "##" prefix keeps the id out of sight, since the label has been drawn above; the key
    // keeps the ids of the fields apart.
    const std::string id = "##template." + std::string(key);
    if (ImGui::InputText(id.c_str(), buffer.data(), buffer.size()))
        text = buffer.data();
    // These calls describe the item submitted last, so they must come before anything else is
    // drawn.
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    area.state.widgets.push_back(
        {"filetab.template." + std::string(key), Rect{{a.x, a.y}, {b.x, b.y}}, true, ImGui::IsItemActive()});
    page_space(4);
}

std::optional<std::string> template_name(std::string_view typed)
{
    const std::string_view name = base::trim_whitespace(typed);
    // The limit counts bytes after trimming, not letters: 60 Arabic letters of two bytes each just
    // fit, 61 do not.
    if (name.empty() || name.size() > kMaxTemplateNameBytes)
        return std::nullopt;
    for (std::size_t at = 0; at < name.size();) {
        // Walks by whole code points, so a forbidden character is recognised by its value and
        // malformed UTF-8 refuses the name.
        const base::utf8::Decoded d = base::utf8::decode(name, at);
        if (!d.valid || forbidden_scalar(d.scalar))
            return std::nullopt;
        at += d.length;
    }
    return std::string(name);
}

std::optional<templates::PageSize> template_page_kind(double width, double height, bool landscape)
{
    std::int64_t w = twips(width), h = twips(height);
    // The table holds portrait sizes. A landscape A4 page of 16838 by 11906 is swapped to 11906 by
    // 16838 and matches; the same sides without the landscape flag match nothing.
    if (landscape)
        std::swap(w, h);
    for (const PageKind& k : kPageKinds) {
        if (std::abs(w - k.width) <= kPageSlack && std::abs(h - k.height) <= kPageSlack)
            return k.kind;
    }
    return std::nullopt;
}

std::vector<std::string> template_list(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    // The bound includes the text's end, where substr still yields an empty piece. For "a, ,b" the
    // pieces are "a", a blank that is dropped, and "b"; then the position becomes 6, past the
    // length of 5, and the loop stops.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view piece = base::trim_whitespace(text.substr(at, comma - at));
        if (!piece.empty())
            out.emplace_back(piece);
        at = comma + 1;
    }
    return out;
}

// Copies the form into the sidecar and describes the page by kind, orientation and margins.
// Subject and details are taken as typed, while keywords and tags are split at the commas.
templates::UserSidecar template_sidecar(const TemplateForm& form, std::string name, const doc::SectionProps& page,
                                        templates::PageSize kind, bool arabic_interface)
{
    templates::UserSidecar sidecar;
    sidecar.name = std::move(name);
    sidecar.subject = form.subject;
    sidecar.details = form.details;
    sidecar.keywords = template_list(form.keywords);
    sidecar.tags = template_list(form.tags);
    sidecar.language = arabic_interface ? templates::Language::Ar : templates::Language::En;
    sidecar.page_defaults.size = kind;
    sidecar.page_defaults.orientation = page.landscape ? templates::Orientation::Landscape : templates::Orientation::Portrait;
    // Margins are stored as shares of the page side: 72 points on a page 720 high gives 0.1. A
    // side of zero gives 0 instead of a division by zero.
    auto fraction = [](double part, double whole) { return whole > 0 ? part / whole : 0.0; };
    // Lines start at the right edge of a right-to-left section.
    const double start = page.rtl ? page.marginRight : page.marginLeft;
    const double end = page.rtl ? page.marginLeft : page.marginRight;
    // The order is top, bottom, start, end; the first two are measured against the height and the
    // others against the width.
    sidecar.page_defaults.margins = {fraction(page.marginTop, page.pageH), fraction(page.marginBottom, page.pageH),
                                     fraction(start, page.pageW), fraction(end, page.pageW)};
    return sidecar;
}

// Checks the name, the folder, the encoding and the page in that order and returns the first
// refusal. On success the result is the string save_user_template gives back.
tl::expected<std::string, std::string> save_document_as_template(const AppState& state, const TemplateForm& form,
                                                                 const std::string& folder)
{
    const std::optional<std::string> name = template_name(form.name);
    if (!name)
        return tl::make_unexpected(std::string(kTemplateNameRefused));
    // No data folder of the user's to keep it in.
    if (folder.empty())
        return tl::make_unexpected(std::string(kNotSavedAsTemplate));
    engine::SaveOutcome encoded = engine::save_by_extension("dotx", state.session.document, {});
    if (const auto* error = std::get_if<engine::CommandError>(&encoded))
        return tl::make_unexpected(error->message());
    // The outcome may hold something other than an error or bytes; without bytes there is nothing
    // to store, so that is refused as well.
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&encoded);
    if (!bytes)
        return tl::make_unexpected(std::string(kNotSavedAsTemplate));
    // Only the last section's page is examined, so earlier sections of another size neither block
    // the save nor reach the sidecar.
    const doc::SectionProps& page = state.session.document.lastSection;
    const auto kind = template_page_kind(page.pageW, page.pageH, page.landscape);
    if (!kind)
        return tl::make_unexpected(std::string(kTemplatePageRefused));
    const templates::UserSidecar sidecar =
        template_sidecar(form, *name, page, *kind, state.interface_language == "ar");
    auto saved = templates::save_user_template(folder, *name + ".dotx", *bytes, sidecar);
    if (!saved)
        return tl::make_unexpected(saved.error().message());
    return *saved;
}

// Draws the fields on each call and goes on to save only in the frame in which the button is
// pressed.
void save_template_form(PageArea& area, GalleryState& gallery)
{
    for (const FormRow& row : kRows)
        labelled_text_field(area, row.key, row.label, gallery.form.*row.field);
    page_label(area, tr("User templates are saved as a separate copy."), 10, area.palette.text_muted);
    page_space(4);
    if (!page_button(area, "filetab.template.save", tr("Save As Template"), 12))
        return;
    const std::string& prefs = gallery.catalog.prefs_folder;
    // With no preferences folder an empty string is passed, which the save refuses; joining it
    // regardless would give "/user", a folder at the root of the disk.
    auto saved = save_document_as_template(area.state, gallery.form, prefs.empty() ? std::string() : prefs + "/user");
    if (!saved) {
        gallery.status = std::string(tr(saved.error()));
        return;
    }
    // The message is set after the reload, so nothing the reload does to the gallery's state can
    // replace it.
    reload_gallery(gallery);
    gallery.status = std::string(tr(kTemplateSaved));
}

void save_template_section(PageArea& area, GalleryState& gallery)
{
    const std::string_view title = tr("Save As Template");
    note_drawn_text(title);
    // The heading is a button that opens the form; it stays marked while the form is open.
    if (page_button(area, "filetab.template.section", title, 12, gallery.form_open))
        gallery.form_open = !gallery.form_open;
    page_space(4);
    if (gallery.form_open)
        save_template_form(area, gallery);
}

void save_template_panel(PageArea& area)
{
    GalleryState& gallery = gallery_state(area.state);
    const float width = std::min(area.width, pt(320));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float x = area.rtl ? at.x + area.width - width : at.x;
    ImGui::SetCursorScreenPos(ImVec2(x, at.y));
    // The group makes the whole form count as one item, so that GetItemRectMin after EndGroup
    // gives the panel's top.
    ImGui::BeginGroup();
    PageArea panel{area.state, area.palette, area.rtl, width};
    section_heading(panel, "Save As Template", 14);
    save_template_form(panel, gallery);
    // Read after the form has run, so the outcome of a save shows in the same frame as the click.
    if (gallery.status && !gallery.status->empty())
        page_label(panel, *gallery.status, 11, area.palette.text);
    ImGui::EndGroup();
    const ImVec2 a = ImGui::GetItemRectMin();
    // The recorded height is a fixed 460 points and does not follow the content; the sides come
    // from the computed position and width.
    area.state.widgets.push_back({"filetab.template.panel", Rect{{x, a.y}, {x + width, a.y + pt(460)}}, true, false});
}

}
