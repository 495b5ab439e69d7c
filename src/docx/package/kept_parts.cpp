/*
 * Turns the map of kept parts into a text record and reads such a record back. Writing emits all
 * "P" lines before the first "R" line, because reading attaches a relationship only to a part it
 * has already met. Reading goes from bytes to lines to fields, and the letter in the first field
 * together with the number of fields decides what a line means. Both directions work in one pass
 * over the text and keep no state between calls.
 */
#include "docx/package/kept_parts.h"

#include "base/utf8.h"

namespace calvera::docx {

bool has_line_break_or_tab(std::string_view text)
{
    return text.find_first_of("\t\n\r") != std::string_view::npos;
}

// Decodes before cutting, so the lines are copies that do not depend on the caller's bytes.
// "a\r\nb\r" gives "a" and "b\r": the CR goes only where an LF followed it.
std::vector<std::string> record_lines(std::string_view bytes)
{
    const std::string text = base::utf8::decode_lossy(bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!last && !line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        // After a last line without LF this is one past the size, which ends the loop just the
        // same.
        start = end + 1;
    }
    return lines;
}

// The fields are views into the line, which must outlive them. An empty line gives one empty
// field, and "P\t\tx" gives three.
std::vector<std::string_view> record_fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

std::string embedded_parts_manifest(const KeptParts& parts)
{
    std::string out;
    auto field = [&](std::string_view text) {
        out += '\t';
        out += text;
    };
    for (const auto& [name, part] : parts) {
        if (name.empty() || part.contentType.empty() || has_line_break_or_tab(name) ||
            has_line_break_or_tab(part.contentType))
            continue;
        out += 'P';
        field(name);
        field(part.contentType);
        out += '\n';
    }
    for (const auto& [name, part] : parts) {
        for (const Relationship& rel : part.rels) {
            const bool usable = !rel.id.empty() && !rel.rel_type.empty() && !rel.target.empty() &&
                                !has_line_break_or_tab(rel.id) && !has_line_break_or_tab(rel.rel_type) &&
                                !has_line_break_or_tab(rel.target);
            if (!usable)
                continue;
            out += 'R';
            field(name);
            field(rel.id);
            field(rel.rel_type);
            field(rel.target);
            field(rel.external ? "E" : "I");
            out += '\n';
        }
    }
    return out;
}

KeptParts parse_embedded_parts_manifest(std::string_view bytes)
{
    KeptParts parts;
    for (const std::string& line : record_lines(bytes)) {
        const std::vector<std::string_view> fields = record_fields(line);
        // The field count is part of the match, so a line with one TAB too many or too few is
        // passed over whole.
        if (fields.size() == 3 && fields[0] == "P") {
            if (parts.size() < kMaxKeptParts && !parts.contains(fields[1]))
                parts.emplace(std::string(fields[1]), KeptPart{std::string(fields[2]), {}});
        } else if (fields.size() == 6 && fields[0] == "R") {
            const auto it = parts.find(fields[1]);
            if (it == parts.end() || it->second.rels.size() >= kMaxKeptPartRelationships)
                continue;
            bool taken = false;
            // Ids are unique within one part only; the first line with an id wins, and another
            // part may use the same id.
            for (const Relationship& rel : it->second.rels)
                taken = taken || rel.id == fields[2];
            if (taken)
                continue;
            // Any mode other than "E" reads as internal.
            it->second.rels.push_back(
                {std::string(fields[2]), std::string(fields[3]), std::string(fields[4]), fields[5] == "E"});
        }
    }
    return parts;
}

}
