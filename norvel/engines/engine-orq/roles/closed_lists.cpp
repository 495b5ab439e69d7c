/*
 * Holds the governing word lists as tab-separated text, parses them into sets of normalised forms
 * and answers membership questions about them. Loading parses five lists strictly and two
 * leniently, stops at the first error, and finally derives the kana particle map from the kana
 * set, which must therefore be filled before. Lookups then compare a word either through its kept
 * lookup forms, which are searched in the sets directly, or through its skeleton, which is
 * compared with the stored forms one by one.
 */
#include "engines/engine-orq/roles/closed_lists.h"

#include "engines/engine-orq/text/token.h"

#include <fmt/format.h>

#include <vector>

namespace calvera::orq::roles {

namespace {

// The column order here must match the format string in list_text. The parser finds its two
// columns by name, so a shifted field would be read as a word form without any error.
constexpr std::string_view kHeader = "word_vowelized\tword_bare\tclass\tsubclass\tnote_ar\tsource\tagreed_by\tstatus\n";

// The lists as shipped: the two word columns carry the data, the others are for their reviewers.
std::string list_text(std::string_view klass, std::string_view subclass, std::string_view status,
                      std::initializer_list<std::pair<std::string_view, std::string_view>> words)
{
    std::string out(kHeader);
    for (const auto& [vowelled, bare] : words)
        out += fmt::format("{}\t{}\t{}\t{}\t\tنحو الوافي\tcore\t{}\n", vowelled, bare, klass, subclass, status);
    return out;
}

// The lists' texts are never destroyed: the window's workers open the grammar on threads that
// may still be reading them while the program ends.
const std::string& inna_list()
{
    // The vowelled and bare columns end up in one set, so a bare spelling is found as readily as a
    // vowelled one. The two spellings of لكنّ share the bare form, which the set stores once.
    static const std::string& t = *new std::string(list_text("حرف", "إنّ وأخواتها (حروف ناسخة تنصب الاسم وترفع الخبر)", "adjudicated",
                                           {{"إِنَّ", "إن"}, {"أَنَّ", "أن"}, {"كَأَنَّ", "كأن"}, {"لٰكِنَّ", "لكن"}, {"لَيْتَ", "ليت"}, {"لَعَلَّ", "لعل"},
                                            // The spelling writers type: a fatha where the dagger alif stands.
                                            {"لَكِنَّ", "لكن"}}));
    return t;
}

const std::string& kana_list()
{
    static const std::string& t = *new std::string([] {
        std::string s = list_text("فعل", "كان وأخواتها (أفعال ناسخة ناقصة ترفع الاسم وتنصب الخبر)", "adjudicated",
                                  {{"كَانَ", "كان"}, {"صَارَ", "صار"}, {"أَصْبَحَ", "أصبح"}, {"أَضْحَى", "أضحى"}, {"أَمْسَى", "أمسى"},
                                   {"بَاتَ", "بات"}, {"ظَلَّ", "ظل"}, {"مَا زَالَ", "ما زال"}, {"مَا بَرِحَ", "ما برح"}, {"مَا فَتِئَ", "ما فتئ"},
                                   {"مَا انْفَكَّ", "ما انفك"}, {"مَا دَامَ", "ما دام"}});
        // The header of an appended part is cut off because the parser treats just the first line
        // as a header. Left in, it would become a data row and add the column names as forms.
        s += list_text("فعل", "نفي (فعل ناسخ جامد)", "adjudicated", {{"لَيْسَ", "ليس"}}).substr(kHeader.size());
        return s;
    }());
    return t;
}

const std::string& sub_list()
{
    static const std::string& t = *new std::string([] {
        std::string s = list_text("حرف", "ناصب بنفسه", "draft", {{"أَنْ", "أن"}, {"لَنْ", "لن"}, {"كَيْ", "كي"}, {"إِذَنْ", "إذن"}});
        // The same particle may stand in more than one row, as لِ does here, since the parsed set
        // keeps one copy. Subclass and status are not read by the parser, so the particles that
        // work through a hidden أن end up beside those that govern by themselves.
        s += list_text("حرف", "بأن مضمرة", "draft", {{"لِ", "ل"}, {"لِ", "ل"}, {"حَتَّى", "حتى"}, {"فَ", "ف"}, {"وَ", "و"}, {"أَوْ", "أو"}})
                 .substr(kHeader.size());
        return s;
    }());
    return t;
}

const std::string& jus_list()
{
    static const std::string& t = *new std::string([] {
        std::string s = list_text("حرف", "جازم لفعل واحد", "draft", {{"لَمْ", "لم"}, {"لَمَّا", "لما"}, {"لِ", "ل"}, {"لَا", "لا"}});
        s += list_text("حرف", "جازم لفعلين", "draft", {{"إِنْ", "إن"}}).substr(kHeader.size());
        // These nouns join the particles above in the one jus set; the class column does not
        // separate them after parsing.
        s += list_text("اسم", "جازم لفعلين", "draft",
                       {{"مَنْ", "من"}, {"مَا", "ما"}, {"مَهْمَا", "مهما"}, {"مَتَى", "متى"}, {"أَيَّانَ", "أيان"}, {"أَيْنَ", "أين"},
                        {"أَنَّى", "أنى"}, {"حَيْثُمَا", "حيثما"}, {"كَيْفَمَا", "كيفما"}, {"أَيُّ", "أي"}})
                 .substr(kHeader.size());
        return s;
    }());
    return t;
}

const std::string& prep_list()
{
    // Some of these words stand in other lists too, such as لَعَلَّ among the sisters of inna and
    // حَتَّى among the subjunctive particles. Membership here alone does not settle how such a
    // word governs.
    static const std::string& t = *new std::string(list_text("حرف", "حرف جر", "draft",
                                           {{"مِنْ", "من"}, {"إِلَى", "إلى"}, {"عَنْ", "عن"}, {"عَلَى", "على"}, {"فِي", "في"}, {"بِ", "ب"},
                                            {"لِ", "ل"}, {"كَ", "ك"}, {"حَتَّى", "حتى"}, {"رُبَّ", "رب"}, {"مُذْ", "مذ"}, {"مُنْذُ", "منذ"},
                                            {"وَ", "و"}, {"تَ", "ت"}, {"خَلَا", "خلا"}, {"عَدَا", "عدا"}, {"حَاشَا", "حاشا"}, {"كَيْ", "كي"},
                                            {"لَعَلَّ", "لعل"}, {"مَتَى", "متى"}}));
    return t;
}

const std::string& kana_tamma_list()
{
    static const std::string& t = *new std::string(list_text("فعل", "كان وأخواتها، استعمالها تامة (بمعنى الحدوث أو الوجود لا الربط)", "adjudicated",
                                           {{"كَانَ", "كان"}, {"أَصْبَحَ", "أصبح"}, {"أَضْحَى", "أضحى"}, {"أَمْسَى", "أمسى"}, {"بَاتَ", "بات"},
                                            {"ظَلَّ", "ظل"}, {"صَارَ", "صار"}}));
    return t;
}

const std::string& five_nouns_list()
{
    static const std::string& t = *new std::string([] {
        std::string s = list_text("اسم", "الأسماء الخمسة (الستة)", "adjudicated",
                                  {{"أَبٌ", "أب"}, {"أَخٌ", "أخ"}, {"حَمٌ", "حم"}, {"فُو", "فو"}, {"ذُو", "ذو"}});
        // The status column is not parsed, so the disputed هَنٌ counts as a member like the rest.
        s += list_text("اسم", "الأسماء الخمسة (الستة)", "disputed", {{"هَنٌ", "هن"}}).substr(kHeader.size());
        return s;
    }());
    return t;
}

// Empty pieces are kept so that columns hold their positions: "a\t\tb" gives "a", "" and "b".
// Empty input gives one empty piece, which is why the parser may take lines[0] without a test. The
// pieces are views into s and must not outlive it.
std::vector<std::string_view> split(std::string_view s, char sep)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return out;
        start = at + 1;
    }
}

