/*
 * Fetches template packs by category and draws the strip that starts, follows and cancels those
 * downloads. strip_inputs condenses the catalogue and the jobs into a StripInputs,
 * category_download_strip draws from it, and its buttons call download_category, which hands a
 * pack to a worker and keeps the job in gallery.downloads under the category's code. That map is
 * the shared state: status, progress, cancelling and retrying all read it. poll_gallery_downloads
 * has to be called repeatedly, since only there does a succeeded job leave the map and its
 * category become installed. Failed and cancelled jobs stay until a new download replaces them.
 */
#include "ui/filetab/gallery_downloads.h"

#include "templates/categories.h"
#include "templates/category_pack.h"
#include "ui/filetab/gallery_page.h"
#include "ui/filetab/gallery_rail.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/item_rect.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace calvera::ui::filetab {

namespace {

// These messages are kept in English and put through tr_for_direction only where they are shown,
// so they follow the language in use at that moment.
constexpr std::string_view kNoTemplates = tr_noop("This category has no downloadable templates yet.");
constexpr std::string_view kFailed = tr_noop("Template download failed. Please retry.");
constexpr std::string_view kUnavailable = tr_noop("Template downloads are not available yet.");
constexpr std::string_view kDot = " \xC2\xB7 ";

bool has_templates(const GalleryState& gallery, std::string_view code)
{
    return std::any_of(gallery.catalog.manifest.templates.begin(), gallery.catalog.manifest.templates.end(),
                       [&](const templates::Template& t) { return t.category == code; });
}

bool installed(const GalleryState& gallery, std::string_view code)
{
    const auto& codes = gallery.catalog.installed_categories;
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The job still belongs to gallery.downloads: the pointer holds only until its entry is erased or
// replaced. Null when the category has no job.
const templates::PackJob* job_of(const GalleryState& gallery, std::string_view code)
{
    const auto found = gallery.downloads.find(code);
    return found == gallery.downloads.end() ? nullptr : found->second.get();
}

// A cancelled download counts as failed, so the strip offers it again with Retry.
bool failed(const templates::PackJobView& view)
{
    return view.status == templates::PackJobStatus::Failed || view.status == templates::PackJobStatus::Cancelled;
}

// A failure another try may mend; without a place to download from, none will.
bool retryable(const templates::PackJobView& view)
{
    return failed(view) && view.code != templates::pack_result::kNoLocation;
}

// Gives none both when planning the pack fails and when the plan holds no pack, so callers have a
// single case to handle.
std::optional<templates::CategoryPack> pack_of(const GalleryState& gallery, std::string_view code)
{
    auto planned = templates::build_category_pack(gallery.catalog.manifest, code);
    if (!planned || !*planned)
        return std::nullopt;
    return std::move(**planned);
}

// The strip's button: an icon at the start edge and the text after it, 32 points high.
bool strip_button(PageArea& area, const std::string& id, std::string_view icon, const std::string& text)
{
    note_drawn_text(text);
    const float px = pt(13);
    const TextSize size = shaped_text_size(px, text, area.rtl);
    // The 34 points beside the text are 28 before it, where the icon stands, and 6 after it. A
    // very short text still gets a button 48 points wide.
    const ImVec2 box(std::max(size.width + pt(34), pt(48)), pt(32));
    if (area.rtl) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const Point2 end = area.rtl_row ? *area.rtl_row : Point2{at.x + area.width, at.y};
        ImGui::SetCursorScreenPos(ImVec2(end.x - box.x, end.y));
        area.rtl_row.reset();
    }
    const bool clicked = ImGui::InvisibleButton(id.c_str(), box);
    const Rect r = last_item_rect();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemActive())
        dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), area.palette.accent_tint, 6);
    else if (ImGui::IsItemHovered())
        dl->AddRectFilled(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y), area.palette.hover_fill, 6);
    const float icon_x = area.rtl ? r.max.x - pt(14) : r.min.x + pt(14), cy = (r.min.y + r.max.y) / 2;
    paint_icon(dl, Rect{{icon_x - pt(9), cy - pt(9)}, {icon_x + pt(9), cy + pt(9)}}, icon, area.palette.text,
               area.palette.accent);
    const float text_x = area.rtl ? r.max.x - pt(28) - size.width : r.min.x + pt(28);
    shaped_text(px, Point2{text_x, cy - size.height / 2}, area.palette.text, text, area.rtl);
    area.state.widgets.push_back({id, r, true, false});
    area.last = r;
    return clicked;
}

}

