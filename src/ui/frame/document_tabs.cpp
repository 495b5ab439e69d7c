/*
 * Keeps several documents open in one window. The active document lives directly in AppState, the
 * others wait in the workspace's background tabs, and tab_order lists the ids of both in display
 * order. Switching and opening swap a local DocumentTab with the active state; after the swap that
 * local holds the former document and its id, to be parked or dropped. An active id of 0 means a
 * document without a tab, as the untouched start document is, and that one is dropped instead of
 * parked. Switching, opening, adding and moving ask operation_gate before they change anything.
 * Tab times are kept by id and follow the session's generation and revision.
 */
#include "ui/frame/document_tabs.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "docx/docx_error.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <limits>

namespace calvera::ui {

namespace {

constexpr std::string_view kBusy = tr_noop("Wait for the current operation to finish.");
// The number is spelled out here while the checks compare with kMaxDocumentTabs, so the two have
// to change together.
constexpr std::string_view kTooMany = "At most 64 document tabs can be open.";

// The active document counts too, since its id stands in tab_order; a start document without an id
// does not.
std::size_t open_tab_count(const AppState& state)
{
    return state.workspace.tab_order.size();
}

// Generation and revision are recorded beside the times so that refresh_tab_times can later tell
// an edit from a replaced document. A property that does not parse leaves its time empty.
TabTimes times_from_properties(const engine::Session& session)
{
    TabTimes times;
    times.created = parse_iso_timestamp(session.document.core->created);
    times.modified = parse_iso_timestamp(session.document.core->modified);
    times.generation = session.generation;
    times.revision = session.revision;
    return times;
}

// Gives two spellings of one file the same key: symbolic links and dots are resolved as far as the
// path exists. If the file system reports an error, the path is only tidied as text, so the
// comparison still works without touching the disk.
std::string path_key(const std::string& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::path(path).lexically_normal().string() : canonical.string();
}

// Two digits (or four) at `at`, or none.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count)
{
    // Text that is too short yields none here, which lets callers index the characters between two
    // fields once the later field was read.
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}

// The active document is looked up in the state itself, because it has no entry in
// background_tabs. The pointers refer to live state and hold only until tabs are swapped, added or
// removed; both are null for an unknown id.
OpenTab find_open_tab(const AppState& state, std::uint64_t id)
{
    if (id == state.workspace.active_tab)
        return OpenTab{&state.session, &state.display_name};
    for (const DocumentTab& t : state.workspace.background_tabs)
        if (t.id == id)
            return OpenTab{&t.state.session, &t.state.display_name};
    return OpenTab{};
}

// Gives the active document an id and a place at the end of the order if it has none yet, so that
// it can be parked. A start document that was edited no longer counts as a placeholder and gets
// its tab here; an untouched one stays without.
void adopt_untabbed_document(AppState& state)
{
    Workspace& ws = state.workspace;
    if (ws.active_tab != 0 || is_start_placeholder(state) || ws.next_tab_id == std::numeric_limits<std::uint64_t>::max())
        return;
    ws.active_tab = ws.next_tab_id++;
    ws.tab_order.push_back(ws.active_tab);
    ws.tab_times[ws.active_tab] = times_from_properties(state.session);
}

// Milliseconds since the Unix epoch from a date, optionally with time, fraction and zone; none for
// anything malformed or trailing. A bare date means midnight, and a time without a zone is read as
// UTC. For example, 2024-03-01T10:00:00+02:00 gives 08:00 UTC of that day.
std::optional<std::int64_t> parse_iso_timestamp(std::string_view text)
{
    text = base::trim_whitespace(text);
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    // The optionals are tested first: a day that was read proves ten characters, so the dashes at
    // 4 and 7 can be indexed.
    if (!year || !month || !day || text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    std::int64_t millis = 0;
    std::int64_t offset_seconds = 0;
    std::size_t at = 10;
    if (at < text.size()) {
        if (text[at] != 'T' && text[at] != ' ')
            return std::nullopt;
        const auto h = digits(text, at + 1, 2), m = digits(text, at + 4, 2);
        if (!h || !m || text[at + 3] != ':')
            return std::nullopt;
        hour = *h;
        minute = *m;
        // Steps over the separator, hour, colon and minute; seconds may be left out, so a zone can
        // follow directly.
        at += 6;
        if (at < text.size() && text[at] == ':') {
            const auto s = digits(text, at + 1, 2);
            if (!s)
                return std::nullopt;
            second = *s;
            at += 3;
            if (at < text.size() && text[at] == '.') {
                ++at;
                // The first three digits count and further ones add nothing, as the scale falls
                // 100, 10, 1, 0. So .25 gives 200 + 50 = 250 ms.
                std::int64_t scale = 100;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                    millis += (text[at] - '0') * scale;
                    scale /= 10;
                    ++at;
                }
            }
        }
        if (at < text.size()) {
            if (text[at] == 'Z' && at + 1 == text.size()) {
                // Z must be the last character and a numeric offset must fill exactly the last
                // six, which is how trailing text is refused.
                ++at;
            } else if ((text[at] == '+' || text[at] == '-') && at + 6 == text.size() && text[at + 3] == ':') {
                const auto oh = digits(text, at + 1, 2), om = digits(text, at + 4, 2);
                if (!oh || !om)
                    return std::nullopt;
                offset_seconds = (text[at] == '+' ? 1 : -1) * (*oh * 3600 + *om * 60);
                at = text.size();
            } else {
                return std::nullopt;
            }
        }
    }
    // Second 60 is let through for leap seconds; timegm carries it into the next minute.
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    const std::time_t seconds = ::timegm(&tm);
    // Local time east of UTC is ahead of it, so a positive offset is subtracted: +02:00 takes off
    // 7200 seconds.
    return (static_cast<std::int64_t>(seconds) - offset_seconds) * 1000 + millis;
}

// Returns the reason why documents may not be switched now, or none when they may.
std::optional<std::string> operation_gate(const AppState& state)
{
    // A file dialog's answer acts on the document it was opened for: nothing may switch documents
    // under it. Background saves and print jobs do not run beside the interface yet.
    if (state.pending_file_dialog || state.file_browser)
        return std::string(kBusy);
    return std::nullopt;
}

// The recorded generation ties the mark to one particular document: once the session holds
// another, the mark no longer matches, even if nobody cleared it.
bool is_start_placeholder(const AppState& state)
{
    // An edited start document is the user's work, not a placeholder to drop.
    return state.workspace.start_placeholder && *state.workspace.start_placeholder == state.session.generation &&
           !state.session.modified;
}

bool is_start_document_after_close(const AppState& state)
{
    return state.workspace.start_placeholder_after_close && is_start_placeholder(state);
}

// Hands the window-wide settings to a document about to become active, so that view, author and
// shared services stay the same across tabs. The document's content, path and edit state are left
// alone.
void carry_session_settings(const engine::Session& from, engine::Session& to)
{
    // Compared before the view is copied below; afterwards the two would always be equal and stale
    // layouts would be kept.
    const bool display_differs = !(from.view.marks == to.view.marks && from.view.numeral == to.view.numeral &&
                                   from.view.mode == to.view.mode);
    to.options = from.options;
    to.view = from.view;
    to.reading = from.reading;
    to.locale = from.locale;
    to.author = from.author;
    to.initials = from.initials;
    to.proofing_host = from.proofing_host;
    to.recovery_host = from.recovery_host;
    to.save_observer = from.save_observer;
    to.revision_store = from.revision_store;
    // One learning store for the computer: every document asks it and saves through it.
    if (from.irab)
        to.irab = from.irab;
    if (display_differs)
        engine::reset_layout_caches(to);
}

// Parks the active document and installs the one with this id. Asking for the active tab succeeds
// even while the gate is closed, since nothing moves.
tl::expected<void, std::string> activate_document_tab(AppState& state, std::uint64_t id)
{
    Workspace& ws = state.workspace;
    if (id == ws.active_tab)
        return {};
    if (auto busy = operation_gate(state))
        return tl::make_unexpected(*busy);
    adopt_untabbed_document(state);
    // Decided before the exchange, which clears the placeholder mark and swaps the ids.
    const bool keep = ws.active_tab != 0 && !is_start_placeholder(state);
    const auto found = std::find_if(ws.background_tabs.begin(), ws.background_tabs.end(),
                                    [&](const DocumentTab& t) { return t.id == id; });
    if (found == ws.background_tabs.end())
        return tl::make_unexpected(std::string("no such document tab"));
    // Taken out of the list before the former document is appended: the append may move the
    // elements, and erasing first keeps a document from standing in both places.
    DocumentTab tab = std::move(*found);
    ws.background_tabs.erase(found);
    carry_session_settings(state.session, tab.state.session);
    exchange_document_state(state, tab);
    engine::reset_layout_caches(state.session);
    if (keep)
        ws.background_tabs.push_back(std::move(tab));
    return {};
}

// Runs the command on a blank document that is already installed as the active one, and swaps back
// if it fails. The result is the command's own reply, or the tab id when the file was open
// already.
TabResult open_in_new_tab(AppState& state, std::string_view command, const json::Value& params, std::int64_t now_ms,
                          OpenFailure* failure)
{
    Workspace& ws = state.workspace;
    if (auto busy = operation_gate(state))
        return tl::make_unexpected(*busy);
    if (state.close.review)
        return tl::make_unexpected(std::string(kBusy));
    if (open_tab_count(state) >= kMaxDocumentTabs)
        return tl::make_unexpected(std::string(kTooMany));

    // The file open in a tab already: show that tab.
    const json::Value* path = params.get("path");
    // Only opening by path can match an open tab; when the content comes along as data, the
    // command runs regardless.
    if (command == "file.open" && path && path->is_string() && !params.get("data")) {
        const std::string wanted = path_key(std::string(path->str()));
        for (std::uint64_t id : ws.tab_order) {
            const engine::Session* session = find_open_tab(state, id).session;
            if (session && session->file_path && path_key(*session->file_path) == wanted) {
                // The loop must end here either way, because activation may append to the
                // tab_order being walked.
                if (auto activated = activate_document_tab(state, id); !activated)
                    return tl::make_unexpected(activated.error());
                return json::Value::object({{"tab", id}});
            }
        }
    }

    adopt_untabbed_document(state);
    const bool keep = ws.active_tab != 0 && !is_start_placeholder(state);
    // Saved because the exchange clears both placeholder fields; a failed command has to put them
    // back, or the start document would later be parked as a real one.
    const std::optional<std::uint64_t> placeholder_generation =
        is_start_placeholder(state) ? std::optional<std::uint64_t>(state.session.generation) : std::nullopt;
    const bool placeholder_after_close = ws.start_placeholder_after_close;
    if (ws.next_tab_id == std::numeric_limits<std::uint64_t>::max())
        return tl::make_unexpected(std::string("document tab id exhausted"));
    const std::uint64_t id = ws.next_tab_id++;

    engine::Session fresh = engine::session_new(doc::new_document());
    carry_session_settings(state.session, fresh);
    DocumentTab outgoing{id, DocumentState(std::move(fresh))};
    exchange_document_state(state, outgoing);

    ws.running_in_new_tab = true;
    auto ran = engine::execute(state.session, command, params);
    // Reset before the result is examined, so success and failure both leave the flag down.
    ws.running_in_new_tab = false;
    if (!ran) {
        // Back to the document that was active; the id stays used.
        exchange_document_state(state, outgoing);
        if (placeholder_generation) {
            ws.start_placeholder = placeholder_generation;
            ws.start_placeholder_after_close = placeholder_after_close;
        }
        if (failure) {
            const auto kind = engine::cause_of<docx::DocxErrorKind>(ran.error());
            failure->needs_password = kind == docx::DocxErrorKind::PasswordRequired;
            failure->wrong_password = kind == docx::DocxErrorKind::WrongPassword;
        }
        return tl::make_unexpected(ran.error().message());
    }
    // An untouched start document is not parked and goes away with the local variable.
    if (keep)
        ws.background_tabs.push_back(std::move(outgoing));
    // The number is the tab id, not a count of new documents: if the open that took id 3 failed,
    // the next new document is Document4.
    if (command == "file.new" && !state.session.file_path && !state.session.unsaved_name) {
        // Named in the interface language, as the name a first save offers.
        const std::string number = std::to_string(id);
        const std::array<FillArgument, 1> n = {{{"n", number}}};
        state.display_name = tr_fill(tr("Document{n}"), n);
    }
    ws.tab_order.push_back(id);
    TabTimes times = times_from_properties(state.session);
    if (command == "file.new" && !times.created)
        times.created = now_ms;
    ws.tab_times[id] = times;
    return std::move(*ran);
}

// Adds a document without showing it; the active one stays. The caller's session is taken as it
// is, with no settings carried over.
tl::expected<std::uint64_t, std::string> add_background_tab(AppState& state, engine::Session session)
{
    Workspace& ws = state.workspace;
    if (auto busy = operation_gate(state))
        return tl::make_unexpected(*busy);
    if (open_tab_count(state) >= kMaxDocumentTabs)
        return tl::make_unexpected(std::string(kTooMany));
    if (ws.next_tab_id == std::numeric_limits<std::uint64_t>::max())
        return tl::make_unexpected(std::string("document tab id exhausted"));
    const std::uint64_t id = ws.next_tab_id++;
    // Read before the session is moved into its tab below.
    ws.tab_times[id] = times_from_properties(session);
    ws.tab_order.push_back(id);
    ws.background_tabs.push_back(DocumentTab{id, DocumentState(std::move(session))});
    return id;
}

// The target is the index the tab has afterwards: moving 1 to index 2 in 1, 2, 3 gives 2, 3, 1.
TabResult move_document_tab(AppState& state, std::uint64_t id, std::uint64_t to)
{
    Workspace& ws = state.workspace;
    if (auto busy = operation_gate(state))
        return tl::make_unexpected(*busy);
    if (state.close.review)
        return tl::make_unexpected(std::string(kBusy));
    const auto found = std::find(ws.tab_order.begin(), ws.tab_order.end(), id);
    if (found == ws.tab_order.end())
        return tl::make_unexpected(std::string("no such document tab"));
    if (to >= ws.tab_order.size())
        return tl::make_unexpected(std::string("tab index is outside the document list"));
    ws.tab_order.erase(found);
    // Checked against the length before the removal, the index is at most the end of the shortened
    // list, which is a valid place to insert.
    ws.tab_order.insert(ws.tab_order.begin() + static_cast<std::ptrdiff_t>(to), id);
    json::Value order = json::Value::array();
    for (std::uint64_t each : ws.tab_order)
        order.push(each);
    return json::Value::object({{"order", std::move(order)}});
}

// Called before other tab work, as it sets the first ids. A start placeholder gets no tab and
// leaves id 1 to the next document; otherwise the document already loaded takes id 1.
void init_document_tabs(AppState& state, std::int64_t now_ms)
{
    Workspace& ws = state.workspace;
    ws.tabs_ready = true;
    if (is_start_placeholder(state)) {
        ws.next_tab_id = 1;
        return;
    }
    ws.next_tab_id = 2;
    ws.active_tab = 1;
    ws.tab_order = {1};
    TabTimes times = times_from_properties(state.session);
    if (!times.created)
        times.created = now_ms;
    ws.tab_times[1] = times;
}

// Another generation means the tab holds another document, so its properties are read again. A
// changed revision alone is an edit: it stamps the current time and keeps the creation time.
void refresh_tab_times(AppState& state, std::int64_t now_ms)
{
    Workspace& ws = state.workspace;
    auto refresh = [&](std::uint64_t id, const engine::Session& session) {
        auto found = ws.tab_times.find(id);
        if (found == ws.tab_times.end()) {
            ws.tab_times[id] = times_from_properties(session);
        } else if (found->second.generation != session.generation) {
            found->second = times_from_properties(session);
        } else if (found->second.revision != session.revision) {
            found->second.revision = session.revision;
            found->second.modified = now_ms;
        }
    };
    if (ws.active_tab != 0)
        refresh(ws.active_tab, state.session);
    for (const DocumentTab& tab : ws.background_tabs)
        refresh(tab.id, tab.state.session);
}

// The file name wins, then the name given to the tab, then the session's own unsaved name.
std::string untitled_document_name(const engine::Session& session, const std::optional<std::string>& display_name)
{
    if (session.file_path) {
        const std::string& path = *session.file_path;
        const std::size_t slash = path.find_last_of('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::size_t dot = name.find_last_of('.');
        // Only the last extension goes, so report.final.docx becomes report.final; a leading dot,
        // as in .notes, is part of the name.
        if (name != ".." && dot != std::string::npos && dot != 0)
            name.resize(dot);
        return base::utf8::decode_lossy(name);
    }
    if (display_name)
        return *display_name;
    if (session.unsaved_name)
        return *session.unsaved_name;
    return "Document1";
}

// Lists the tabs in display order; unknown times and paths become null, and active is 0 while the
// start document has no tab.
json::Value document_tabs_reply(const AppState& state)
{
    const Workspace& ws = state.workspace;
    json::Value documents = json::Value::array();
    for (std::uint64_t id : ws.tab_order) {
        const auto [session, name] = find_open_tab(state, id);
        if (!session)
            continue;
        const auto times = ws.tab_times.find(id);
        auto time_value = [&](std::optional<std::int64_t> TabTimes::*member) {
            return times != ws.tab_times.end() && times->second.*member ? json::Value(*(times->second.*member))
                                                                         : json::Value();
        };
        documents.push(json::Value::object({
            {"createdAt", time_value(&TabTimes::created)},
            {"dirty", session->modified},
            {"id", id},
            {"lastEditAt", time_value(&TabTimes::modified)},
            {"name", untitled_document_name(*session, *name)},
            {"path", session->file_path ? json::Value(base::utf8::decode_lossy(*session->file_path)) : json::Value()},
        }));
    }
    return json::Value::object({{"active", ws.active_tab}, {"closing", state.close.review.has_value()}, {"documents", std::move(documents)}});
}

}
