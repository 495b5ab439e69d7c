/*
 * Turns the stored recent-work preferences and caller-supplied lookups into list rows, then orders
 * them, tracks the selection, hides and restores rows, and computes the page's geometry. The
 * selection, the hidden list and the undo batches refer to rows by string key, so they survive a
 * rebuild of the row vector. Sorting by Recent relies on the order recent_rows produced, so it
 * must run on freshly built rows. The selection functions count positions, so they need the rows
 * in displayed order, and prune_selection belongs after a rebuild.
 */
#include "ui/filetab/recent_work_model.h"

#include "base/utf8.h"
#include "engine/io/open_save.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace calvera::ui::filetab {

namespace {

constexpr float kNarrowPage = 640;
constexpr float kMinHeight = 180;
constexpr float kMinList = 270;
constexpr float kMinInspector = 276;
constexpr float kInspectorGap = 16;

// Folds only A to Z, so the bytes of multi-byte UTF-8 characters pass through unchanged and the
// locale has no effect.
std::string lower_ascii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Returns rows.size() when no row holds the key; callers test for that value before indexing.
std::size_t row_index(const std::vector<RecentRow>& rows, std::string_view key)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].key == key)
            return i;
    }
    return rows.size();
}

void add_key(std::vector<std::string>& keys, const std::string& key)
{
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
        keys.push_back(key);
}

}

bool RecentListView::is_selected(std::string_view key) const
{
    return std::find(selected.begin(), selected.end(), key) != selected.end();
}

std::string local_time_text(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // Conversion fails when the year does not fit the tm field; the text is then empty.
    if (!localtime_r(&t, &parts))
        return {};
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return std::string(text, n);
}

std::string_view document_type_name(std::string_view path)
{
    // The comparisons below are exact, so they rely on path_extension giving lower case without
    // the dot.
    const std::string ext = engine::path_extension(path);
    if (ext == "docx" || ext == "docm")
        return tr_noop("Word Document");
    if (ext == "dotx" || ext == "dotm" || ext == "dot")
        return tr_noop("Word Template");
    if (ext == "doc")
        return tr_noop("Word 97-2003 Document");
    if (ext == "odt")
        return tr_noop("OpenDocument Text");
    if (ext == "rtf")
        return tr_noop("Rich Text Format");
    if (ext == "html" || ext == "htm")
        return tr_noop("Web Page");
    if (ext == "md" || ext == "markdown")
        return tr_noop("Markdown");
    if (ext == "txt")
        return tr_noop("Plain Text");
    if (ext == "xml")
        return tr_noop("XML Document");
    return tr_noop("Document");
}

// The leading tab keeps these keys apart from the "file:" keys whatever the id contains.
std::string recovery_row_key(std::string_view id) { return "\trecovery:" + std::string(id); }