// Being installed outranks any job, so a leftover failed job does not mark an installed category
// as failed. A job that has succeeded reads as NotInstalled until poll_gallery_downloads has taken
// it up.
CategoryStatus category_status(const GalleryState& gallery, std::string_view code)
{
    if (installed(gallery, code))
        return CategoryStatus::Installed;
    if (const templates::PackJob* job = job_of(gallery, code)) {
        // One view serves both checks, so they judge the same moment even while the job moves on.
        const templates::PackJobView view = job->view();
        if (view.status == templates::PackJobStatus::Running)
            return CategoryStatus::Downloading;
        if (failed(view))
            return CategoryStatus::Failed;
    }
    return CategoryStatus::NotInstalled;
}

std::optional<float> category_fraction(const GalleryState& gallery, std::string_view code)
{
    const templates::PackJob* job = job_of(gallery, code);
    if (!job)
        return std::nullopt;
    const templates::PackJobView view = job->view();
    if (view.status != templates::PackJobStatus::Running)
        return std::nullopt;
    return templates::download_fraction(view.done_bytes, view.total_bytes);
}

// Units are decimal. Kilobytes are rounded down but shown as at least 1: 400 bytes give "1 KB",
// 999,999 give "999 KB" and 1,300,000 give "1.3 MB".
std::string download_size_suffix(std::uint64_t bytes)
{
    if (bytes == 0)
        return {};
    std::array<char, 32> text{};
    if (bytes < 1'000'000)
        std::snprintf(text.data(), text.size(), "%llu KB", static_cast<unsigned long long>(std::max<std::uint64_t>(bytes / 1000, 1)));
    else
        std::snprintf(text.data(), text.size(), "%.1f MB", static_cast<double>(bytes) / 1'000'000.0);
    return std::string(kDot) + text.data();
}

std::uint64_t category_download_size(const GalleryState& gallery, std::string_view code)
{
    const auto pack = pack_of(gallery, code);
    if (!pack)
        return 0;
    std::uint64_t total = 0;
    // The sum stops at the largest 64-bit value instead of wrapping round to a small one;
    // comparing with the room left avoids the overflow in the test itself.
    for (const templates::PackAsset& asset : pack->assets)
        total = asset.size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                              : total + asset.size;
    return total;
}

// Checks run from the cheapest on, and each refusal leaves its reason in gallery.status and starts
// nothing. On success only the job is stored; the category turns up as installed later, through
// polling.
void download_category(GalleryState& gallery, std::string_view code)
{
    auto pack = pack_of(gallery, code);
    if (!pack || !has_templates(gallery, code)) {
        gallery.status = std::string(tr_for_direction(kNoTemplates));
        return;
    }
    // Without a data folder of the user's there is nowhere safe to put a download.
    if (gallery.prefs_folder.empty()) {
        gallery.status = std::string(tr_for_direction(kFailed));
        return;
    }
    // The fetcher is made at the first download and kept in the gallery, so later downloads share
    // it. One that is already set is used as it is.
    if (!gallery.source)
        gallery.source = std::make_shared<templates::HttpPackFetcher>(templates::HttpClient{}, std::string(kTemplateDownloadBase));
    const std::string packs = gallery.prefs_folder + "/packs";
    // The pack is moved into the worker here, so nothing below may read it.
    templates::PackStart started = templates::spawn_template_worker(packs, std::move(*pack), gallery.source);
    if (!started.job) {
        gallery.status = std::string(tr_for_direction(kFailed));
        return;
    }
    // Storing under the same code replaces an earlier failed job, which also takes its failure off
    // the strip.
    gallery.downloads[std::string(code)] = std::move(started.job);
}

