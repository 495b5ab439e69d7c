/*
 * Decides which grammar rules may run and renders small texts for the checker's results. A load
 * goes from the folder path through the file checks to the bytes, then to the digest comparison,
 * and last to a lookup of each listed id in the embedded rule table. A failure before the bytes
 * are complete gives Missing, and a failure after that gives Rejected. Each status is built by
 * new_allowlist_status, so it carries the embedded table's row count whatever the outcome. The
 * remaining functions turn notes, candidates and the engine's name and version into strings.
 */
#include "engines/engine-orq/grammar/allowlist.h"

#include "engines/engine-orq/grammar/rule_table.h"

#include "base/sha256.h"
#include "base/utf8.h"

#include <unicode/uchar.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace calvera::orq::grammar {

namespace {

// Owns the descriptor of the file being read, so every early return closes it.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(int fd) : m_fd(fd) {}
    ~ReadOnlyFile()
    {
        // A failed open leaves a negative number here, and there is nothing to close then.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Two copies would close the same number twice, and the second close could hit another file
    // that had been given that number meanwhile.
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    [[nodiscard]] int fd() const { return m_fd; }

private:
    int m_fd;
};

// Parses the table anew on each call; a table that does not parse counts as 0 rows.
std::size_t embedded_rule_count()
{
    auto rows = parse_rule_table(embedded_rule_table());
    return rows ? rows->size() : 0;
}

AllowlistStatus missing() { return new_allowlist_status(AllowlistState::Missing, {}); }

// A character shown as an escape: one that joins the letter before it (a vowel mark would
// otherwise sit on the quote) or one that has no visible form.
bool shown_as_escape(char32_t c)
{
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND))
        return true;
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    // Other spaces, such as U+00A0, would look like a plain one, so only U+0020 is shown as
    // itself.
    case U_SPACE_SEPARATOR:
        return c != U' ';
    default:
        return false;
    }
}

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        const auto d = base::utf8::decode(text, i);
        const char32_t c = d.scalar;
        // A decoded length of 0 still moves on by one byte, otherwise the loop would never end.
        const std::size_t len = d.length == 0 ? 1 : d.length;
        switch (c) {
        case U'"': out += "\\\""; break;
        case U'\\': out += "\\\\"; break;
        case U'\t': out += "\\t"; break;
        case U'\r': out += "\\r"; break;
        case U'\n': out += "\\n"; break;
        case U'\0': out += "\\0"; break;
        default:
            if (shown_as_escape(c)) {
                // The longest result is three characters, eight hexadecimal digits, a brace and
                // the final zero, 13 bytes in all.
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
                out += buffer;
            } else {
                out.append(text.substr(i, len));
            }
        }
        i += len;
    }
    out += '"';
    return out;
}

}

std::string_view allowlist_state_name(AllowlistState state)
{
    switch (state) {
    case AllowlistState::Verified: return "verified";
    case AllowlistState::Missing: return "missing";
    case AllowlistState::Rejected: return "rejected";
    }
    // Reached only by a value outside the enumeration.
    return "missing";
}

AllowlistStatus new_allowlist_status(AllowlistState state, std::string digest)
{
    AllowlistStatus status;
    status.state = state;
    status.digest = std::move(digest);
    status.rule_count = embedded_rule_count();
    return status;
}