tl::expected<std::set<std::string>, std::string> parse_list(std::string_view text, bool strict)
{
    if (strict && text.empty())
        return tl::unexpected(std::string("empty closed list"));
    auto lines = split(text, '\n');
    // One trailing carriage return is dropped so that CRLF text does not leave it in the last
    // field or make an empty line look filled.
    auto chop = [](std::string_view line) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    };
    std::string_view header = chop(lines[0]);
    // The byte order mark takes three bytes in UTF-8; left in place, it would hide the name of the
    // first column.
    while (header.starts_with("\uFEFF"))
        header.remove_prefix(3);
    const auto names = split(header, '\t');
    // names.size() means not found yet. The comparison with it below also makes the first of two
    // equally named columns win.
    std::size_t vowelled = names.size(), bare = names.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "word_vowelized" && vowelled == names.size())
            vowelled = i;
        if (names[i] == "word_bare" && bare == names.size())
            bare = i;
    }
    if (vowelled == names.size())
        return tl::unexpected(std::string("missing word_vowelized column"));
    if (bare == names.size())
        return tl::unexpected(std::string("missing word_bare column"));
    std::set<std::string> forms;
    // counter + 1 skips the header, and the error reports counter + 2 to count rows from 1 with
    // the header as row 1: the first data row is counter 0 and is reported as row 2.
    for (std::size_t counter = 0; counter + 1 < lines.size(); ++counter) {
        const std::string_view line = chop(lines[counter + 1]);
        if (line.empty())
            continue;
        const auto fields = split(line, '\t');
        const bool has_v = vowelled < fields.size();
        const bool has_b = bare < fields.size();
        // Strict parsing demands that both fields exist, not that they are filled. With just the
        // two word columns, the row "x" fails, while "x\t" passes and adds one form.
        if (strict && (!has_v || !has_b))
            return tl::unexpected(fmt::format("row {} lacks a required form", counter + 2));
        if (has_v && !fields[vowelled].empty())
            forms.insert(text::normalize_token(fields[vowelled]));
        if (has_b && !fields[bare].empty())
            forms.insert(text::normalize_token(fields[bare]));
    }
    if (strict && forms.empty())
        return tl::unexpected(std::string("closed list has no forms"));
    return forms;
}

}