std::vector<RecentRow> recent_rows(const RecentWorkPrefs& prefs, const RowSources& sources)
{
    auto translate = [&](std::string_view english) {
        return sources.translate ? sources.translate(english) : std::string(english);
    };
    std::vector<RecentRow> rows;
    for (const RowSources::Recovery& copy : sources.recovery) {
        RecentRow row;
        row.key = recovery_row_key(copy.id);
        if (std::find(prefs.hidden.begin(), prefs.hidden.end(), row.key) != prefs.hidden.end())
            continue;
        // For a recovery copy, path holds its id, so check recoveryCopy before treating path as a
        // file path.
        row.path = copy.id;
        row.name = copy.name;
        row.type = translate("Recovery copy");
        row.recoveryCopy = true;
        row.available = true;
        // The save time stands in for both opening and modification, so either sort places the
        // copy. created_at stays empty, which puts copies last when sorting by creation.
        row.opened_at = row.modified_at = copy.saved_at;
        if (copy.saved_at)
            row.recoveryTime = row.modified = local_time_text(*copy.saved_at);
        rows.push_back(std::move(row));
    }
    for (const RecentFile* file : visible_recent_files(prefs)) {
        RecentRow row;
        row.key = "file:" + file->path;
        row.path = file->path;
        row.name = recent_display_name(file->path);
        row.type = translate(document_type_name(file->path));
        // The folder the file is in, as the user would read it.
        const std::size_t cut = file->path.find_last_of('/');
        // "/home/x/a.docx" gives "/home/x", and "/a.docx" gives "/" rather than an empty text. A
        // path without a slash leaves location unset.
        if (cut != std::string::npos)
            row.location = base::utf8::decode_lossy(cut == 0 ? std::string_view("/") : std::string_view(file->path).substr(0, cut));
        row.opened_at = file->openedAt;
        if (file->openedAt)
            row.lastOpened = local_time_text(*file->openedAt);
        const std::optional<FileFacts> facts = sources.facts ? sources.facts(file->path) : std::nullopt;
        row.available = !facts || facts->available;
        if (facts) {
            row.created_at = facts->created;
            row.modified_at = facts->modified;
            // bytes has no empty state in FileFacts, so the size is copied only for an available
            // file; otherwise a default 0 could show as a real size.
            if (facts->available)
                row.bytes = facts->bytes;
            if (facts->created)
                row.created = local_time_text(*facts->created);
            if (facts->modified)
                row.modified = local_time_text(*facts->modified);
        }
        if (sources.pages)
            row.pages = sources.pages(row.key);
        rows.push_back(std::move(row));
    }
    return rows;
}

void sort_recent_rows(std::vector<RecentRow>& rows, SortKey key, bool descending)
{
    // The record keeps the newest opening first, which is the "recent" order descending.
    if (key == SortKey::Recent) {
        // Reversing assumes the rows are still as recent_rows built them; recovery copies, first
        // when descending, end up last.
        if (!descending)
            std::reverse(rows.begin(), rows.end());
        return;
    }
    if (key == SortKey::Name) {
        std::stable_sort(rows.begin(), rows.end(), [&](const RecentRow& a, const RecentRow& b) {
            const std::string la = lower_ascii(a.name), lb = lower_ascii(b.name);
            // Descending swaps the operands instead of negating the result. Negation would make
            // equal names compare as less than each other, which std::stable_sort does not allow.
            return descending ? lb < la : la < lb;
        });
        return;
    }
    auto time_of = [key](const RecentRow& row) {
        return key == SortKey::Modified ? row.modified_at : key == SortKey::Opened ? row.opened_at : row.created_at;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const RecentRow& a, const RecentRow& b) {
        const auto ta = time_of(a), tb = time_of(b);
        // Tested before the direction is considered, so times of none, 5 and 9 sort descending as
        // 9, 5, none. Two absent times count as equal.
        if (!ta || !tb)
            return ta.has_value() && !tb.has_value();
        return descending ? *tb < *ta : *ta < *tb;
    });
}

void recent_select(RecentSelection& selection, const std::vector<RecentRow>& rows, std::string_view key, bool ctrl,
                   bool shift)
{
    const std::size_t at = row_index(rows, key);
    if (at == rows.size())
        return;
    // Copied before anything changes, since key may view a string that the selection itself holds.
    const std::string chosen(key);
    if (shift) {
        std::size_t from = selection.anchor ? row_index(rows, *selection.anchor) : rows.size();
        // With no anchor, or one whose row is gone, the range shrinks to the clicked row, which
        // becomes the anchor.
        if (from == rows.size()) {
            from = at;
            selection.anchor = chosen;
        }
        // The anchor stays put through Shift clicks, so ranges pivot on it: with the anchor at row
        // 2, Shift on row 5 selects 2 to 5, then Shift on row 0 selects 0 to 2.
        if (!ctrl)
            selection.selected.clear();
        const std::size_t lo = std::min(from, at), hi = std::max(from, at);
        for (std::size_t i = lo; i <= hi; ++i)
            add_key(selection.selected, rows[i].key);
        selection.focus = chosen;
        return;
    }
    if (ctrl) {
        const auto found = std::find(selection.selected.begin(), selection.selected.end(), chosen);
        if (found != selection.selected.end())
            selection.selected.erase(found);
        else
            selection.selected.push_back(chosen);
    } else {
        selection.selected = {chosen};
    }
    // This also runs when Ctrl has just deselected the row, so the focus can rest on an unselected
    // row.
    selection.anchor = chosen;
    selection.focus = chosen;
}

