/*
 * Reads tab-separated lists from disk and turns them into records keyed by the header's names.
 * Control runs from read_tsv_records through read_text_file, which loads and checks the whole
 * file, to rule_draft_records, which filters what tsv_rows builds from the cells of parse_tsv.
 * Only the reading step reports errors; the parsing steps accept whatever text they get.
 */
#include "engines/dalilex-core/nouns/tsv_records.h"

#include "base/utf8.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace calvera::dalilex::nouns {

// Works on bytes, which is sound for UTF-8 because tabs, quotes and line ends never occur inside a
// multi-byte character. A blank line gives a row with one empty field, and an unclosed quote runs
// to the end of the text.
std::vector<std::vector<std::string>> parse_tsv(std::string_view text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            if (quoted) {
                // Inside quotes a doubled quote stands for one: `"a""b"` gives a"b.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    i += 2;
                    continue;
                }
                quoted = false;
                ++i;
                continue;
            }
            if (field.empty()) {
                quoted = true;
                ++i;
                continue;
            }
            // A quote after other text in an unquoted field is an ordinary character.
            field += c;
            ++i;
            continue;
        }
        if (!quoted && (c == '\t' || c == '\n' || c == '\r')) {
            row.push_back(std::move(field));
            field.clear();
            if (c != '\t') {
                rows.push_back(std::move(row));
                row.clear();
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
            }
            quoted = false;
            ++i;
            continue;
        }
        field += c;
        ++i;
    }
    // Keeps a last row that has no line end; a text that ends in one gets no extra row.
    if (!field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Row> tsv_rows(std::string_view text)
{
    auto rows = parse_tsv(text);
    std::vector<Row> out;
    if (rows.empty())
        return out;
    const auto& header = rows.front();
    out.reserve(rows.size() - 1);
    // Starts behind the header, so moving cells out does not disturb the names. With three names,
    // a row of two cells gives two members and a row of five gives three.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        std::vector<json::Member> members;
        const std::size_t n = std::min(header.size(), rows[r].size());
        members.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            members.push_back({header[i], json::Value(std::move(rows[r][i]))});
        out.push_back(Row::from_unsorted(std::move(members)));
    }
    return out;
}

std::vector<Row> rule_draft_records(std::string_view text)
{
    std::vector<Row> out;
    for (auto& row : tsv_rows(text)) {
        const json::Value* status = row.get("status");
        if (status && status->is_string() && status->str() == "rule-draft")
            out.push_back(std::move(row));
    }
    return out;
}

Result<std::string> read_text_file(const std::string& path)
{
    const auto os_error = [](int error) { return DictionaryError::io(std::generic_category().message(error)); };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return tl::make_unexpected(os_error(errno));
    std::string text;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            return tl::make_unexpected(os_error(error));
        }
        if (got == 0)
            break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // Checked on the whole text, since a chunk may end in the middle of a character.
    if (!base::utf8::is_valid(text))
        return tl::make_unexpected(DictionaryError::io("stream did not contain valid UTF-8"));
    return text;
}

Result<std::vector<Row>> read_tsv_records(const std::string& path)
{
    auto text = read_text_file(path);
    if (!text)
        return tl::make_unexpected(text.error());
    return rule_draft_records(*text);
}

}
