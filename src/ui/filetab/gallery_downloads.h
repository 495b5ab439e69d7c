#pragma once

// Downloads of the template categories whose packs are not installed. The strip above the gallery's
// cards shows a progress bar with Cancel while downloads of the categories in view run, otherwise
// how many templates are missing with the buttons that fetch the chosen category or all of them.
// The pack worker writes each pack into the user's packs folder and checks it whole before it
// counts; once one has finished the gallery reads its catalogue again.

#include "ui/filetab/file_tab_widgets.h"
#include "ui/filetab/gallery_tree.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui::filetab {

struct GalleryState;

// Where the program's template packs are fetched from.
inline constexpr std::string_view kTemplateDownloadBase = "https://packs.calvera.example/packs/templates/v1";

enum class CategoryStatus : std::uint8_t { Installed, Downloading, Failed, NotInstalled };
[[nodiscard]] CategoryStatus category_status(const GalleryState& gallery, std::string_view code);
// The fraction of a running download, 0..1; none when none runs.
[[nodiscard]] std::optional<float> category_fraction(const GalleryState& gallery, std::string_view code);

// " · 1 KB", " · 1.3 MB"; empty for 0 bytes.
[[nodiscard]] std::string download_size_suffix(std::uint64_t bytes);
// The bytes of a category's pack: its variant and example files; 0 without one.
[[nodiscard]] std::uint64_t category_download_size(const GalleryState& gallery, std::string_view code);
// Starts the download of a category's pack, or says in the gallery's message why not.
void download_category(GalleryState& gallery, std::string_view code);

// What the strip is drawn from.
struct StripInputs {
    std::vector<float> fractions;             // of the downloads running among the missing codes
    std::vector<std::string> missing;         // categories in view, not installed, with templates
    bool unavailable = false;                 // a download failed for good
    bool retry = false;                       // a download failed and may be tried again
    std::vector<std::string> downloadable;    // of the whole table, in table order
    std::optional<std::string> selected;      // the chosen tree row, when it is a category
};
// The categories a tree node shows: all of them, a group's, or one.
[[nodiscard]] std::vector<std::string> categories_in_view(const GalleryNode& node);
[[nodiscard]] StripInputs strip_inputs(const GalleryState& gallery, const GalleryNode& node);

// Draws the strip when there is anything to say; true while a download runs (the bar moves).
bool category_download_strip(PageArea& area, GalleryState& gallery, const StripInputs& inputs);
// Takes finished downloads: the catalogue is read again once one has succeeded. True then.
bool poll_gallery_downloads(GalleryState& gallery);

}