void recent_move(RecentSelection& selection, const std::vector<RecentRow>& rows, const RecentMove& move)
{
    if (rows.empty())
        return;
    const auto last = static_cast<std::int64_t>(rows.size() - 1);
    std::int64_t target = 0;
    if (move.to == RecentMoveTo::First) {
        target = 0;
    } else if (move.to == RecentMoveTo::Last) {
        target = last;
    } else {
        // With five rows and the focus at row 3, a move by 4 reaches 7 and is clamped to 4. A
        // focus whose row is gone is treated like no focus.
        const std::size_t at = selection.focus ? row_index(rows, *selection.focus) : rows.size();
        if (at >= rows.size())
            target = move.by >= 0 ? 0 : last;
        else
            target = std::clamp(static_cast<std::int64_t>(at) + move.by, std::int64_t{0}, last);
    }
    // Going through recent_select keeps the anchor rules the same for keys and clicks. Without
    // Shift, the move replaces the whole selection.
    recent_select(selection, rows, rows[static_cast<std::size_t>(target)].key, false, move.shift);
}

void recent_select_all(RecentSelection& selection, const std::vector<RecentRow>& rows)
{
    selection.selected.clear();
    for (const RecentRow& row : rows)
        selection.selected.push_back(row.key);
    // An existing focus and the anchor are left alone, so a later Shift click still extends from
    // the old anchor.
    if (!rows.empty() && !selection.focus)
        selection.focus = rows.front().key;
}

void prune_selection(RecentSelection& selection, const std::vector<RecentRow>& rows)
{
    std::erase_if(selection.selected, [&](const std::string& key) { return row_index(rows, key) == rows.size(); });
    // Anchor and focus are checked separately from the selected keys because either may name an
    // unselected row.
    if (selection.anchor && row_index(rows, *selection.anchor) == rows.size())
        selection.anchor.reset();
    if (selection.focus && row_index(rows, *selection.focus) == rows.size())
        selection.focus.reset();
}

std::vector<std::string> selected_in_order(const RecentSelection& selection, const std::vector<RecentRow>& rows)
{
    std::vector<std::string> keys;
    // Walking the rows rather than the selected keys turns click order into list order and skips
    // keys that no row holds.
    for (const RecentRow& row : rows) {
        if (std::find(selection.selected.begin(), selection.selected.end(), row.key) != selection.selected.end())
            keys.push_back(row.key);
    }
    return keys;
}

// The result points into view.rows, so it is valid only until that vector changes; null means no
// row is selected.
const RecentRow* inspector_row(const RecentListView& view)
{
    if (view.focused && view.is_selected(*view.focused)) {
        for (const RecentRow& row : view.rows) {
            if (row.key == *view.focused)
                return &row;
        }
    }
    for (const RecentRow& row : view.rows) {
        if (view.is_selected(row.key))
            return &row;
    }
    return nullptr;
}

RecentAction heading_click(SortKey column, const RecentListView& view)
{
    // The action for a new column carries no direction; only a click on the current column asks
    // for a flip.
    if (view.sort != column)
        return RecentSetSort{column};
    return RecentSetDescending{!view.descending};
}

void remove_selected(RecentWorkPrefs& prefs, RecentSelection& selection, const std::vector<RecentRow>& rows)
{
    std::vector<std::string> removed;
    for (const std::string& key : selected_in_order(selection, rows)) {
        // Keys already hidden stay out of the batch, so undoing this removal cannot reveal rows
        // hidden by an earlier one.
        if (std::find(prefs.hidden.begin(), prefs.hidden.end(), key) == prefs.hidden.end()) {
            prefs.hidden.push_back(key);
            removed.push_back(key);
        }
    }
    if (!removed.empty()) {
        prefs.undoBatches.push_back(std::move(removed));
        // Dropping the oldest batch leaves its keys in hidden; those rows can no longer be brought
        // back by undo_removal.
        if (prefs.undoBatches.size() > kUndoBatchesKept)
            prefs.undoBatches.erase(prefs.undoBatches.begin());
    }
    selection = {};
}

