// The links of the drawn pages: areas of linked text and of HYPERLINK field results, written
// as link annotations, and the bookmarks that landed on a page, written as named destinations.

#include "pdf/pdf_writer_internal.h"

#include "docbin/story.h"
#include "doc/field_instruction.h"
#include "doc/link_target.h"
#include "doc/story.h"
#include "fonts/glyphs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::pdf::detail {

namespace {

// A text for a cairo attribute between single quotes.
std::string quoted_attribute(std::string_view raw)
{
    const std::string text = cairo_text(raw);
    std::string out = "'";
    for (const char c : text) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

// The name a bookmark's destination has in the file. The 2D library writes a name into the
// destination table as its bytes stand but into a link as a text string, so the two only meet
// when the name is printable ASCII without parentheses or backslashes; every other byte (and the
// escape mark itself) is written as "~" and two hex digits, which keeps distinct names distinct.
std::string destination_key(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        if (plain)
            out += ch;
        else
            out += fmt::format("~{:02X}", c);
    }
    return out;
}

inline constexpr std::size_t kMaxOpenFields = 64;

// Where a field's result links to: a HYPERLINK field's address or bookmark, and the bookmark of a
// cross-reference (PAGEREF, REF, NOTEREF) that asks for a link with \h; none for other fields.
std::optional<std::string> field_link_target(std::string_view instr)
{
    if (auto target = docbin::hyperlink_target(instr))
        return target;
    const doc::FieldInstruction field = doc::parse_field_instruction(instr);
    if (field.name != "PAGEREF" && field.name != "REF" && field.name != "NOTEREF")
        return std::nullopt;
    if (field.args.empty() || field.args.front().empty() || !doc::has_switch(field, U'h'))
        return std::nullopt;
    return "#" + field.args.front();
}

// The results of the paragraph's HYPERLINK fields, inner fields before the fields around them.
std::vector<FieldLink> hyperlink_fields(const doc::Paragraph& para)
{
    std::vector<FieldLink> out;
    // Open fields: where the result starts and the target, empty for fields of other kinds.
    std::vector<std::pair<std::size_t, std::string>> open;
    const std::string& text = para.text();
    std::size_t object = 0;
    for (std::size_t at = text.find("\xef\xbf\xbc"); at != std::string::npos && object < para.objects().size();
         at = text.find("\xef\xbf\xbc", at + 3), ++object) {
        const auto& value = para.objects()[object].value;
        if (const auto* start = std::get_if<doc::InlineObject::FieldStart>(&value)) {
            if (open.size() < kMaxOpenFields)
                open.emplace_back(at + 3, field_link_target(start->instr).value_or(std::string()));
        } else if (std::holds_alternative<doc::InlineObject::FieldEnd>(value)) {
            if (open.empty())
                continue;
            auto [from, target] = std::move(open.back());
            open.pop_back();
            if (!target.empty() && from < at)
                out.push_back({from, at, std::move(target)});
        } else if (const auto* field = std::get_if<doc::InlineObject::Field>(&value)) {
            // A field that holds its result draws it in place of its own character.
            if (auto target = field_link_target(field->instr); target && !target->empty())
                out.push_back({at, at + 3, std::move(*target)});
        }
    }
    return out;
}

}

// The HYPERLINK field results of the run's paragraph; none when the run has no source.
const std::vector<FieldLink>* Writer::fields_of(const paint::Glyphs& run)
{
    if (!run.source || run.source->glyphs.size() != run.glyphs.size())
        return nullptr;
    const doc::Paragraph* para = doc::paragraph_at(doc, run.source->story, run.source->path);
    if (!para)
        return nullptr;
    auto it = field_links.find(para);
    if (it == field_links.end())
        it = field_links.emplace(para, hyperlink_fields(*para)).first;
    return &it->second;
}

// Inner fields come first, so the first result holding the offset is the innermost.
const FieldLink* Writer::field_at(const std::vector<FieldLink>& fields, std::size_t at)
{
    for (const auto& field : fields) {
        if (field.start <= at && at < field.end)
            return &field;
    }
    return nullptr;
}

