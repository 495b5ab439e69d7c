/*
 * Orders the font picker's families into groups, finds out in the background which scripts each
 * family covers, and draws the header over a group. start_font_scan hands the families without a
 * result to a background job, which merges its findings into a cache shared under a lock.
 * font_scan_status gives out a snapshot of that cache and tells whether it covers the whole list;
 * group_font_families uses coverage only once it does. Results belong to one font generation and
 * are dropped when either entry point is called with another.
 */
#include "ui/widgets/font_list_groups.h"

#include "base/utf8.h"
#include "fonts/font_db.h"
#include "fonts/font_work.h"
#include "fonts/matching.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/text_scripts.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

namespace calvera::ui {

namespace {

// The size has to follow the list: too small does not compile, and too large leaves empty names at
// the end that would match an empty family name.
constexpr std::array<std::string_view, 22> kArabicFamilies = {
    "Alkalami",         "Amiri",           "Amiri Quran",        "Aref Ruqaa",      "Blaka",           "Cairo",
    "Gulzar",           "Harmattan",       "IBM Plex Sans Arabic", "Lalezar",       "Lateef",          "Marhey",
    "Noto Kufi Arabic", "Noto Naskh Arabic", "Noto Nastaliq Urdu", "Noto Sans Arabic", "Qahiri",       "Rakkas",
    "Reem Kufi",        "Scheherazade New", "Tajawal",          "Vazirmatn",
};

// Labels of the groups, as the picker shows them.
constexpr float kLabelSize = 9.5f;
constexpr float kLabelPadX = 4;   // between the box and its text, either side
constexpr float kLabelPadY = 1;
constexpr float kLabelInset = 4;  // of the box from the row's trailing edge
constexpr float kLabelRounding = 3;

// The lock guards every other field. The map behind `families` is never altered once published,
// only replaced, so a snapshot taken under the lock can be read after it is released.
struct FontScanCache {
    std::mutex lock;
    std::shared_ptr<const FontCoverageMap> families = std::make_shared<const FontCoverageMap>();
    std::uint64_t generation = 0;
    bool scanning = false;
};

FontScanCache& scan_cache()
{
    static FontScanCache cache;
    return cache;
}

// Under the lock: the cache belongs to the generation from now on.
void take_generation(FontScanCache& cache, std::uint64_t generation)
{
    if (cache.generation != generation) {
        cache.generation = generation;
        cache.families = std::make_shared<const FontCoverageMap>();
    }
}

}

bool is_arabic_font_family(std::string_view family)
{
    return std::ranges::any_of(kArabicFamilies, [&](std::string_view known) { return base::equals_ignore_ascii_case(known, family); });
}

// Each family lands in the first group that claims it, in the order recent, known Arabic,
// covering, rest. With an Arabic interface, Arial, Cairo and Tahoma installed, Tahoma recent and a
// finished scan that finds Arabic in Arial, the result is Tahoma (Recent), Cairo (Arabic), Arial
// (Continuation).
FontGroups group_font_families(std::span<const std::string> installed, std::span<const std::string> recent,
                               const FontCoverageLookup& coverage, bool arabic, bool scan_complete)
{
    std::map<std::string, std::string> by_lower;
    for (const std::string& family : installed)
        by_lower.try_emplace(base::to_ascii_lower(family), family);
    std::set<std::string> taken;  // lower-cased
    // True only for the first claim of a name, whatever its ASCII case.
    const auto take = [&](const std::string& family) { return taken.insert(base::to_ascii_lower(family)).second; };
    const auto is_taken = [&](const std::string& family) { return taken.contains(base::to_ascii_lower(family)); };

    std::vector<std::string> recent_group, arabic_group, covering, rest;
    for (const std::string& name : recent) {
        // The limit counts the families taken, so recent names that are not installed or are
        // repeated use up no place.
        if (recent_group.size() >= kMaxRecentShown)
            break;
        const auto found = by_lower.find(base::to_ascii_lower(name));
        if (found != by_lower.end() && take(found->second))
            recent_group.push_back(found->second);
    }
    if (arabic) {
        for (const std::string& family : installed) {
            // The claim comes last in the condition: made earlier, it would mark a family that
            // then fails the test, and the family would appear in no group.
            if (!is_taken(family) && is_arabic_font_family(family) && take(family))
                arabic_group.push_back(family);
        }
    }
    // Waiting for the whole scan keeps families from changing groups one after another as results
    // come in.
    if (scan_complete && coverage) {
        for (const std::string& family : installed) {
            if (is_taken(family))
                continue;
            const std::optional<FontCoverage> c = coverage(family);
            if (c && (arabic ? c->covers_arabic : c->covers_latin) && take(family))
                covering.push_back(family);
        }
    }
    // Takes whatever is still unclaimed, including families without a coverage result, so no
    // installed family drops out of the list.
    for (const std::string& family : installed) {
        if (take(family))
            rest.push_back(family);
    }

    FontGroups out;
    const auto emit = [&](std::vector<std::string>& group, FontGroupKind kind) {
        if (group.empty())
            return;
        // The header is keyed by the group's first family and must be recorded before the next
        // line moves the names out.
        out.headers.emplace(group.front(), kind);
        out.families.insert(out.families.end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
    };
    const bool had_arabic = !arabic_group.empty();
    emit(recent_group, FontGroupKind::Recent);
    emit(arabic_group, FontGroupKind::Arabic);
    // With no known Arabic family installed, the fonts that cover Arabic carry the Arabic label.
    emit(covering, had_arabic ? FontGroupKind::Continuation : FontGroupKind::Arabic);
    // Until the scan is complete this group may still hold families that belong higher up, so it
    // goes without the "Other" label.
    emit(rest, scan_complete ? FontGroupKind::Other : FontGroupKind::Continuation);
    return out;
}

FontScanStatus font_scan_status(std::uint64_t generation, std::span<const std::string> families)
{
    FontScanCache& cache = scan_cache();
    std::shared_ptr<const FontCoverageMap> snapshot;
    {
        const std::lock_guard guard(cache.lock);
        // Must come before the snapshot is taken, or results of an earlier set of fonts could be
        // given out as current.
        take_generation(cache, generation);
        snapshot = cache.families;
    }
    // Runs on the snapshot, outside the lock. An empty list of families counts as complete.
    const bool complete = std::ranges::all_of(families, [&](const std::string& family) {
        return snapshot->contains(base::to_ascii_lower(family));
    });
    return FontScanStatus{complete, std::move(snapshot)};
}

std::optional<FontCoverage> font_scan_lookup(const FontCoverageMap& results, std::string_view family)
{
    const auto found = results.find(base::to_ascii_lower(family));
    // No value means not scanned yet, which differs from a scanned family that covers neither
    // script.
    return found == results.end() ? std::nullopt : std::optional<FontCoverage>(found->second);
}

bool font_scan_running()
{
    FontScanCache& cache = scan_cache();
    const std::lock_guard guard(cache.lock);
    return cache.scanning;
}

void start_font_scan(std::span<const std::string> families, std::uint64_t generation)
{
    FontScanCache& cache = scan_cache();
    std::vector<std::string> names;
    {
        const std::lock_guard guard(cache.lock);
        take_generation(cache, generation);
        // Families passed while a scan runs are not queued; they stay without a result, so a later
        // call finds them missing and scans them.
        if (cache.scanning)
            return;
        for (const std::string& family : families) {
            if (!cache.families->contains(base::to_ascii_lower(family)))
                names.push_back(family);
        }
        if (names.empty())
            return;
        // Set under the same hold of the lock as the check above, so two callers cannot both start
        // a scan, and before the start, because the job may finish and clear it before start
        // returns.
        cache.scanning = true;
    }
    // One of the process's font work, so that the program ends the scan (at the next family) before it
    // exits rather than leave it inside the shaping library.
    const bool started = fonts::background_font_work().start("font-order-scan", [names = std::move(names), generation] {
        // Results gather in a local map, so the lock is not held while fonts are read and
        // font_scan_status need not wait for that.
        FontCoverageMap found;
        for (const std::string& family : names) {
            if (fonts::font_work_cancelled())
                break;
            found.insert_or_assign(base::to_ascii_lower(family), scan_font_family(fonts::font_db(), family));
        }
        FontScanCache& c = scan_cache();
        const std::lock_guard guard(c.lock);
        // Cleared before the early return below, so that a discarded scan does not block the next
        // one.
        c.scanning = false;
        // Results for a set of fonts that has changed meanwhile describe fonts the list no longer has,
        // and a scan given up midway may have found a font missing that is there.
        if (c.generation != generation || fonts::font_work_cancelled())
            return;
        // Merges into a copy, because snapshots already handed out still point at the old map.
        auto merged = std::make_shared<FontCoverageMap>(*c.families);
        for (auto& [name, coverage] : found)
            merged->insert_or_assign(name, coverage);
        c.families = std::move(merged);
    });
    // Without this, a job that did not start would leave the flag set, and every later call would
    // return at the scanning check.
    if (!started) {
        const std::lock_guard guard(cache.lock);
        cache.scanning = false;
    }
}

FontCoverage scan_font_family(fonts::FontDb& db, std::string_view family)
{
    const fonts::FaceRef face = fonts::face_for_family(db, family);
    // Nothing to read: such a family is offered like any Latin font rather than hidden.
    if (!face || face->data.bytes().empty())
        return FontCoverage{false, true};
    const auto scripts = font_scripts(face->data.bytes(), static_cast<int>(face->index));
    // Like the case above, unreadable scripts still give a result: the family counts as scanned,
    // and font_scan_status can reach completeness.
    if (!scripts)
        return FontCoverage{false, true};
    const auto has = [&](TextScript script) { return std::ranges::find(*scripts, script) != scripts->end(); };
    return FontCoverage{has(TextScript::Arabic), has(TextScript::Latin)};
}

std::string_view font_group_label(FontGroupKind kind, bool arabic)
{
    switch (kind) {
    case FontGroupKind::Recent:
        return tr_noop("Recent");
    case FontGroupKind::Arabic:
        // In a Latin interface the covering group also has this kind, and the empty label leaves
        // it with a rule alone.
        return arabic ? tr_noop("Arabic") : std::string_view();
    case FontGroupKind::Continuation:
        return {};
    case FontGroupKind::Other:
        return tr_noop("Other");
    }
    return {};
}

void draw_font_group_header(ImDrawList* list, const Rect& row, FontGroupKind kind, bool first, bool arabic, bool rtl,
                            const FontGroupColours& colours)
{
    if (!list)
        return;
    // Drawn before the label is looked up, so a group without a label is still set apart from the
    // one above it.
    if (!first)
        list->AddLine(ImVec2(row.min.x, row.min.y), ImVec2(row.max.x, row.min.y), colours.border, 1);
    const std::string_view english = font_group_label(kind, arabic);
    if (english.empty())
        return;
    const std::string_view text = tr(english);
    note_drawn_text(text);
    TextLayer* layer = current_text_layer();
    // The same choice decides both how the text is measured and how it is drawn below, so the box
    // fits what goes into it.
    const bool shaped = layer && needs_text_layer(text);
    ShapedLine line;
    ImVec2 size;
    if (shaped) {
        line = layer->shape(text, kLabelSize, rtl);
        size = ImVec2(static_cast<float>(line.width), static_cast<float>(line.height));
    } else {
        size = ImGui::GetFont()->CalcTextSizeA(kLabelSize, 1e9f, 0, text.data(), text.data() + text.size());
    }
    // Text of 30 by 10 makes a box of 38 by 12. In a row from 0 to 200 across and 0 to 24 down it
    // starts at x 158, or at 4 when mirrored, and at y 6.
    const float w = size.x + 2 * kLabelPadX, h = size.y + 2 * kLabelPadY;
    const float x0 = rtl ? row.min.x + kLabelInset : row.max.x - kLabelInset - w;
    const float y0 = (row.min.y + row.max.y - h) / 2;
    // The draw list paints in the order of the calls, so the box has to go in before its text.
    list->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + w, y0 + h), colours.window_fill, kLabelRounding);
    const ImVec2 at(x0 + kLabelPadX, y0 + kLabelPadY);
    if (shaped)
        layer->draw(Point2{at.x, at.y}, line, kLabelSize, colours.text_muted);
    else
        list->AddText(ImGui::GetFont(), kLabelSize, at, colours.text_muted, text.data(), text.data() + text.size());
}

}