bool undo_removal(RecentWorkPrefs& prefs)
{
    if (prefs.undoBatches.empty())
        return false;
    // The batch is moved out first because pop_back destroys the element that held it.
    const std::vector<std::string> batch = std::move(prefs.undoBatches.back());
    prefs.undoBatches.pop_back();
    std::erase_if(prefs.hidden, [&](const std::string& key) {
        return std::find(batch.begin(), batch.end(), key) != batch.end();
    });
    return true;
}

RecentSplit recent_split(float width, float available_height, std::optional<float> fraction)
{
    RecentSplit split;
    // The height never falls below the minimum, so the result can be taller than the space
    // available.
    split.height = std::max(available_height, kMinHeight);
    if (width < kNarrowPage) {
        split.narrow = true;
        split.list_width = width;
        // The two shares add up to 0.97: a height of 600 gives 330 for the list and 252 for the
        // inspector, leaving 18. handle_left and inspector_left stay 0.
        split.list_height = 0.55f * split.height;
        split.inspector_width = width;
        split.inspector_height = 0.42f * split.height;
        return split;
    }
    const float f = fraction.value_or(kDefaultSplit);
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires. At width 1000, a fraction of 0.61 gives a 610 list, and 0.9 is cut to 724.
    split.list_width = std::clamp(width * f, kMinList, std::max(width - kMinInspector, kMinList));
    split.list_height = split.height;
    split.handle_left = split.list_width;
    split.inspector_left = split.list_width + kInspectorGap;
    // The gap comes out of the inspector's side, so with a 724 list at width 1000 the inspector
    // starts at 740 and is 260 wide, less than kMinInspector.
    split.inspector_width = std::max(width - split.inspector_left, 0.0f);
    split.inspector_height = split.height;
    return split;
}

float split_fraction_at(float x, float width)
{
    // Written as a negation so that a NaN width also takes the default, along with zero and
    // negative widths.
    if (!(width > 0))
        return kDefaultSplit;
    // A drag to 900 of 1000 stores 0.75; recent_split still applies its minimum widths to the
    // stored fraction.
    return std::clamp(x / width, 0.3f, 0.75f);
}

std::size_t thumbnail_columns(float width)
{
    // Tiles of 144 with gaps of 8 need 152n - 8, hence the added 8: a width of 600 holds four, 599
    // only three.
    const float n = std::floor((std::max(width, 144.0f) + 8) / 152);
    return std::max<std::size_t>(1, static_cast<std::size_t>(n));
}

BoxSize inspector_preview_box(float width)
{
    const float w = std::min(std::max(width, 1.0f), 420.0f);
    // A width of 300 gives a height of 399; 100 is raised from 133 to 140, and 420 is cut to 430.
    return {w, std::min(std::max(1.33f * w, 140.0f), 430.0f)};
}

FittedImage fit_preview(float box_left, float box_top, float box_width, float box_height, float image_width,
                        float image_height)
{
    float sx = box_width / image_width, sy = box_height / image_height;
    // Zero divided by zero gives NaN; that axis then borrows the other's scale so it does not
    // decide the fit.
    if (std::isnan(sx))
        sx = sy;
    if (std::isnan(sy))
        sy = sx;
    // The smaller scale fits both sides: a 600 by 400 image in a 300 by 400 box scales by 0.5 to
    // 300 by 200, with 100 above and below.
    float s = std::min(sx, sy);
    // An image with both sides zero gives an infinite scale; zero instead yields an empty
    // rectangle at the centre of the box.
    if (!std::isfinite(s) || s < 0)
        s = 0;
    FittedImage fit;
    fit.width = s * image_width;
    fit.height = s * image_height;
    fit.left = box_left + (box_width - fit.width) / 2;
    fit.top = box_top + (box_height - fit.height) / 2;
    return fit;
}

}
