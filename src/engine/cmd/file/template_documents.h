#pragma once

// New documents from the template catalogue: the two blank documents of the gallery, and a
// document made from a catalogue template with its page geometry, both installed as an untitled
// document the way a new document enters the editor.

#include "doc/document.h"
#include "engine/session.h"
#include "json/value.h"
#include "templates/apply.h"
#include "templates/catalog.h"
#include "templates/palette.h"

#include <tl/expected.hpp>

#include <array>
#include <cstdint>
#include <vector>

#include <optional>
#include <string>
#include <string_view>

namespace calvera::engine {

enum class BlankKind : std::uint8_t { Arabic = 0, English = 1 };

// The names file.newFromTemplate takes, in the order of the template enumerations.
inline constexpr std::array<std::string_view, 5> kTemplateSizeNames = {"A4", "Letter", "DL", "C5", "Custom"};
inline constexpr std::array<std::string_view, 2> kTemplateOrientationNames = {"portrait", "landscape"};
inline constexpr std::array<std::string_view, 3> kTemplateLanguageNames = {"ar", "en", "bi"};

// The installation's "templates" folder beside the running program.
[[nodiscard]] std::string template_packs_folder();

// A blank document for the session in the kind's language and direction, on the gallery's paper:
// Letter, or A4 for every other size.
[[nodiscard]] doc::Document blank_gallery_document(const Session& session, BlankKind kind, templates::PageSize size,
                                                   templates::Orientation orientation);
// The template's page and margins on every section of the document, in points: the start margin
// is the left one of a left-to-right section and the right one of a right-to-left section.
void apply_page_setup(doc::Document& document, const templates::TemplatePageSetup& page,
                      templates::Orientation orientation);
// The template's package with its word-processing parts in the palette's colours: the bytes as they
// are for the template's own colours or for a file that is not a ZIP package; the package
// reader's or writer's text when it cannot be read or written again.
[[nodiscard]] tl::expected<std::vector<std::uint8_t>, std::string> apply_palette_to_package(
    const std::vector<std::uint8_t>& bytes, const templates::PalettePreset& palette);
// The prepared document as the session's new untitled one, with the user as its author and no
// creation or modification time until it is saved.
void install_new_document(Session& session, doc::Document document);

// file.newFromTemplate with "id" (a catalogue template) or "blank" ("ar" or "en"); "language",
// "pageSize", "orientation" and "example" choose among what the template offers; "palette" names
// the colour palette a template's document is recoloured with.
[[nodiscard]] Result<json::Value> new_document_from_catalogue(Session& session, const json::Value& params,
                                                              const templates::TemplateCatalog& catalog);

}
