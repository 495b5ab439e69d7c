/*
 * Creates sessions, swaps their document and tracks whether it differs from the last saved state.
 * Edits go through mark_document_changed, which raises the revision and arms the saved baseline;
 * is_modified then compares the document with that baseline only when asked, and remembers the
 * answer for the revision. Save stamps are stripped from both sides of that comparison, and stored
 * passwords are overwritten before they are dropped. The remaining functions derive the author's
 * initials and the locale from session settings.
 */
#include "engine/session.h"

#include "base/utf8.h"
#include "doc/citation.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/cmd/review/spelling_checker.h"
#include "engine/command_table.h"

#include <algorithm>
#include <cstring>

namespace calvera::engine {

namespace {

// Falls back to APA when the document sets no style. The name returned is that of the style found
// by the lookup, not the raw setting.
std::string document_citation_style(const doc::Document& document)
{
    const auto& setting = document.settings->bibStyle;
    return std::string(doc::citation_style_or_default(setting ? setting.view() : std::string_view("APA")).name);
}

// Writes through a volatile pointer so that the compiler cannot drop the stores as dead.
void zero_bytes(std::string& text)
{
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[i] = 0;
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Splits on white space: ASCII white space and the Unicode spaces a name can hold.
bool is_space_at(std::string_view text, std::size_t offset, std::size_t& length)
{
    // The caller gets the character's length in bytes whether or not it is a space, and steps
    // through the text by it.
    const auto decoded = base::utf8::decode(text, offset);
    length = decoded.length;
    const char32_t c = decoded.scalar;
    if (c < 0x80)
        return is_ascii_space(static_cast<char>(c));
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// The characters have to be overwritten first, because after reset() the text can no longer be
// reached.
void wipe_optional(std::optional<SecretText>& text)
{
    if (text)
        text->wipe();
    text.reset();
}

}

// A moved-from string may hold anything, so the source is emptied explicitly.
SecretText::SecretText(SecretText&& other) noexcept : m_text(std::move(other.m_text)) { other.m_text.clear(); }

SecretText& SecretText::operator=(const SecretText& other)
{
    // Without this check, assigning a secret to itself would wipe the text about to be copied. The
    // old characters are wiped first because the assignment may release their buffer.
    if (this != &other) {
        wipe();
        m_text = other.m_text;
    }
    return *this;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept
{
    if (this != &other) {
        wipe();
        m_text = std::move(other.m_text);
        other.m_text.clear();
    }
    return *this;
}

void SecretText::wipe()
{
    // Must come before clear(), which sets the size to 0 and would leave zero_bytes nothing to
    // overwrite.
    zero_bytes(m_text);
    m_text.clear();
}

// Works on its own copy, so the caller's document keeps its stamps. Both the baseline and the
// document compared with it pass through here; otherwise a difference in stamps alone would count
// as a change.
doc::Document without_save_stamps(doc::Document document)
{
    const auto& core = *document.core;
    // make_mut() is called only if there is a stamp to clear.
    if (!core.created.empty() || !core.modified.empty() || !core.lastModifiedBy.empty() || core.revision != 0) {
        auto& mut = document.core.make_mut();
        mut.created.clear();
        mut.modified.clear();
        mut.lastModifiedBy.clear();
        mut.revision = 0;
    }
    return document;
}

Session::Session() = default;
Session::~Session() = default;

// A copy and a move leave the same members as a member-wise assignment would, without compiling
// every member's assignment once more beside its copy (session_copy.cpp) and its move
// (session_move.cpp).
Session& Session::operator=(const Session& other)
{
    // The full copy is made before anything is moved in, so an exception while copying leaves this
    // session as it was.
    if (this != &other)
        *this = Session(other);
    return *this;
}

Session session_with_commands(doc::Document document, std::shared_ptr<const CommandTable> commands)
{
    install_spelling_checker();
    Session session;
    session.commands = std::move(commands);
    // The baseline and the start position read the document, so both must come before it is moved
    // into the session. The citation style is read from its new place afterwards.
    session.saved_baseline = SavedBaseline{without_save_stamps(document), std::nullopt, 0, false, false};
    session.selection = selection_caret(doc::story_start_pos(document, doc::StoryRef::body()));
    session.document = std::move(document);
    session.options = default_options();
    session.citation_style = document_citation_style(session.document);
    return session;
}

// Gives the session a newly built command table; session_with_commands takes one that already
// exists and may be shared.
Session session_new(doc::Document document)
{
    return session_with_commands(std::move(document), std::make_shared<const CommandTable>(command_table_new()));
}

// Checks that the modified flag and the baseline moved together. The first change after a save
// finds both false and arms the baseline; later ones find both true. A mismatch means the flag was
// changed some other way, so the baseline is dropped and is_modified falls back to the flag.
void baseline_step(Session& session)
{
    if (!session.saved_baseline)
        return;
    if (session.modified == session.saved_baseline->armed) {
        session.saved_baseline->armed = true;
    } else {
        wipe_optional(session.saved_baseline->password);
        session.saved_baseline.reset();
    }
}

void mark_document_changed(Session& session)
{
    // Has to see the flag's old value. Setting modified first would make the first change after a
    // save look like a mismatch and lose the baseline.
    baseline_step(session);
    ++session.revision;
    session.modified = true;
}

// Resets what belonged to the old document: caches, password, selection, typing state, edit
// locations and undo history. Options, author and commands are left as they are.
void replace_document(Session& session, doc::Document document)
{
    ++session.generation;
    session.direction_fixed = false;
    session.document = std::move(document);
    // Normalised before the start position and the baseline are taken, so both describe the
    // document in its final form.
    doc::normalize_document(session.document);
    session.citation_style = document_citation_style(session.document);
    // The old document's blocks are released now, not at the next command.
    session.normal_body.reset();
    session.layout_cache.reset();
    // Cleared before mark_saved runs below, so the new baseline records no password.
    wipe_optional(session.password);
    session.unsaved_name.reset();
    session.selection = selection_caret(doc::story_start_pos(session.document, doc::StoryRef::body()));
    session.typing_props.reset();
    session.selected_objects.clear();
    session.cell_selection.reset();
    session.display_selection.reset();
    session.extend_mode = false;
    session.column_mode = false;
    session.equation_edit.reset();
    session.edit_history.clear();
    session.go_back_count = 0;
    clear_undo_history(session);
    baseline_step(session);
    ++session.revision;
    session.modified = false;
    mark_saved(session);
}

// The session is not const because the comparison result is cached in the baseline. Changing a
// word and changing it back gives false here, although the modified flag stays true.
bool is_modified(Session& session)
{
    if (!session.modified)
        return false;
    auto& baseline = session.saved_baseline;
    if (!baseline || !baseline->armed)
        return true;
    // Adding or removing a password counts as a change even with identical content. It also
    // ensures that both passwords exist when they are compared below.
    if (baseline->password.has_value() != session.password.has_value())
        return true;
    if (baseline->password && !(*baseline->password == *session.password))
        return true;
    // Comparing whole documents is costly, so it is done once per revision and each later call
    // returns the stored answer.
    if (baseline->checked_revision == session.revision)
        return baseline->differs;
    baseline->differs = !(without_save_stamps(session.document) == baseline->document);
    baseline->checked_revision = session.revision;
    return baseline->differs;
}

// Records the current document and password as saved, with the baseline unarmed. It does not touch
// the modified flag: the caller must clear it, or the next baseline_step finds true against false
// and discards the baseline.
void mark_saved(Session& session)
{
    if (session.saved_baseline)
        wipe_optional(session.saved_baseline->password);
    session.saved_baseline = SavedBaseline{without_save_stamps(session.document), session.password, 0, false, false};
}

std::string author_initials(const Session& session)
{
    // Calls each with the first character of every word, as a whole UTF-8 sequence, so an accented
    // initial is not cut.
    auto words = [](std::string_view text, auto&& each) {
        std::size_t i = 0;
        bool in_word = false;
        while (i < text.size()) {
            std::size_t length = 1;
            if (is_space_at(text, i, length)) {
                in_word = false;
            } else if (!in_word) {
                in_word = true;
                each(text.substr(i, length));
            }
            i += length;
        }
    };
    bool has_initials = false;
    // Initials made up only of white space count as not set.
    words(session.initials, [&](std::string_view) { has_initials = true; });
    if (has_initials) {
        // Trimmed of white space at both ends.
        std::string_view text = session.initials;
        std::size_t first = std::string_view::npos;
        std::size_t last = 0;
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t length = 1;
            if (!is_space_at(text, i, length)) {
                if (first == std::string_view::npos)
                    first = i;
                last = i + length;
            }
            i += length;
        }
        // At least one character here is not a space, so first has been set. Inner spaces stay: "
        // J K " gives "J K".
        return std::string(text.substr(first, last - first));
    }
    // Built from the author's name with its case kept: "Jo van Dam" gives "JvD", and an empty name
    // gives an empty string.
    std::string out;
    words(session.author, [&](std::string_view first_char) { out += first_char; });
    return out;
}

Locale session_locale(const Session& session)
{
    const auto& tag = session.options.region;
    if (!tag)
        return session.locale;
    // The stored tag is "language" or "language-REGION", as the Options command wrote it.
    const std::string_view text = *tag;
    // Splits at the first dash: "de-AT" gives "de" and "AT". Without a dash, substr(0, npos) takes
    // the whole tag as the language and the region stays empty.
    const auto dash = text.find('-');
    Locale locale;
    locale.language = std::string(text.substr(0, dash));
    locale.region = dash == std::string_view::npos ? std::string() : std::string(text.substr(dash + 1));
    return locale;
}

}
