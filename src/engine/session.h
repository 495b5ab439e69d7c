#pragma once

// The editing session over one open document: the document with its file binding and password,
// the selection, the undo history, what commands carry from one call to the next, and the options.
// A session is owned by one thread and takes no locks; every change goes through `execute`.

#include "doc/document.h"
#include "doc/edit/fragment_blocks.h"
#include "doc/props/props.h"
#include "engine/caret_geometry.h"
#include "engine/clipboard_state.h"
#include "engine/cmd/mailings/mail_merge_state.h"
#include "engine/find.h"
#include "engine/keyboard_customization.h"
#include "engine/locale.h"
#include "engine/options.h"
#include "engine/outline_state.h"
#include "engine/ribbon_model.h"
#include "engine/selection.h"
#include "engine/view_state.h"
#include "engine/undo.h"
#include "json/value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct CommandTable;
struct IrabRegistry;
class ProofingHost;
class ReadAloudController;
struct RecoveryClient;
struct RecoveryHost;
class SaveObserver;
class SavedRevisionStore;
class ViewLayoutCache;

// The session's view layout caches (session_layout). A copy of a session starts with empty caches:
// the copy's document goes its own way under the same revision numbers.
class SessionLayoutCache {
public:
    SessionLayoutCache();
    SessionLayoutCache(const SessionLayoutCache& other);
    SessionLayoutCache(SessionLayoutCache&& other) noexcept;
    SessionLayoutCache& operator=(const SessionLayoutCache& other);
    SessionLayoutCache& operator=(SessionLayoutCache&& other) noexcept;
    ~SessionLayoutCache();

    // Made on first use.
    ViewLayoutCache& get();
    void reset();

private:
    std::unique_ptr<ViewLayoutCache> m_cache;
};

// A text whose bytes are overwritten with zeros before it is released or replaced.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string text) : m_text(std::move(text)) {}
    SecretText(const SecretText& other) = default;
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(const SecretText& other);
    SecretText& operator=(SecretText&& other) noexcept;
    ~SecretText() { wipe(); }

    const std::string& text() const { return m_text; }
    void wipe();

    friend bool operator==(const SecretText& a, const SecretText& b) { return a.m_text == b.m_text; }

private:
    std::string m_text;
};

struct SavedBaseline {
    // Taken at the last save or open, with the four save-time properties emptied.
    doc::Document document;
    std::optional<SecretText> password;
    std::uint64_t checked_revision = 0;
    bool armed = false;
    bool differs = false;
};

struct MacroStep {
    std::string id;
    json::Value params;  // without a top-level "password"
};

struct MacroRecording {
    std::string name;
    std::vector<MacroStep> steps;
};

struct RepeatCommand {
    std::string id;
    json::Value params;  // without a top-level "password"
};

// A tracked cut waiting for its paste: the deletion revision it made, the text cut and who cut it.
struct PendingMove {
    std::uint32_t revision = 0;
    std::string text;
    std::string author;
};

// A state of the document kept by "file.versions" in a session without saved revisions on disk.
struct MemoryVersion {
    std::string label;
    std::string date;  // UTC, "2026-12-16T21:05:09Z"
    doc::Document document;
};
inline constexpr std::size_t kMaxMemoryVersions = 50;

inline constexpr std::string_view kDefaultAuthor = "Norvel User";
inline constexpr std::size_t kEditHistoryLength = 4;

struct Session {
    std::shared_ptr<const CommandTable> commands;
    doc::Document document;
    std::optional<std::string> file_path;
    // What the reader left out of the file at `file_path` when it was opened: a save over that
    // file says it again, so that the cut copy never replaces the whole original unannounced.
    std::vector<std::string> source_warnings;
    std::optional<std::string> unsaved_name;
    std::optional<SecretText> password;
    std::uint64_t generation = 1;
    std::uint64_t revision = 1;
    bool modified = false;
    std::optional<SavedBaseline> saved_baseline;
    bool direction_fixed = false;
    std::string author{kDefaultAuthor};
    std::string initials;
    // The user's locale, which the program sets; the options' region, when chosen, stands over it
    // (session_locale).
    Locale locale;
    std::vector<json::Value> interface_requests;
    std::string last_error;
    Options options;
    ViewState view;
    OutlineState outline;
    ReadingSettings reading;
    // The proofing services of the program; none until the Options command first needs them, which
    // then takes the in-memory host.
    std::shared_ptr<ProofingHost> proofing_host;
    // Local recovery: the desktop program's folder, shared by its sessions, and this session's own
    // client with its worker; both none in the command-line program.
    std::shared_ptr<const RecoveryHost> recovery_host;
    std::shared_ptr<RecoveryClient> recovery;
    // Backup copies and saved revisions around saves to a file; none in the command-line program.
    std::shared_ptr<SaveObserver> save_observer;
    // Read Aloud's reader, made by its first command; copies of the session share it, and the last
    // one to go stops the speech.
    std::shared_ptr<ReadAloudController> read_aloud;
    // The desktop's saved revisions on disk (also its save observer); none in the command-line
    // program, whose sessions keep `versions` in memory instead.
    std::shared_ptr<SavedRevisionStore> revision_store;
    // The learnt i'rab picks and the analysis the i'rab panel registered; made by its first use.
    // Copies of the session share it, as they share the learning file it mirrors.
    std::shared_ptr<IrabRegistry> irab;
    std::vector<MemoryVersion> versions;  // oldest first, at most kMaxMemoryVersions
    // The AutoSave switch of a session without the desktop's store, which keeps the user's own.
    bool autosave = true;

