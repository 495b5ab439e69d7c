#pragma once

// Tracked changes: who made each insertion or deletion and when. Word keeps the authors in a
// string table of the table stream and names the author (by index) and the date and time in the
// character modifiers of the marked text; the document model keeps one revision per distinct
// kind, author and date.

#include "docbin/bytes_le.h"
#include "docbin/fib.h"
#include "doc/props/props.h"
#include "doc/review.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace calvera::docbin {

inline constexpr std::size_t kMaxRevisionAuthors = 10'000;
// Beyond this many distinct revisions, further marks share their kind's revision without author or date.
inline constexpr std::size_t kMaxRevisions = 100'000;

// The author names of the string table at (fc, lcb); empty when it cannot be read whole.
[[nodiscard]] std::vector<std::string> read_revision_authors(ByteSpan table_stream, FcLcb at);
// A packed date and time (minutes, hours, day, month, years since 1900) as "YYYY-MM-DDTHH:MM:00Z";
// empty when it is 0 or names no real date.
[[nodiscard]] std::string dttm_text(std::uint32_t dttm);

class RevisionMarks {
public:
    explicit RevisionMarks(std::vector<std::string> authors = {}) : m_authors(std::move(authors)) {}

    // Gives the insertion and deletion marks of `props` (set by the modifiers) the revisions that
    // the author and date modifiers of `grpprl` name.
    void resolve(doc::CharProps& props, ByteSpan grpprl);
    [[nodiscard]] bool empty() const { return m_revisions.empty(); }
    [[nodiscard]] std::vector<doc::Revision> take() { return std::move(m_revisions); }

private:
    std::uint32_t id(doc::RevisionKind kind, std::optional<std::uint16_t> author, std::optional<std::uint32_t> dttm);

    std::vector<std::string> m_authors;
    std::vector<doc::Revision> m_revisions;
    std::map<std::tuple<bool, std::string, std::string>, std::uint32_t> m_ids;
};

}
