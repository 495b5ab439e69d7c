/*
 * Carries the File tab's navigation, its lists of documents and the print and property state
 * behind its pages. A chosen entry goes through select_file_tab_entry and open_file_tab_page,
 * which either dispatch a command or store a page id in the settings; `backstage` decides whether
 * the tab covers the document. Everything else kept between frames lives in one FileTabState,
 * created on first use and reached through file_tab_state. The recent-work record is edited in
 * that state and reaches the settings through store_recent_work. Facts about files on disk come
 * from a worker thread, which refresh_inventory starts and polls.
 */
#include "ui/filetab/file_tab.h"

#include "base/thread.h"
#include "base/utf8.h"
#include "doc/story.h"
#include "engine/recovery/client.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/filetab/recent_batch.h"
#include "ui/frame/document_tabs.h"
#include "ui/frame/version_history.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <utility>

namespace calvera::ui::filetab {

namespace {

// The ids do double duty: the navigation functions below compare against them, and they are stored
// as the current page. Changing one means changing those comparisons too, and a page stored under
// the old id falls back to "home". Labels are only marked for translation here.
constexpr FileTabNavItem kMainGroup[] = {
    {"home", tr_noop("Home"), "homeFolder", NavTone::Amber},
    {"new", tr_noop("New"), "file", NavTone::Amber},
    {"open", tr_noop("Open"), "open", NavTone::Rose},
    {"import", tr_noop("Import"), "open", NavTone::Lime},
};
// Offered only while a document is open. "save" and "close" run commands when selected instead of
// simply naming a page.
constexpr FileTabNavItem kDocumentGroup[] = {
    {"info", tr_noop("Info"), "info", NavTone::Green},      {"save", tr_noop("Save"), "save", NavTone::Green},
    {"saveAs", tr_noop("Save As"), "save", NavTone::Green}, {"history", tr_noop("History"), "undo", NavTone::Cyan},
    {"print", tr_noop("Print"), "print", NavTone::Cyan},    {"share", tr_noop("Share"), "share", NavTone::Cyan},
    {"export", tr_noop("Export"), "share", NavTone::Amber}, {"close", tr_noop("Close"), "close", NavTone::Rose},
};
constexpr FileTabNavItem kBottomGroup[] = {
    {"prefs", tr_noop("Preferences"), "docPrefs", NavTone::Rose},
    {"about", tr_noop("About"), "info", NavTone::Amber},
    {"exit", tr_noop("Exit"), "close", NavTone::Rose},
};

const json::Value* member(const json::Value& v, std::string_view key) { return v.get(key); }

// Whether a save reply reports a finished save. An error or a non-object counts as not saved;
// "saved" has to be the boolean true, whereas "downloaded" counts by its mere presence, whatever
// its value.
bool reply_saved(const TabResult& reply)
{
    if (!reply || !reply->is_object())
        return false;
    const json::Value* saved = reply->get("saved");
    return (saved && saved->is_bool() && saved->boolean()) || reply->get("downloaded");
}

// The last piece of a path split at either separator, one trailing separator ignored.
std::string home_name(std::string_view path)
{
    // "/a/b/" gives "b" and "C:\docs\x.txt" gives "x.txt". A lone "/" is too short to be trimmed,
    // so the cut falls on it and the name is empty.
    std::string_view p = path;
    if (p.size() > 1 && (p.back() == '/' || p.back() == '\\'))
        p.remove_suffix(1);
    const std::size_t cut = p.find_last_of("/\\");
    return base::utf8::decode_lossy(cut == std::string_view::npos ? p : p.substr(cut + 1));
}

}

// Shared by the interface thread and one worker. The mutex guards both fields, and `facts` stays
// empty until the whole list has been read, so a partial answer is not seen.
struct InventoryJob {
    std::mutex mutex;
    std::vector<std::string> paths;
    std::optional<std::vector<FileFacts>> facts;
};

// Facts for a path that cannot be examined keep their defaults. A directory or device still gets
// its size and times, but `available` is false for it.
FileFacts read_file_facts(const std::string& path)
{
    FileFacts facts;
    struct statx meta {};
    // Without the no-follow flag a symbolic link is resolved, so a link to a regular file counts
    // as available.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE | STATX_MTIME | STATX_BTIME | STATX_SIZE, &meta) != 0)
        return facts;
    facts.available = S_ISREG(meta.stx_mode);
    facts.bytes = meta.stx_size;
    // A birth time only where the file system keeps one, and none before the epoch.
    if ((meta.stx_mask & STATX_BTIME) && meta.stx_btime.tv_sec >= 0)
        facts.created = meta.stx_btime.tv_sec;
    if ((meta.stx_mask & STATX_MTIME) && meta.stx_mtime.tv_sec >= 0)
        facts.modified = meta.stx_mtime.tv_sec;
    // A missing stamp becomes an empty string and does not spoil the other facts.
    facts.stamp = file_stamp(path).value_or(std::string());
    return facts;
}

// Meant to be called repeatedly: each call first collects a finished answer, then decides whether
// another look-up is needed. Only one runs at a time. If list A is being read when the page turns
// to list B, calls return true until A is done; the next one stores A's answer and starts B's
// look-up at once.
bool refresh_inventory(RecentInventory& inventory, const std::vector<std::string>& paths)
{
    if (inventory.job) {
        std::lock_guard lock(inventory.job->mutex);
        if (inventory.job->facts) {
            // The paths are taken from the job, not from the argument, because the list may have
            // changed since the job began and facts are matched to paths by position.
            inventory.paths = inventory.job->paths;
            inventory.facts = std::move(*inventory.job->facts);
            inventory.available.clear();
            for (const FileFacts& f : inventory.facts)
                inventory.available.push_back(f.available);
            // Lets users of the facts notice a new answer by comparing numbers, even when the list
            // of paths is the same.
            ++inventory.answers;
            inventory.job.reset();
        }
    }
    if (inventory.job)
        return true;
    // An empty list that matches the empty initial state ends here, so no thread is started for
    // it. The size check keeps a matching list without an answer from passing as answered.
    if (inventory.paths == paths && inventory.available.size() == paths.size())
        return false;
    auto job = std::make_shared<InventoryJob>();
    job->paths = paths;
    // The worker holds its own shared pointer, so the job outlives the inventory if that is
    // dropped first.
    const bool started = base::spawn_thread("recent-work-inventory", [job] {
        std::vector<std::string> paths;
        {
            // The lock covers only the copy. The disk reads run without it, so a slow file system
            // does not hold up the interface thread's poll.
            std::lock_guard lock(job->mutex);
            paths = job->paths;
        }
        std::vector<FileFacts> facts;
        for (const std::string& path : paths)
            facts.push_back(read_file_facts(path));
        std::lock_guard lock(job->mutex);
        job->facts = std::move(facts);
    });
    // After a failed start no job is kept, so the next call tries again.
    if (started)
        inventory.job = std::move(job);
    return started;
}

// Both bounds matter: `paths` can be cleared to force a new look-up while the old facts remain. In
// that interval this returns none for any path.
std::optional<FileFacts> inventory_facts(const RecentInventory& inventory, std::string_view path)
{
    for (std::size_t i = 0; i < inventory.paths.size() && i < inventory.facts.size(); ++i) {
        if (inventory.paths[i] == path)
            return inventory.facts[i];
    }
    return std::nullopt;
}

std::uint32_t nav_tone_colour(NavTone tone)
{
    // Swaps red and blue and sets full opacity, since the literals are written 0xRRGGBB but the
    // result has red in the low byte: 0xf59e0b becomes 0xFF0B9EF5.
    auto rgb = [](std::uint32_t hex) {
        return 0xFF000000u | ((hex & 0xFF) << 16) | (hex & 0xFF00) | ((hex >> 16) & 0xFF);
    };
    switch (tone) {
    case NavTone::Amber:
        return rgb(0xf59e0b);
    case NavTone::Blue:
        return rgb(0x7a93f0);
    case NavTone::Rose:
        return rgb(0xfb7185);
    case NavTone::Lime:
        return rgb(0xd8ee73);
    case NavTone::Green:
        return rgb(0x5cdca6);
    case NavTone::Cyan:
        return rgb(0x06b6d4);
    }
    // Reached only by a value outside the enumerators, which gets the amber colour.
    return rgb(0xf59e0b);
}

FileTabState& file_tab_state(AppState& state)
{
    if (!state.file_tab)
        state.file_tab = std::make_shared<FileTabState>();
    return *state.file_tab;
}

// The settings are read once for each FileTabState. From then on this copy is the working one, and
// a caller that changes it must call store_recent_work for the change to reach the settings.
RecentWorkPrefs& recent_work(AppState& state)
{
    FileTabState& tab = file_tab_state(state);
    if (!tab.recent_loaded) {
        tab.recent = recent_prefs(state.ui);
        tab.recent_loaded = true;
    }
    return tab.recent;
}

void store_recent_work(AppState& state)
{
    set_recent_prefs(state.ui, recent_work(state));
}

// A stored value that is not text counts as no page. The result is a copy, so it stays valid when
// set_file_tab_page replaces the setting.
std::string file_tab_page(const AppState& state)
{
    const json::Value* page = state.ui.kept.get(kPageSettingsKey);
    return page && page->is_string() ? std::string(page->str()) : std::string("home");
}

void set_file_tab_page(AppState& state, std::string_view page)
{
    state.ui.kept.set(std::string(kPageSettingsKey), json::Value(page));
}

// The result may view the argument's own characters, so the string passed in must outlive it.
std::string_view normalised_page(std::string_view page)
{
    if (page == "options")
        return "prefs";
    if (page == "recover")
        return "history";
    return page;
}

bool document_open(const AppState& state) { return !is_start_placeholder(state); }

// Gives 7 entries over the start placeholder and 15 with a document open. check_file_tab_page
// relies on this list to tell which stored pages are still reachable.
std::vector<NavEntry> valid_nav_entries(const AppState& state)
{
    std::vector<NavEntry> out;
    for (const FileTabNavItem& item : kBottomGroup)
        out.push_back({item, NavGroup::Bottom});
    for (const FileTabNavItem& item : kMainGroup)
        out.push_back({item, NavGroup::Main});
    if (document_open(state)) {
        for (const FileTabNavItem& item : kDocumentGroup)
            out.push_back({item, NavGroup::Document});
    }
    return out;
}

void check_file_tab_page(AppState& state)
{
    const std::string page = file_tab_page(state);
    // Home leads to the History page while no document is open, when no entry offers it.
    if (page == "recover" || page == "saveTemplate" || page == "history")
        return;
    const std::string_view id = normalised_page(page);
    // A stored "print" page, for instance, has no entry once the last document is closed and
    // becomes "home". A stored "options" is looked up as "prefs", is found, and stays stored as it
    // was.
    const std::vector<NavEntry> entries = valid_nav_entries(state);
    if (std::none_of(entries.begin(), entries.end(), [&](const NavEntry& e) { return e.item.id == id; }))
        set_file_tab_page(state, "home");
}

void open_file_tab_page(AppState& state, std::string_view id)
{
    if (id == "close") {
        (void)dispatch_command(state, "file.close", json::Value::object());
    } else if (id == "save") {
        // Only a document that already has a file is saved directly. Without a file, or when the
        // reply does not confirm the save, control falls through to the Save As page and the tab
        // stays open.
        if (state.session.file_path) {
            if (reply_saved(dispatch_command(state, "file.save", json::Value::object()))) {
                state.backstage = false;
                return;
            }
        }
        set_file_tab_page(state, "saveAs");
    } else if (id == "exit") {
        (void)dispatch_command(state, "ui.documents.closeAll", json::Value::object());
    } else {
        set_file_tab_page(state, id);
    }
}

// If the blank document cannot be made, the error is shown and the tab stays open, since closing
// it would uncover the start placeholder.
void leave_file_tab(AppState& state)
{
    if (is_start_placeholder(state)) {
        if (auto made = dispatch_command(state, "file.new", json::Value::object({{"template", "blank"}})); !made) {
            show_notice(state, made.error());
            return;
        }
    }
    state.backstage = false;
}

void select_file_tab_entry(AppState& state, std::string_view id)
{
    if (id == "history") {
        // The inventory of saved revisions is taken afresh each time the page opens.
        // The revision files of the listed documents are made with it.
        state.history_inventory.reset();
        (void)scan_version_history(state);
        set_file_tab_page(state, "history");
        return;
    }
    if (id == "prefs") {
        set_file_tab_page(state, "prefs");
        return;
    }
    if (id == "recover") {
        // The files may have changed while the page was away: look at them again.
        file_tab_state(state).inventory.paths.clear();
    }
    open_file_tab_page(state, id);
}

void open_path_and_leave_file_tab(AppState& state, const std::string& path)
{
    // Remembered before the command runs, so that a failure can put the user back on the same page
    // even if the command changed it.
    const std::string page = file_tab_page(state);
    auto opened = dispatch_command(state, "file.open", json::Value::object({{"path", path}}));
    // A pending reply is neither success nor failure yet, so the tab and its page are left as the
    // command set them.
    if (opened && opened->is_object() && opened->get("pending"))
        return;
    if (!opened) {
        state.backstage = true;
        set_file_tab_page(state, page);
        show_notice(state, opened.error());
        return;
    }
    state.backstage = false;
}

// Runs every frame, so the set of noted pairs does the filtering. A document saved under another
// path in the same generation forms a new pair and is recorded again.
void note_opened_documents(AppState& state, std::int64_t now)
{
    FileTabState& tab = file_tab_state(state);
    bool changed = false;
    auto note = [&](const engine::Session& session) {
        if (!session.file_path)
            return;
        if (!tab.noted.emplace(session.generation, *session.file_path).second)
            return;
        record_opened(recent_work(state), *session.file_path, now);
        changed = true;
    };
    for (const DocumentTab& parked : state.workspace.background_tabs)
        note(parked.state.session);
    // The active document last, so it stands first when several arrived at once.
    note(state.session);
    // Settings are written only in a frame that recorded something new.
    if (changed)
        store_recent_work(state);
}

std::vector<HomeEntry> home_entries(AppState& state)
{
    std::vector<HomeEntry> entries;
    // Paths already on the list, so that a recent file which is also open appears once, as the
    // open document.
    std::vector<std::string> listed;
    const json::Value tabs = document_tabs_reply(state);
    if (const json::Value* documents = member(tabs, "documents"); documents && documents->is_array()) {
        for (const json::Value& d : *documents->as_array()) {
            HomeEntry e;
            e.kind = HomeKind::Open;
            const json::Value* id = member(d, "id");
            e.tab = id && id->is_u64() ? id->u64() : 0;
            const json::Value* name = member(d, "name");
            e.name = name && name->is_string() ? std::string(name->str()) : std::string();
            const json::Value* edited = member(d, "lastEditAt");
            // The reply counts in milliseconds and entries in seconds: 1700000000500 becomes
            // 1700000000.
            if (edited && edited->is_u64())
                e.time = static_cast<std::int64_t>(edited->u64() / 1000);
            const json::Value* dirty = member(d, "dirty");
            const json::Value* path = member(d, "path");
            if (dirty && dirty->is_bool() && dirty->boolean())
                e.status = "Unsaved";
            else if (!path || path->is_null())
                e.status = doc::story_plain_text(state.session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible).empty() ? "Open" : "Unsaved";
            else
                e.status = "Open";
            if (path && path->is_string())
                listed.emplace_back(path->str());
            entries.push_back(std::move(e));
        }
    }
    // Fallback for when the tabs reply yields no document although one is open.
    if (entries.empty() && document_open(state)) {
        HomeEntry e;
        e.kind = HomeKind::Current;
        e.name = untitled_document_name(state.session, state.display_name);
        e.status = state.session.modified ? "Unsaved" : "Open";
        if (state.session.file_path)
            listed.push_back(*state.session.file_path);
        entries.push_back(std::move(e));
    }
    // The recovery copies the recovery worker found, unless the user took them off the list.
    if (const engine::RecoveryClient* recovery = state.session.recovery.get()) {
        const std::vector<std::string>& hidden = recent_work(state).hidden;
        for (const jsonform::RecoveryInfo& copy : recovery->documents) {
            if (std::find(hidden.begin(), hidden.end(), recovery_row_key(copy.id)) != hidden.end())
                continue;
            HomeEntry e;
            e.kind = HomeKind::Recovery;
            e.key = copy.id;
            e.name = copy.name;
            e.time = parse_iso_timestamp(copy.savedAt);
            e.status = "Recovered";
            entries.push_back(std::move(e));
        }
    }
    for (const RecentFile* record : visible_recent_files(recent_work(state))) {
        // Compared in decoded form, the form in which paths are added below, so two recent paths
        // that decode to the same text give one row.
        const std::string shown = base::utf8::decode_lossy(record->path);
        if (std::find(listed.begin(), listed.end(), shown) != listed.end())
            continue;
        listed.push_back(shown);
        HomeEntry e;
        e.kind = HomeKind::Recent;
        // The key keeps the path's original bytes, because open_home_entry passes it to the open
        // command; the decoded form may have lost some.
        e.key = record->path;
        e.name = home_name(record->path);
        e.time = record->openedAt;
        e.status = "Recent";
        entries.push_back(std::move(e));
    }
    // Two untimed entries compare as equal and the sort is stable, so they keep the order they
    // were collected in, as do equal times. Times 100, none, 200, none come out as 200, 100, none,
    // none.
    std::stable_sort(entries.begin(), entries.end(), [](const HomeEntry& a, const HomeEntry& b) {
        if (a.time && b.time)
            return *a.time > *b.time;
        return a.time.has_value() && !b.time.has_value();
    });
    return entries;
}

void open_home_entry(AppState& state, const HomeEntry& entry)
{
    switch (entry.kind) {
    case HomeKind::Open:
        if (auto selected = dispatch_command(state, "ui.documents.select", json::Value::object({{"id", entry.tab}})); !selected)
            show_notice(state, selected.error());
        else
            state.backstage = false;
        return;
    case HomeKind::Recent:
        open_path_and_leave_file_tab(state, entry.key);
        return;
    // On success `backstage` is not changed here, unlike for an open document.
    case HomeKind::Recovery:
        if (auto restored = dispatch_command(state, "file.recover", json::Value::object({{"restore", entry.key}})); !restored)
            show_notice(state, restored.error());
        return;
    case HomeKind::Current:
        leave_file_tab(state);
        return;
    }
}

// Also forms part of print_page_plan's cache key, so a choice that affects which pages print has
// to appear here. Out-of-range numbers are brought into range: a range index of 9 becomes
// "custom", and 0 copies becomes 1.
json::Value print_choices_json(const FileTabState& tab)
{
    static constexpr std::array<std::string_view, 4> kRanges = {"all", "current", "selection", "custom"};
    static constexpr std::array<std::string_view, 3> kParities = {"all", "odd", "even"};
    const std::size_t range = std::min<std::size_t>(tab.print_range, kRanges.size() - 1);
    json::Value choices = json::Value::object({{"collate", tab.print_collate},
                                               {"copies", std::clamp(tab.print_copies, 1, 999)},
                                               {"orientation", engine::kPrintOrientationNames[std::to_underlying(tab.print_orientation)]},
                                               {"parity", kParities[std::min<std::size_t>(tab.print_parity, 2)]},
                                               {"range", kRanges[range]}});
    // The typed range is kept in the state but sent only when it applies, so editing it under
    // another choice does not invalidate the plan.
    if (kRanges[range] == "custom")
        choices.set("pages", json::Value(tab.print_pages));
    return choices;
}

// The reference points into the tab's state, and a later call may overwrite what it refers to. A
// refused plan is cached like a good one, so its error stands until the key changes.
const tl::expected<engine::PrintPlan, std::string>& print_page_plan(AppState& state)
{
    FileTabState& tab = file_tab_state(state);
    const engine::Session& session = state.session;
    const json::Value choices = print_choices_json(tab);
    auto key = std::make_tuple(session.generation, session.revision, session.options.printMarkup, choices.to_compact());
    if (tab.plan_key != key) {
        // Turned pages can hold less, so the count is made from the pages as they will print.
        const doc::Document turned = engine::oriented_for_print(session.document, tab.print_orientation);
        const layout::SharedDocLayout laid_out = engine::export_layout(session, turned, session.options.printMarkup);
        // The selection's pages are found on the same turned layout that supplies the page count,
        // so both use one numbering.
        const auto [first, last] = engine::selection_pages(session, *laid_out);
        tab.plan = engine::print_plan(choices, laid_out->pages.size(), first, last);
        tab.plan_total = laid_out->pages.size();
        // Sizes are kept for every page of the layout, not just those the plan prints.
        tab.plan_sizes.clear();
        for (const layout::LayoutPage& page : laid_out->pages)
            tab.plan_sizes.emplace_back(page.width, page.height);
        tab.plan_key = std::move(key);
    }
    return tab.plan;
}

// The order must match kPropertyKeys, as commit_property_edit pairs keys and values by position;
// `creator` is the one sent as "author".
std::array<std::string, 5> document_properties(const engine::Session& session)
{
    const doc::CoreProps& core = *session.document.core;
    return {core.title, core.subject, core.creator, core.keywords, core.category};
}

void commit_property_edit(AppState& state, std::optional<std::string_view> changed,
                          std::optional<std::string_view> focused, const std::array<std::string, 5>& values)
{
    FileTabState& tab = file_tab_state(state);
    if (changed) {
        // Keystrokes in the same field, with nothing else in between, join the previous step.
        if (tab.property_key == *changed && tab.property_revision == state.session.revision)
            state.session.join_next = true;
        // All five values are sent, not only the changed one, so `values` must hold the current
        // text of every field.
        json::Value params = json::Value::object();
        for (std::size_t i = 0; i < kPropertyKeys.size(); ++i)
            params.set(std::string(kPropertyKeys[i]), json::Value(values[i]));
        if (dispatch_command(state, "file.properties", params)) {
            tab.property_key = std::string(*changed);
            tab.property_revision = state.session.revision;
        } else {
            // After a refused edit there is no step to join, so the next keystroke starts afresh.
            tab.property_key.reset();
        }
    }
    // Checked after the send, so an edit arriving in the very frame the focus leaves is still sent
    // and then closes the step.
    if (tab.property_key && (!focused || *focused != *tab.property_key))
        tab.property_key.reset();
}

// None means that the id belongs to another handler. A failed command comes back as an error
// inside the optional, so the two cases stay distinct.
std::optional<TabResult> file_tab_command(AppState& state, std::string_view id, const json::Value& params)
{
    if (id == "ui.backstage") {
        const json::Value* value = member(params, "value");
        const json::Value* page = member(params, "page");
        if (page && page->is_string())
            set_file_tab_page(state, page->str());
        // A missing or non-boolean "value" toggles the tab. The page is stored as given, without a
        // check that an entry offers it, and the reply reports the state after both changes.
        state.backstage = value && value->is_bool() ? value->boolean() : !state.backstage;
        return TabResult(json::Value::object({{"open", state.backstage}, {"page", file_tab_page(state)}}));
    }
    if (id == "ui.recent") {
        auto answer = recent_work_command(state, params);
        if (!answer)
            return TabResult(tl::make_unexpected(answer.error()));
        return TabResult(std::move(*answer));
    }
    return std::nullopt;
}

}
