#pragma once

// The workspace's open documents, one tab each. The active document's session and canvas live in
// the application state itself, where every command reaches them; the others are parked in tab
// records, and switching exchanges the two without copying a document.

#include "engine/session.h"
#include "json/value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;
struct CanvasState;

inline constexpr std::size_t kMaxDocumentTabs = 64;

// Everything that belongs to one open document rather than to the program.
// Its special members are out of line: moving a session and a canvas is much code, compiled once.
struct DocumentState {
    explicit DocumentState(engine::Session&& s);
    DocumentState(DocumentState&& other);
    DocumentState& operator=(DocumentState&& other);
    ~DocumentState();
    engine::Session session;
    std::unique_ptr<CanvasState> canvas;  // made with the document state, never empty
    std::string ribbon_tab = "Home";
    std::optional<std::string> display_name;  // given by "file.new" to an untitled document
};

struct DocumentTab {
    std::uint64_t id = 0;
    DocumentState state;
};

struct TabTimes {
    std::optional<std::int64_t> created;   // ms since the Unix epoch
    std::optional<std::int64_t> modified;
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
};

struct Workspace {
    std::uint64_t active_tab = 0;  // 0: the active document has no tab
    std::uint64_t next_tab_id = 1;
    std::vector<std::uint64_t> tab_order;
    std::vector<DocumentTab> background_tabs;
    std::optional<std::uint64_t> start_placeholder;  // generation of the blank start-up document
    // The placeholder stands in for the documents the user closed rather than for the start-up's
    // blank document; it goes with the placeholder.
    bool start_placeholder_after_close = false;
    bool tabs_ready = false;
    bool running_in_new_tab = false;
    std::map<std::uint64_t, TabTimes> tab_times;
};

using TabResult = tl::expected<json::Value, std::string>;

// The session and given name of an open tab, the active one included; none for an unknown id.
struct OpenTab {
    const engine::Session* session = nullptr;
    const std::optional<std::string>* display_name = nullptr;
};
[[nodiscard]] OpenTab find_open_tab(const AppState& state, std::uint64_t id);
// Swaps the active document with a parked one (ids included), and forgets what belonged to the
// screen.
void exchange_document_state(AppState& state, DocumentTab& tab);
// Makes `fresh` the active document with a new canvas, the old one dropped.
void replace_active_document(AppState& state, engine::Session&& fresh);
// The start document once the user has written in it is work to keep: it gets a tab of its own
// before another document takes the window or the documents are closed.
void adopt_untabbed_document(AppState& state);

// None when no other document operation runs, else the text to show.
[[nodiscard]] std::optional<std::string> operation_gate(const AppState& state);
[[nodiscard]] tl::expected<void, std::string> activate_document_tab(AppState& state, std::uint64_t id);
// What kind of refusal a failed open was, for those who ask again rather than only say it.
struct OpenFailure {
    bool needs_password = false;  // the document is protected with a password and none was given
    bool wrong_password = false;  // the password given does not open it
};

// Runs "file.new", "file.open" or another document-installing command in a new tab; an open tab
// that holds the file already is activated instead ({"tab": id}).
[[nodiscard]] TabResult open_in_new_tab(AppState& state, std::string_view command, const json::Value& params,
                                        std::int64_t now_ms, OpenFailure* failure = nullptr);
[[nodiscard]] tl::expected<std::uint64_t, std::string> add_background_tab(AppState& state, engine::Session session);
[[nodiscard]] TabResult move_document_tab(AppState& state, std::uint64_t id, std::uint64_t to);
void init_document_tabs(AppState& state, std::int64_t now_ms);
void refresh_tab_times(AppState& state, std::int64_t now_ms);
// The name a tab shows: the file's stem, the name "file.new" gave it, the session's file name, or
// "Document1".
[[nodiscard]] std::string untitled_document_name(const engine::Session& session,
                                                 const std::optional<std::string>& display_name);
// The program's settings, which follow the user from document to document.
void carry_session_settings(const engine::Session& from, engine::Session& to);
// Whether the active document is the untouched blank document of the start.
[[nodiscard]] bool is_start_placeholder(const AppState& state);
// Whether it is that document standing in after the last document was closed.
[[nodiscard]] bool is_start_document_after_close(const AppState& state);
// "ui.documents": the active tab and one entry per open tab in tab order.
[[nodiscard]] json::Value document_tabs_reply(const AppState& state);

// ISO 8601 date and time ("2024-03-01T10:20:30Z", fractions and offsets allowed) in ms since the
// Unix epoch; none when it does not read.
[[nodiscard]] std::optional<std::int64_t> parse_iso_timestamp(std::string_view text);

}