// Recent, Favourites and User nodes give an empty list; with nothing missing the strip is then not
// drawn.
std::vector<std::string> categories_in_view(const GalleryNode& node)
{
    std::vector<std::string> codes;
    switch (node.kind) {
    case GalleryNodeKind::All:
        for (const templates::TemplateCategory& c : templates::template_categories())
            codes.emplace_back(c.code);
        break;
    case GalleryNodeKind::SuperGroup:
        for (const SuperGroup& g : super_groups()) {
            if (g.id == node.id)
                codes.assign(g.codes.begin(), g.codes.end());
        }
        break;
    case GalleryNodeKind::Category:
    case GalleryNodeKind::SubGroup:
        codes.push_back(node.id);
        break;
    case GalleryNodeKind::Recent:
    case GalleryNodeKind::Favourites:
    case GalleryNodeKind::User:
        break;
    }
    return codes;
}

StripInputs strip_inputs(const GalleryState& gallery, const GalleryNode& node)
{
    StripInputs in;
    for (const std::string& code : categories_in_view(node)) {
        // A category without templates in the manifest is not missing: there would be nothing to
        // fetch for it.
        if (installed(gallery, code) || !has_templates(gallery, code))
            continue;
        in.missing.push_back(code);
        if (const auto fraction = category_fraction(gallery, code))
            in.fractions.push_back(*fraction);
    }
    // All jobs are looked at, not just those in view, so a failure in another category shows on
    // this strip too.
    for (const auto& [code, job] : gallery.downloads) {
        const templates::PackJobView view = job->view();
        if (failed(view) && retryable(view))
            in.retry = true;
        else if (failed(view))
            in.unavailable = true;
    }
    // This list also ignores the view, because "Download all" means the whole table. Running
    // downloads are left out, so that button does not start them a second time.
    for (const templates::TemplateCategory& c : templates::template_categories()) {
        const CategoryStatus status = category_status(gallery, c.code);
        if ((status == CategoryStatus::NotInstalled || status == CategoryStatus::Failed) && has_templates(gallery, c.code))
            in.downloadable.emplace_back(c.code);
    }
    if (node.kind == GalleryNodeKind::Category)
        in.selected = node.id;
    return in;
}

