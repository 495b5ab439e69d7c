#pragma once

// Saving the open document as one of the user's own templates: a small form (name, subject,
// details, keywords, tags) shown on the Save As page and under the template gallery. The name is
// checked, the document encoded as a template package and its page matched against the page
// kinds templates know, all before anything is written; then the template and its sidecar go
// into the user folder and the gallery is read again so that it lists the new one.

#include "doc/section.h"
#include "templates/user_templates.h"
#include "ui/filetab/file_tab_widgets.h"
#include "ui/i18n/i18n.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::filetab {

struct GalleryState;

inline constexpr std::string_view kTemplateNameRefused = tr_noop("Choose a simple template name without path separators.");
inline constexpr std::string_view kNotSavedAsTemplate = tr_noop("This document cannot be saved as a template.");
inline constexpr std::string_view kTemplatePageRefused = tr_noop("Template page dimensions are unsupported.");
inline constexpr std::string_view kTemplateSaved = tr_noop("Template saved.");
inline constexpr std::size_t kMaxTemplateNameBytes = 120;

struct TemplateForm {
    std::string name;
    std::string subject;
    std::string details;
    std::string keywords;  // comma separated
    std::string tags;      // comma separated
    friend bool operator==(const TemplateForm&, const TemplateForm&) = default;
};

// The name as it is stored: white space trimmed at both ends; none when it breaks a rule (empty,
// over 120 bytes, a control character or one of < > : " / \ | ? *).
[[nodiscard]] std::optional<std::string> template_name(std::string_view typed);
// The page kind of a page of `width` × `height` points: A4, Letter, DL or C5 within 2 twips,
// portrait measures taken from a landscape page's swapped sides. None for any other page.
[[nodiscard]] std::optional<templates::PageSize> template_page_kind(double width, double height, bool landscape);
// The pieces of a comma-separated list, each trimmed, empty ones dropped.
[[nodiscard]] std::vector<std::string> template_list(std::string_view text);

// What the gallery shows and searches for the template; the page defaults from `page`, which
// must already match `kind`. The language is Arabic for an Arabic interface, English otherwise.
[[nodiscard]] templates::UserSidecar template_sidecar(const TemplateForm& form, std::string name,
                                                       const doc::SectionProps& page, templates::PageSize kind,
                                                       bool arabic_interface);

// Saves the session's document into `folder` (the user templates folder). An error text in
// English (the form shows it through the catalogue); nothing is written when a check fails.
[[nodiscard]] tl::expected<std::string, std::string> save_document_as_template(const AppState& state,
                                                                               const TemplateForm& form,
                                                                               const std::string& folder);

// A label above a single-line field at most 240 points wide at the leading edge; the field is the
// widget "filetab.template.<key>".
void labelled_text_field(PageArea& area, std::string_view key, std::string_view english_label, std::string& text);

// The form's fields and button. On success the gallery is read again from disk (its selection
// and form start afresh) and says "Template saved."; a failure leaves both as they were.
void save_template_form(PageArea& area, GalleryState& gallery);
// The form under a heading that opens and closes it, as the gallery shows it.
void save_template_section(PageArea& area, GalleryState& gallery);
// The form as a fixed panel at most 320 points wide at the leading edge, as the Save As page
// shows it.
void save_template_panel(PageArea& area);

}