    Selection selection;
    std::optional<CellSelection> cell_selection;
    std::optional<DisplaySelection> display_selection;
    std::vector<doc::Pos> selected_objects;
    // For each media item a picture edit stored, the item its chain of edits began with, so that
    // colour changes start again from the original and Reset Picture finds it. Never saved, and
    // not part of undo: an entry names bytes that stay valid whatever is undone.
    std::map<std::string, std::string> picture_bases;
    bool smart_art_text_pane = false;  // the SmartArt Text Pane is shown
    bool extend_mode = false;
    // Column selection mode: caret commands grow the column block instead of moving the caret.
    bool column_mode = false;
    std::optional<EquationEdit> equation_edit;
    bool latex_input = false;  // equations are typed as LaTeX rather than linear text
    bool normal_text = false;  // text typed into an equation is ordinary text, not math
    std::optional<doc::CharProps> typing_props;
    CaretState caret;
    // The headers and footers made here only to be edited: those still empty when editing ends
    // are removed again, and never saved. Never shortened; ids of parts that are gone are skipped.
    std::vector<std::uint32_t> created_header_footers;
    // Quick Parts: content kept under a name for this session, never written into the document.
    std::map<std::string, doc::Fragment, std::less<>> quick_parts;

    UndoStack undo_stack;
    UndoStack redo_stack;
    std::uint64_t dropped_steps = 0;
    bool typing_open = false;
    bool join_next = false;
    std::optional<RepeatCommand> last_repeat;
    std::optional<MacroRecording> macro;
    // Macros by name, in byte order of the name; kept for the session only.
    std::map<std::string, std::vector<MacroStep>, std::less<>> macros;
    // How the user arranged the ribbon, the toolbar and the keys; the interface loads them from its
    // settings and reads them back after the customising commands. Not part of undo.
    RibbonCustomization ribbon;
    KeyboardCustomization keyboard;
    std::optional<PendingMove> pending_move;
    std::vector<doc::Pos> edit_history;  // at most kEditHistoryLength, newest last
    std::uint64_t go_back_count = 0;

    SessionLayoutCache layout_cache;

    // The body as the executor last left it, normalised. While the document still holds the same
    // blocks, the repair after the next command looks only at the blocks that command changed.
    std::optional<BodyImage> normal_body;
    // The name of the citation style citations and bibliographies use; taken from the document's
    // bibliography style whenever a document is installed.
    std::string citation_style = "APA";
    // The one-line status text a command leaves for the interface.
    std::string status_message;
    // The Developer tab's design mode; only kept and reported.
    bool design_mode = false;
    FindState find;
    ClipboardState clipboard;
    FormatPainter painter;
    MailMerge mail_merge;

    // Nearly every command and test file makes, copies, moves or destroys sessions; these are
    // compiled once, in session.cpp, rather than member by member in each of them. The move
    // constructor is not noexcept, as the undo stacks' are not.
    Session();
    Session(const Session& other);
    Session(Session&& other);
    Session& operator=(const Session& other);
    Session& operator=(Session&& other) noexcept;
    ~Session();
};

// Builds the session around the document, with the built-in command table.
[[nodiscard]] Session session_new(doc::Document document);
// As session_new with the given table, for hosts that assembled their own.
[[nodiscard]] Session session_with_commands(doc::Document document, std::shared_ptr<const CommandTable> commands);

// Installs a document (open, new, recovery): a new generation, fresh selection, no history.
void replace_document(Session& session, doc::Document document);
// The bookkeeping of a change made outside the executor.
void mark_document_changed(Session& session);
// The baseline step alone, which the executor, undo, redo and checkpoint restore run before they
// count a change.
void baseline_step(Session& session);
// False when the document equals the last saved or opened state, even after edits that were undone.
[[nodiscard]] bool is_modified(Session& session);
// Takes a new baseline from the current document; callers set `modified` themselves.
void mark_saved(Session& session);
[[nodiscard]] std::string author_initials(const Session& session);
// The locale new documents, opened text files and the default units follow: the region chosen in
// the options when there is one (its preferences open), else the session's own.
[[nodiscard]] Locale session_locale(const Session& session);

// The document with the created and modified dates, the last-modified-by text and the revision
// number emptied: what the modified test compares.
[[nodiscard]] doc::Document without_save_stamps(doc::Document document);

}
