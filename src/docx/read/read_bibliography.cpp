/*
 * Collects bibliography sources from the custom XML of a package and appends them to the document.
 * Candidate part names are gathered first; each part is then looked up, parsed and passed over
 * unless its root is a source list, so an absent or unreadable part doesn't end the read. Source
 * elements are flattened to plain text fields and go through a duplicate filter that lives for one
 * call, so repeats are caught across parts but not against sources the document held before. The
 * order of the candidates matters, because the first style name and the first of two duplicates
 * win.
 */
#include "docx/read/read_bibliography.h"

#include "base/utf8.h"
#include "docx/warnings.h"
#include "docx/xml.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

namespace calvera::docx {

namespace {

constexpr std::string_view kCustomXmlRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
// Counts candidate names, not source lists, so custom XML parts of other kinds use up places too.
constexpr std::size_t kMaxCandidates = 64;
constexpr int kMaxItemNumber = 16;
constexpr std::size_t kMaxSources = 10'000;
constexpr std::size_t kMaxStyleNameChars = 64;

// Drops everything up to the last colon, so "b:Source" and "Source" both compare as "Source" and
// the reader doesn't depend on the prefix a file chose.
std::string_view local_part(std::string_view name)
{
    auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only. A null parent gives null, so lookups can be chained without a
// check between them.
const XmlNode* first_local(const XmlNode* parent, std::string_view local)
{
    if (!parent)
        return nullptr;
    for (const XmlChild& c : parent->children)
        if (const XmlNode* el = c.element(); el && local_part(el->name) == local)
            return el;
    return nullptr;
}

// A missing element and an empty one both give an empty string, which is what the fallbacks below
// test for.
std::string text_of(const XmlNode* parent, std::string_view local)
{
    const XmlNode* el = first_local(parent, local);
    return el ? el->text() : std::string();
}

void collect_persons(const XmlNode& parent, std::vector<const XmlNode*>& out)
{
    for (const XmlChild& c : parent.children)
        if (const XmlNode* el = c.element(); el && local_part(el->name) == "Person")
            out.push_back(el);
}

// "Last, First Middle" per person, joined with "; ".
std::string name_list(const XmlNode* element)
{
    if (!element)
        return {};
    std::vector<const XmlNode*> persons;
    for (const XmlChild& c : element->children)
        if (const XmlNode* list = c.element(); list && local_part(list->name) == "NameList")
            collect_persons(*list, persons);
    // Persons placed directly under the element count only when no name list held any.
    if (persons.empty())
        collect_persons(*element, persons);
    std::string out;
    for (const XmlNode* person : persons) {
        std::string name = text_of(person, "Last");
        const std::string first = text_of(person, "First");
        // The middle name is used only beside a first name: "Smith", "Ann", "B" gives "Smith, Ann
        // B", while "Smith" and "B" without a first name gives "Smith".
        if (!first.empty()) {
            name += ", " + first;
            if (std::string middle = text_of(person, "Middle"); !middle.empty())
                name += " " + middle;
        }
        // A person without a last or first name is skipped before the separator is added, so no
        // empty entry appears between two semicolons.
        if (name.empty())
            continue;
        if (!out.empty())
            out += "; ";
        out += name;
    }
    return out;
}

// A ready-made "Accessed" text wins. Otherwise the date is joined as far as it is known, without
// padding: 2020, 5 and 7 give "2020-5-7", no day gives "2020-5", and a day without a month gives
// just "2020".
std::string accessed_text(const XmlNode& source)
{
    if (std::string accessed = text_of(&source, "Accessed"); !accessed.empty())
        return accessed;
    std::string year = text_of(&source, "YearAccessed");
    const std::string month = text_of(&source, "MonthAccessed");
    const std::string day = text_of(&source, "DayAccessed");
    if (year.empty() || month.empty())
        return year;
    year += "-" + month;
    if (!day.empty())
        year += "-" + day;
    return year;
}

doc::Source read_source(const XmlNode& el)
{
    doc::Source s;
    s.tag = text_of(&el, "Tag");
    s.kind = source_kind_from_type(text_of(&el, "SourceType"));
    // The outer "Author" element groups the roles and an inner "Author" holds the names; when the
    // inner one yields nothing, the names are sought directly under the outer one.
    const XmlNode* author = first_local(&el, "Author");
    s.author = name_list(first_local(author, "Author"));
    if (s.author.empty())
        s.author = name_list(author);
    s.editor = name_list(first_local(author, "Editor"));
    if (s.editor.empty())
        s.editor = name_list(first_local(&el, "Editor"));
    s.title = text_of(&el, "Title");
    s.year = text_of(&el, "Year");
    s.month = text_of(&el, "Month");
    s.day = text_of(&el, "Day");
    s.city = text_of(&el, "City");
    s.publisher = text_of(&el, "Publisher");
    s.journal = text_of(&el, "JournalName");
    s.edition = text_of(&el, "Edition");
    s.volume = text_of(&el, "Volume");
    s.issue = text_of(&el, "Issue");
    s.pages = text_of(&el, "Pages");
    s.url = text_of(&el, "URL");
    s.accessed = accessed_text(el);
    s.doi = text_of(&el, "DOI");
    // The DOI field also takes a standard number, but only when the source has no DOI of its own.
    if (s.doi.empty())
        s.doi = text_of(&el, "StandardNumber");
    return s;
}

// The standard library has no hash for pairs. Multiplying the first hash makes the order of title
// and author count.
struct PairHash {
    std::size_t operator()(const std::pair<std::string, std::string>& p) const
    {
        const std::hash<std::string> h;
        return h(p.first) * 31 + h(p.second);
    }
};

// The duplicates already met in this read: a tag once, an untagged title and author once.
struct SeenSources {
    std::unordered_set<std::string> tags;
    std::unordered_set<std::pair<std::string, std::string>, PairHash> pairs;

    // Answers whether the source is new and records it in the same step, so it must be called just
    // once for each source.
    bool keep(const doc::Source& s)
    {
        // A tagged source is judged by its tag alone: two tags with the same title are both kept,
        // and a tagged source never clashes with an untagged one.
        if (!s.tag.empty())
            return tags.insert(s.tag).second;
        // Without a tag, title, author or editor there is nothing to tell sources apart by, so the
        // source is dropped even if it has a year or a URL.
        if (s.title.empty() && s.author.empty() && s.editor.empty())
            return false;
        return pairs.emplace(s.title, s.author.empty() ? s.editor : s.author).second;
    }
};

std::vector<std::string> candidate_parts(const ReaderContext& ctx, std::span<const Relationship> package_rels,
                                         std::span<const Relationship> main_rels)
{
    std::vector<std::string> out;
    auto add = [&](const std::string& name) {
        // The linear search stays cheap because the list never grows past kMaxCandidates.
        if (out.size() < kMaxCandidates && std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    };
    for (auto rels : {package_rels, main_rels})
        for (const auto& rel : rels)
            if (!rel.external && rel_type_matches(rel.rel_type, kCustomXmlRel))
                add(rel.target);
    for (int n = 1; n <= kMaxItemNumber; ++n) {
        std::string name = "customXml/item" + std::to_string(n) + ".xml";
        // Numbered names are added only if the part exists, so absent ones take no place in the
        // list. Relationship targets are not checked here; the caller skips those it can't find.
        if (find_part(ctx.package, name))
            add(name);
    }
    return out;
}

}

std::string source_kind_from_type(std::string_view type)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kKinds = {{
        {"Book", "book"},
        {"Case", "case"},
        {"Film", "film"},
        {"Misc", "other"},
        {"Report", "report"},
        {"Patent", "patent"},
        {"Thesis", "thesis"},
        {"Standard", "standard"},
        {"Interview", "interview"},
        {"BookSection", "bookSection"},
        {"Performance", "performance"},
        {"InternetSite", "website"},
        {"DocumentFromInternetSite", "website"},
        {"JournalArticle", "article"},
        {"SoundRecording", "soundrecording"},
        {"ElectronicSource", "electronicsource"},
        {"ArticleInAPeriodical", "periodical"},
        {"ConferenceProceedings", "conference"},
    }};
    const std::string_view text = base::trim_whitespace(type);
    if (text.empty())
        return "book";
    const std::string lower = base::to_ascii_lower(text);
    for (const auto& [name, kind] : kKinds)
        if (text == name || text == base::to_ascii_lower(name))
            return std::string(kind);
    // A type that isn't in the table is passed on in lower case rather than turned into "other".
    return lower;
}

void read_bibliography(ReaderContext& ctx, std::span<const Relationship> main_rels)
{
    const auto package_rels = read_relationships(ctx.package, "");
    SeenSources seen;
    for (const std::string& name : candidate_parts(ctx, package_rels, main_rels)) {
        // Stops before another part is looked up and parsed once the document is full; sources it
        // held before the call count too.
        if (ctx.doc.sources->size() >= kMaxSources)
            break;
        const base::Bytes* bytes = find_part(ctx.package, name);
        if (!bytes)
            continue;
        auto root = parse_xml(std::span<const std::uint8_t>((*bytes)->data(), (*bytes)->size()));
        if (!root) {
            warn(kReadLogTarget, "docx: ignoring unreadable customXml bibliography: " + root.error().message());
            continue;
        }
        if (local_part(root->name) != "Sources")
            continue;
        if (!ctx.doc.settings->bibStyle)
            for (const auto& [attr, value] : root->attrs) {
                if (local_part(attr) != "StyleName")
                    continue;
                if (std::string_view style = base::trim_whitespace(value); !style.empty())
                    ctx.doc.settings.make_mut().bibStyle = doc::OptStr(base::utf8::take_chars(style, kMaxStyleNameChars));
                // Only the first StyleName attribute of a root is considered. If it is blank the
                // style stays unset, and a later part may still supply it.
                break;
            }
        for (const XmlChild& c : root->children) {
            const XmlNode* el = c.element();
            if (!el || local_part(el->name) != "Source")
                continue;
            // This break leaves the current part, and the test at the top of the outer loop then
            // ends the read, so the warning is given once.
            if (ctx.doc.sources->size() >= kMaxSources) {
                warn(kReadLogTarget, "docx: more than " + std::to_string(kMaxSources) +
                                         " bibliography sources; the rest are dropped");
                break;
            }
            doc::Source source = read_source(*el);
            if (seen.keep(source))
                ctx.doc.sources.make_mut().push_back(std::move(source));
        }
    }
}

}