tl::expected<std::set<std::string>, std::string> parse_closed_list_strict(std::string_view text) { return parse_list(text, true); }
tl::expected<std::set<std::string>, std::string> parse_closed_list_lenient(std::string_view text) { return parse_list(text, false); }

tl::expected<ClosedLists, std::string> load_closed_lists()
{
    ClosedLists lists;
    // The names given here become the keys of classes, and callers must pass the same spelling to
    // the lookups. They also prefix the error text, which shows which list failed.
    const std::pair<const char*, const std::string*> strict[] = {
        {"inna", &inna_list()}, {"kana", &kana_list()}, {"sub", &sub_list()}, {"jus", &jus_list()}, {"prep-simple", &prep_list()}};
    for (const auto& [name, text] : strict) {
        auto set = parse_closed_list_strict(*text);
        if (!set)
            return tl::unexpected(fmt::format("{}: {}", name, set.error()));
        lists.classes[name] = std::move(*set);
    }
    auto tamma = parse_closed_list_lenient(kana_tamma_list());
    if (!tamma)
        return tl::unexpected("kana_tamma: " + tamma.error());
    lists.kana_tamma = std::move(*tamma);
    auto five = parse_closed_list_lenient(five_nouns_list());
    if (!five)
        return tl::unexpected("five_nouns: " + five.error());
    lists.five_nouns = std::move(*five);
    // Forms with exactly one space are split into particle and verb. A form "ما زال" is stored
    // under "زال" with the value "ما", so the particle can be found from the verb. Forms with no
    // space or with several are passed over.
    for (const auto& form : lists.classes["kana"]) {
        const auto at = form.find(' ');
        if (at == std::string::npos || form.find(' ', at + 1) != std::string::npos)
            continue;
        lists.kana_particles[form.substr(at + 1)] = form.substr(0, at);
    }
    return lists;
}

bool class_contains(const ClosedLists& lists, std::string_view klass, std::string_view word)
{
    const auto it = lists.classes.find(std::string(klass));
    if (it == lists.classes.end())
        return false;
    for (const auto& form : text::kept_lookup_forms(word))
        if (it->second.contains(form))
            return true;
    return false;
}

// A looser test than class_contains, since the stored form is reduced to its skeleton as well.
// Forms of two words are left out because a single word is being matched.
bool class_contains_skeleton(const ClosedLists& lists, std::string_view klass, std::string_view word)
{
    const auto it = lists.classes.find(std::string(klass));
    const std::string skel = text::lookup_skeleton(word);
    // An empty skeleton is refused, as it would equal that of any form which also reduces to
    // nothing.
    if (it == lists.classes.end() || skel.empty())
        return false;
    for (const auto& form : it->second)
        if (form.find(' ') == std::string::npos && text::lookup_skeleton(form) == skel)
            return true;
    return false;
}

// Says that the word can be a complete verb, not that it is one here: كَانَ stands in the ordinary
// kana list as well.
bool is_complete_kana(const ClosedLists& lists, std::string_view word)
{
    for (const auto& form : text::kept_lookup_forms(word))
        if (lists.kana_tamma.contains(form))
            return true;
    return false;
}

bool is_five_noun(const ClosedLists& lists, std::string_view word)
{
    const std::string skel = text::lookup_skeleton(word);
    if (skel.empty())
        return false;
    for (const auto& form : lists.five_nouns)
        if (text::lookup_skeleton(form) == skel)
            return true;
    return false;
}

std::optional<std::string> particle_before(const ClosedLists& lists, std::string_view word)
{
    // The lookup forms are tried in order and the first one with an entry supplies the particle.
    for (const auto& form : text::kept_lookup_forms(word))
        if (auto it = lists.kana_particles.find(form); it != lists.kana_particles.end())
            return it->second;
    return std::nullopt;
}

}