AllowlistStatus load_grammar_allowlist(std::string_view resource_dir)
{
    // A relative folder would depend on the working folder the program happened to start in.
    if (resource_dir.empty() || resource_dir.front() != '/')
        return missing();
    std::string path(resource_dir);
    if (!path.ends_with('/'))
        path += '/';
    path += kAllowlistRelativePath;
    // c_str() would end at an embedded zero byte, so the system calls would see a shorter path
    // than the one built here.
    if (path.find('\0') != std::string::npos)
        return missing();
    struct stat entry {};
    // A link could point the program at a file it was not installed with.
    if (::lstat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode))
        return missing();
    // The entry can change between lstat and open. O_NOFOLLOW refuses a link put in its place, and
    // the fstat below checks the type of the file that was really opened.
    const ReadOnlyFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.fd() < 0)
        return missing();
    struct stat opened {};
    if (::fstat(file.fd(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return missing();
    // One byte more than the limit, so that a larger file shows as too large.
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[8192];
    while (bytes.size() <= kAllowlistMaxBytes) {
        // After 65536 bytes this asks for just one more. If it arrives, the size is 65537, the
        // loop ends and parse_grammar_allowlist rejects the content.
        const std::size_t want = std::min(sizeof buffer, kAllowlistMaxBytes + 1 - bytes.size());
        const ssize_t got = ::read(file.fd(), buffer, want);
        if (got < 0) {
            // A signal interrupted the read before any data came, so the same read is tried again.
            if (errno == EINTR)
                continue;
            return missing();
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return parse_grammar_allowlist(bytes);
}

AllowlistStatus parse_grammar_allowlist(std::span<const std::uint8_t> bytes)
{
    // Too large a file is rejected before hashing, so this status has an empty digest, unlike the
    // later rejections.
    if (bytes.size() > kAllowlistMaxBytes)
        return new_allowlist_status(AllowlistState::Rejected, {});
    std::string digest = base::sha256_hex(bytes);
    // Holds its own copy of the digest, because the original is moved into the Verified status at
    // the end.
    const AllowlistStatus rejected = new_allowlist_status(AllowlistState::Rejected, digest);
    if (digest.size() != 64 || digest != kAllowlistPinnedDigest)
        return rejected;
    const auto file = parse_allowlist_file(bytes);
    if (!file)
        return rejected;
    auto rows = parse_rule_table(embedded_rule_table());
    // If the embedded table does not parse, it counts as empty, and any listed id is then unknown
    // and rejects the file.
    const std::vector<RuleRow> table = rows ? std::move(*rows) : std::vector<RuleRow>{};
    std::set<std::string> allowed;
    for (const auto& entry : file->rules) {
        const bool known = std::any_of(table.begin(), table.end(), [&](const RuleRow& row) { return row.id == entry.id; });
        // One unknown or repeated id rejects the whole list: for a, b, a the third insert reports
        // false. No partly filled set gets out.
        if (!known || !allowed.insert(entry.id).second)
            return rejected;
    }
    AllowlistStatus status = new_allowlist_status(AllowlistState::Verified, std::move(digest));
    status.allowed = std::move(allowed);
    return status;
}

std::string grammar_engine_build_id(std::string_view engine_name, std::string_view engine_version)
{
    std::string out(engine_name);
    out += ' ';
    out += engine_version;
    out += ' ';
    out += kGrammarTesterTag;
    return out;
}

std::vector<std::string> category_texts(std::span<const roles::Basis> notes)
{
    using K = roles::Basis::Kind;
    std::vector<std::string> out;
    out.reserve(notes.size());
    for (const auto& note : notes) {
        switch (note.kind) {
        case K::ClosedList: out.push_back("ClosedList(" + quoted(note.list) + ")"); break;
        case K::LetterEnding: out.emplace_back("LetterEnding"); break;
        case K::AttachedPronoun: out.emplace_back("AttachedPronoun"); break;
        case K::GenderAgreement: out.emplace_back("GenderAgreement"); break;
        case K::Position: out.emplace_back("Position"); break;
        case K::Valence: out.emplace_back("Valence"); break;
        case K::OrderAndMarks: out.emplace_back("OrderAndMarks"); break;
        }
    }
    return out;
}

std::vector<std::string> candidate_lemmas(std::span<const roles::LatticeReading> candidates)
{
    std::vector<std::string> out;
    out.reserve(candidates.size());
    // Keeps order and duplicates; check_arabic_grammar sorts and thins the list itself.
    for (const auto& c : candidates)
        out.push_back(c.lemma);
    return out;
}

}