// A linked run's area; a run without a link of its own gets one area per stretch of glyphs
// inside a HYPERLINK field's result, as a field's result often shares a run with plain text.
void Writer::collect_link(const paint::Glyphs& run, const PathMatrix& m)
{
    if (run.glyphs.empty() || !run.face)
        return;
    if (run.link.has_value()) {
        add_link_area(run, 0, run.glyphs.size(), run.link.view(), m);
        return;
    }
    const std::vector<FieldLink>* fields = fields_of(run);
    if (!fields || fields->empty())
        return;
    const auto& sources = run.source->glyphs;
    for (std::size_t i = 0; i < sources.size();) {
        const FieldLink* field = field_at(*fields, sources[i].start);
        std::size_t j = i + 1;
        while (j < sources.size() && field_at(*fields, sources[j].start) == field)
            ++j;
        if (field)
            add_link_area(run, i, j, field->target, m);
        i = j;
    }
}

// The area of glyphs [begin, end): across them, 0.85 of the size above the baseline and 0.25
// below; on one line an area close to the last one of the same target widens it.
void Writer::add_link_area(const paint::Glyphs& run, std::size_t begin, std::size_t end, std::string_view target,
                           const PathMatrix& m)
{
    const double scale = run.size / std::max(1.0, double(run.face->units_per_em));
    double x0 = run.glyphs[begin].x;
    double x1 = x0;
    for (std::size_t i = begin; i < end; ++i) {
        const auto& g = run.glyphs[i];
        x0 = std::min(x0, double(g.x));
        x1 = std::max(x1, g.x + fonts::glyph_advance(*run.face, g.glyph) * scale);
    }
    const double y0 = run.glyphs[begin].y - 0.85 * run.size;
    const double y1 = run.glyphs[begin].y + 0.25 * run.size;
    if (!usable(x0) || !usable(x1) || !usable(y0) || !usable(y1))
        return;
    // Into the PDF page through the drawing's own transform.
    float left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const auto& corner : {paint::PathPoint{x0, y0}, paint::PathPoint{x1, y0}, paint::PathPoint{x0, y1},
                               paint::PathPoint{x1, y1}}) {
        const auto p = m.apply(corner);
        left = any ? std::min(left, float(p.x)) : float(p.x);
        right = any ? std::max(right, float(p.x)) : float(p.x);
        top = any ? std::min(top, float(p.y)) : float(p.y);
        bottom = any ? std::max(bottom, float(p.y)) : float(p.y);
        any = true;
    }
    if (!links.empty()) {
        LinkArea& previous = links.back();
        if (previous.target == target && std::abs(previous.y0 - top) < 0.5F && left - previous.x1 < run.size) {
            previous.x0 = std::min(previous.x0, left);
            previous.x1 = std::max(previous.x1, right);
            return;
        }
    }
    if (links.size() < kMaxLinkAreas)
        links.push_back({left, top, right, bottom, std::string(target)});
}

// The page's link areas as link annotations: web and mail addresses, and bookmarks of this
// document that landed on an exported page.
void Writer::write_links(cairo_t* cr)
{
    for (const auto& area : links) {
        std::string attributes;
        if (area.target.starts_with('#')) {
            // By name: the writer resolves names when the document ends, so a link may point at
            // a page that comes later.
            if (!destinations || !destinations->by_name.contains(area.target.substr(1)))
                continue;
            attributes = "dest=" + quoted_attribute(destination_key(area.target.substr(1)));
        } else {
            // A target that could run script or open a local file stays plain text.
            if (!doc::is_safe_link_target(area.target))
                continue;
            attributes = "uri=" + quoted_attribute(doc::strip_blank_and_control(area.target));
        }
        attributes += fmt::format(" rect=[{:.2f} {:.2f} {:.2f} {:.2f}]", area.x0, area.y0, area.x1 - area.x0,
                                  area.y1 - area.y0);
        cairo_tag_begin(cr, CAIRO_TAG_LINK, attributes.c_str());
        cairo_tag_end(cr, CAIRO_TAG_LINK);
        // The library makes each link a top-level element of its own; they follow the page's text.
        if (options.tagged)
            top_element(std::numeric_limits<std::uint32_t>::max());
        check(cr);
    }
    links.clear();
}

// The bookmarks that landed on this output page, as named destinations.
void Writer::write_destinations(cairo_t* cr, std::uint32_t page)
{
    if (!destinations || page >= destinations->names_of_page.size())
        return;
    for (const auto& name : destinations->names_of_page[page]) {
        const Destination& place = destinations->by_name.find(name)->second;
        const std::string attributes =
            fmt::format("name={} x={:.2f} y={:.2f}", quoted_attribute(destination_key(name)), place.x, place.y);
        cairo_tag_begin(cr, CAIRO_TAG_DEST, attributes.c_str());
        cairo_tag_end(cr, CAIRO_TAG_DEST);
        check(cr);
    }
}

}
