/*
 * Turns the tracked-change data of a Word file into the revisions of the document model. Marks
 * name their author by index, so the author names are kept in table order. For marked text,
 * resolve() finds the author and date modifiers in the same modifier list and replaces the
 * placeholder ids in the character properties with ids from id(). Those ids are positions in the
 * revision list, so the last resolve() has to come before take() moves the list out.
 */
#include "docbin/revisions.h"

#include "docbin/sprm.h"
#include "base/utf8.h"

namespace calvera::docbin {

namespace {

constexpr std::uint16_t kSprmCIbstRMark = 0x4804;
constexpr std::uint16_t kSprmCDttmRMark = 0x6805;
constexpr std::uint16_t kSprmCIbstRMarkDel = 0x4863;
constexpr std::uint16_t kSprmCDttmRMarkDel = 0x6864;

}

// After the 0xFFFF mark come a count and the number of extra bytes that follow each name. A name
// is a 16-bit length in UTF-16 units and then the units, so a name of 4 units with 2 extra bytes
// takes 2 + 8 + 2 = 12 bytes.
std::vector<std::string> read_revision_authors(ByteSpan table_stream, FcLcb at)
{
    const auto table = table_at(table_stream, at);
    if (!table || table->size() < 6 || *u16_at(*table, 0) != 0xFFFF)
        return {};
    const std::size_t count = *u16_at(*table, 2);
    const std::size_t extra = *u16_at(*table, 4);
    if (count > kMaxRevisionAuthors)
        return {};
    std::vector<std::string> authors;
    authors.reserve(count);
    std::size_t pos = 6;
    for (std::size_t i = 0; i < count; ++i) {
        const auto units = u16_at(*table, pos);
        if (!units || !fits(*table, pos + 2, 2 * std::size_t{*units} + extra))
            return {};
        std::string name;
        for (std::size_t u = 0; u < *units; ++u) {
            const char32_t unit = *u16_at(*table, pos + 2 + 2 * u);
            // Names are short; a lone surrogate half is not worth pairing up.
            base::utf8::append(name, unit >= 0xD800 && unit <= 0xDFFF ? char32_t{0xFFFD} : unit);
        }
        authors.push_back(std::move(name));
        pos += 2 + 2 * std::size_t{*units} + extra;
    }
    return authors;
}

std::string dttm_text(std::uint32_t dttm)
{
    // For example 0x06758B9E holds minute 30, hour 14, day 17, month 5 and year 103, which gives
    // "2003-05-17T14:30:00Z".
    const std::uint32_t minute = dttm & 0x3F;
    const std::uint32_t hour = (dttm >> 6) & 0x1F;
    const std::uint32_t day = (dttm >> 11) & 0x1F;
    const std::uint32_t month = (dttm >> 16) & 0x0F;
    const std::uint32_t year = 1900 + ((dttm >> 20) & 0x1FF);
    if (dttm == 0 || minute > 59 || hour > 23 || day < 1 || month < 1 || month > 12)
        return {};
    static constexpr std::uint32_t kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap))
        return {};
    // Written by hand: the one formatted text of a plain reading, which would otherwise load the
    // formatting library for it. Every field has its fixed width (the year is at most 2411).
    std::string text = "0000-00-00T00:00:00Z";
    // Fills digits backwards from `end` and leaves the template's zeros in front: put(7, 5) writes
    // only text[6], giving "05".
    const auto put = [&text](std::size_t end, std::uint32_t value) {
        for (std::size_t at = end; value != 0; value /= 10)
            text[--at] = static_cast<char>('0' + value % 10);
    };
    put(4, year);
    put(7, month);
    put(10, day);
    put(13, hour);
    put(16, minute);
    return text;
}

void RevisionMarks::resolve(doc::CharProps& props, ByteSpan grpprl)
{
    if (!props.ins && !props.del)
        return;
    std::optional<std::uint16_t> ins_author, del_author;
    std::optional<std::uint32_t> ins_date, del_date;
    walk_grpprl(grpprl, [&](const Sprm& sprm) {
        switch (sprm.opcode) {
        case kSprmCIbstRMark: ins_author = u16_at(sprm.operand, 0); break;
        case kSprmCDttmRMark: ins_date = u32_at(sprm.operand, 0); break;
        case kSprmCIbstRMarkDel: del_author = u16_at(sprm.operand, 0); break;
        case kSprmCDttmRMarkDel: del_date = u32_at(sprm.operand, 0); break;
        default: break;
        }
    });
    if (props.ins)
        props.ins = id(doc::RevisionKind::Insert, ins_author, ins_date);
    if (props.del)
        props.del = id(doc::RevisionKind::Delete, del_author, del_date);
}

std::uint32_t RevisionMarks::id(doc::RevisionKind kind, std::optional<std::uint16_t> author,
                                std::optional<std::uint32_t> dttm)
{
    const bool insert = kind == doc::RevisionKind::Insert;
    std::tuple<bool, std::string, std::string> key{insert, {}, {}};
    // Once the list is full the key stays blank, even for an author and date seen before, so at
    // most one further revision per kind is added.
    if (m_revisions.size() < kMaxRevisions) {
        if (author && *author < m_authors.size())
            std::get<1>(key) = m_authors[*author];
        if (dttm)
            std::get<2>(key) = dttm_text(*dttm);
    }
    if (auto found = m_ids.find(key); found != m_ids.end())
        return found->second;
    const auto next = static_cast<std::uint32_t>(m_revisions.size());
    // The key's strings are copied here because the next statement moves the key into the map.
    m_revisions.push_back(doc::Revision{kind, std::get<1>(key), std::get<2>(key), {}});
    m_ids.emplace(std::move(key), next);
    return next;
}

}