// The strip has two forms: progress with Cancel while a download in view runs, otherwise the count
// of missing templates with the download buttons. Returns true only in the first form.
bool category_download_strip(PageArea& area, GalleryState& gallery, const StripInputs& in)
{
    if (in.missing.empty())
        return false;
    if (!in.fractions.empty()) {
        float sum = 0;
        for (float f : in.fractions)
            sum += f;
        // The bar shows the plain mean of the running downloads, not weighted by size: fractions
        // of 0.2 and 0.6 fill it to 0.4.
        const float fraction = std::clamp(sum / static_cast<float>(in.fractions.size()), 0.0f, 1.0f);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // 120 points of the column stay free beside the bar, which leaves room for the ring; in a
        // narrow column the bar keeps at least 60 points.
        const float width = std::max(area.width - pt(120), pt(60));
        const float left = area.rtl ? at.x + area.width - width : at.x;
        ImGui::Dummy(ImVec2(area.width, pt(8)));
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(ImVec2(left, at.y), ImVec2(left + width, at.y + pt(8)), area.palette.raised_fill, pt(4));
        // Right to left the bar fills from the right.
        const float filled = width * fraction;
        const float x0 = area.rtl ? left + width - filled : left;
        dl->AddRectFilled(ImVec2(x0, at.y), ImVec2(x0 + filled, at.y + pt(8)), area.palette.accent, pt(4));
        // The ring beyond the bar's end says the same at a glance where the bar is cut short.
        const float ring_x = area.rtl ? left - pt(14) : left + width + pt(14);
        gallery_progress_ring(dl, false, area.palette.accent, Point2{ring_x, at.y + pt(4)}, pt(7), fraction);
        area.state.widgets.push_back(
            {"filetab.gallery.download.progress", Rect{{left, at.y}, {left + width, at.y + pt(8)}}, true, false});
        page_space(4);
        if (strip_button(area, "filetab.gallery.download.cancel", "close", std::string(tr_for_direction("Cancel")))) {
            // Missing categories need not have a job, hence the lookup. Cancelling is only a
            // request: the job stays in the map, and the bar remains until its status is no longer
            // Running.
            for (const std::string& code : in.missing) {
                if (const auto found = gallery.downloads.find(code); found != gallery.downloads.end())
                    found->second->request_cancel();
            }
        }
        return true;
    }
    // Counts templates, not categories: two missing categories with 12 and 5 templates give 17.
    std::size_t count = 0;
    for (const templates::Template& t : gallery.catalog.manifest.templates)
        count += std::find(in.missing.begin(), in.missing.end(), t.category) != in.missing.end() ? 1 : 0;
    std::string line = std::to_string(count) + std::string(kDot) + std::string(tr_for_direction("Not installed"));
    if (in.selected)
        line += download_size_suffix(category_download_size(gallery, *in.selected));
    page_label(area, line, 13, area.palette.text_muted);
    // Without a place to download from another try cannot help, so the strip ends here without
    // buttons. This goes before a retryable failure when both are present.
    if (in.unavailable) {
        page_label(area, tr_for_direction(kUnavailable), 12, area.palette.text_muted);
        return false;
    }
    if (in.retry)
        page_label(area, tr_for_direction(kFailed), 12, area.palette.text);
    bool first = true;
    if (in.selected) {
        const std::string text = std::string(tr_for_direction(in.retry ? tr_noop("Retry") : tr_noop("Download this category"))) +
                                 download_size_suffix(category_download_size(gallery, *in.selected));
        if (strip_button(area, "filetab.gallery.download.category", "save", text))
            download_category(gallery, *in.selected);
        first = false;
    }
    // With a category chosen, "Download all" appears only when at least two can be fetched; for a
    // single one it would add little to the button before it.
    if (!in.selected || in.downloadable.size() >= 2) {
        std::uint64_t total = 0;
        for (const std::string& code : in.downloadable)
            total += category_download_size(gallery, code);
        const std::string text = std::string(tr_for_direction("Download all")) + std::string(kDot) +
                                 std::to_string(in.downloadable.size()) + download_size_suffix(total);
        // Only joins the row when the category button was drawn; otherwise the button would move
        // up beside the label.
        if (!first)
            same_line(area, 8);
        if (strip_button(area, "filetab.gallery.download.all", "save", text)) {
            // The list was gathered before drawing and owns its strings, so starting downloads,
            // which changes gallery.downloads, does not disturb this loop.
            for (const std::string& code : in.downloadable)
                download_category(gallery, code);
        }
    }
    return false;
}

// Returns false without reading the catalogue when no job has succeeded, so it is cheap to call
// often. Several jobs finished since the last call share one reading.
bool poll_gallery_downloads(GalleryState& gallery)
{
    std::vector<std::string> finished;
    for (const auto& [code, job] : gallery.downloads) {
        // The codes are copied out first, because erasing entries inside this loop would
        // invalidate its iterator.
        if (job->view().status == templates::PackJobStatus::Succeeded)
            finished.push_back(code);
    }
    if (finished.empty())
        return false;
    // Only the templates and the installed categories are taken from the catalogue read anew:
    // the choices, the message and the other downloads stay as they are.
    templates::TemplateCatalog fresh = templates::template_catalog_load(gallery.packs_folder, gallery.prefs_folder);
    gallery.catalog.templates = std::move(fresh.templates);
    gallery.catalog.installed_categories = std::move(fresh.installed_categories);
    // The subgroups are moved out of the old context and handed to the new one, so they outlive
    // the rebuild. The catalogue has to be updated before this, since the context is built from
    // it.
    SubGroupMap groups = std::move(gallery.context.groups);
    gallery.context = gallery_context(gallery.catalog, std::move(groups));
    // The finished jobs go last, once the new catalogue is in place. Failed ones are not in the
    // list and stay, so the strip can still offer Retry.
    for (const std::string& code : finished)
        gallery.downloads.erase(code);
    return true;
}

}
