#pragma once

// The template area of the New page: the tree of template groups at the leading side, the cards of
// the templates the chosen node holds, and the details of the chosen template with its favourite
// mark and the button that makes a document from it. The catalogue is read when the page is first
// drawn after the File tab opened; favourites are saved with the gallery's preferences at once.

#include "templates/branding.h"
#include "templates/catalog.h"
#include "templates/pack_worker.h"
#include "ui/filetab/file_tab_widgets.h"
#include "ui/filetab/gallery_tree.h"
#include "ui/filetab/save_template.h"
#include "ui/filetab/template_previews.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace calvera::ui::filetab {

struct GalleryState {
    templates::TemplateCatalog catalog;
    GalleryContext context;
    GalleryNode node;  // all templates at first
    std::set<std::string, std::less<>> expanded;
    std::optional<std::string> selected;  // template id
    std::optional<std::string> status;
    std::string search;      // the search field's text; empty shows the node's templates
    TemplateForm form;       // Save As Template
    // What a new document writes into the template's branding controls; kept between creations.
    templates::GalleryBranding branding;
    bool branding_open = false;
    // The creation options of the command row, kept between creations. The language filter also
    // narrows the cards: none shows every template.
    templates::PageSize page_size = templates::PageSize::A4;
    templates::Orientation orientation = templates::Orientation::Portrait;
    std::optional<templates::Language> language_filter;
    bool show_example = false;
    // The colour palette a new document is recoloured with, as saved in the user's preference.
    std::string palette = "template";
    TemplatePreviewCache previews;
    // Why the last Create failed, shown beside the button until another template is chosen.
    std::optional<std::string> creation_status;
    bool form_open = false;  // the gallery's Save As Template section
    // Where the catalogue is read from: the program's packs and the user's templates folder.
    std::string packs_folder;
    std::string prefs_folder;
    // The category downloads by code, until the catalogue is read again, and where packs come from.
    std::map<std::string, std::shared_ptr<templates::PackJob>, std::less<>> downloads;
    std::shared_ptr<templates::PackFetcher> source;
};

// The File tab's gallery, read from disk on first use.
[[nodiscard]] GalleryState& gallery_state(AppState& state);
// Reads the catalogue again from the gallery's folders (the program's when none are set); the
// selection, the form, the message and the finished downloads start afresh.
void reload_gallery(GalleryState& gallery);

// A node's name as the tree and the rail show it, in the interface's language.
[[nodiscard]] std::string gallery_node_label(const GalleryState& gallery, const GalleryNode& node, bool arabic);
// The context the tree reads, from a catalogue.
[[nodiscard]] GalleryContext gallery_context(const templates::TemplateCatalog& catalog, SubGroupMap groups);
// The templates of a node in catalogue order, only those with a variant of the language filter's
// language when one is set; the recent node in the order of the recent ids.
// With a search text, only the node's templates the search finds, best match first (the recent
// node still in the order of the recent ids).
[[nodiscard]] std::vector<const templates::TemplateEntry*> templates_for_node(const GalleryState& gallery,
                                                                              const GalleryNode& node);

// Makes the template the selected one; a page size or orientation it does not offer becomes its
// first one (A4 and portrait for a template that lists none).
void select_template(GalleryState& gallery, std::string_view id);
// The parameters of file.newFromTemplate for the template: the variant of the language filter, or
// of the interface's language without one, or else its first variant; the page size, orientation
// and example choice; the colour palette unless it is the template's own; and the gallery's
// branding values that were typed.
[[nodiscard]] json::Value creation_params(const GalleryState& gallery, const templates::Template& t,
                                          bool arabic_interface);
// The branding fields under a heading that opens and closes them, with the hint saying which
// templates take them.
void branding_section(PageArea& area, GalleryState& gallery);

// True while a category download runs, so the page is drawn again soon.
bool template_gallery(PageArea& area);

}
