/*
 * Builds vocalised words from rules, patterns and roots, and sorts nouns by their last letter.
 * Forms are made in two steps: a template or stem is filled in, then spelling changes are applied
 * where weak letters, hamza or neighbouring consonants meet. Words are handled as code points or
 * as letters with their marks, because cutting UTF-8 bytes would split a letter. The functions
 * keep no state between calls; the ending class also reads the data set's pattern table.
 */
#include "engines/dalilex-core/nouns/rule_forms.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"
#include "engines/dalilex-core/text/templates.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace calvera::dalilex::nouns {

using text::from_chars;
using text::to_chars;

namespace {

// Reads the number after the first hyphen: "stem-1" and "stem-+1" both give 1. No hyphen, a
// non-digit or a number too large to hold gives 0, so the stem keeps all its letters.
std::size_t drop_count(std::string_view body)
{
    const std::size_t hyphen = body.find('-');
    if (hyphen == std::string_view::npos)
        return 0;
    std::string_view digits = body.substr(hyphen + 1);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return 0;
    return static_cast<std::size_t>(n);
}

// The search resumes after the inserted text, so a replacement is not itself replaced. The text
// sought must not be empty, or the loop would never end.
void replace_all(std::u32string& text, std::u32string_view from, std::u32string_view to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::u32string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

std::string finish(std::string_view form) { return text::tidy_vocalized_form(text::place_hamza_seats(form)); }

bool ends_with(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Alef maksura counts as weak here and plain alef does not.
bool is_weak(char32_t c) { return c == 0x0648 || c == 0x064A || c == 0x0649; }
bool is_hamza(char32_t c) { return c == 0x0621 || c == 0x0623 || c == 0x0625 || c == 0x0624 || c == 0x0626; }

}

std::string render_rule_form(std::string_view form_text, std::string_view base_form, std::string_view root)
{
    const std::size_t open = form_text.find("{stem");
    const std::size_t close = open == std::string_view::npos ? std::string_view::npos : form_text.find('}', open);
    if (open != std::string_view::npos && close != std::string_view::npos) {
        std::string stem = text::strip_final_harakat(base_form);
        const std::size_t n = drop_count(form_text.substr(open + 1, close - open - 1));
        // Marks are stripped again after each dropped letter, so the next round removes a letter
        // and not the vowel left at the end. "{stem-1}" on كَاتِبَة thus gives كَاتِب.
        for (std::size_t i = 0; i < n && !stem.empty(); ++i) {
            std::u32string chars = to_chars(stem);
            chars.pop_back();
            stem = text::strip_final_harakat(from_chars(chars));
        }
        std::string frame(form_text.substr(0, open));
        // The NUL holds the stem's place while the template is filled, so root digits around it
        // are replaced without touching the stem's own letters.
        frame.push_back('\0');
        frame.append(form_text.substr(close + 1));
        std::u32string filled = to_chars(text::fill_template(frame, root));
        const std::size_t gap = filled.find(U'\0');
        // When the text after the stem opens with a mark, a sukun on the stem's last letter has to
        // go, as that letter would otherwise carry both.
        if (gap + 1 < filled.size() && text::is_arabic_mark(filled[gap + 1])) {
            const auto clusters = text::letter_clusters(stem);
            if (!clusters.empty() && clusters.back().marks.find("\xD9\x92") != std::string::npos) {
                std::u32string chars = to_chars(stem);
                const std::size_t sukun = chars.rfind(text::kSukun);
                chars.erase(sukun, 1);
                stem = from_chars(chars);
            }
        }
        filled.replace(gap, 1, to_chars(stem));
        return finish(from_chars(filled));
    }
    // A final alef maksura is turned into yeh so that the weak-letter handling below recognises
    // it.
    std::u32string prepared = to_chars(root);
    if (!prepared.empty() && prepared.back() == 0x0649)
        prepared.back() = 0x064A;
    for (auto& c : prepared) {
        if (c == 0x0622)
            c = 0x0623;
    }
    const std::string form = text::apply_root_to_template(form_text, prepared);
    auto clusters = text::letter_clusters(form);
    const std::u32string bare = to_chars(text::template_bare_form(form_text));
    // A final weak root letter may change its shape in the finished form. The place looked at is
    // the last letter, or the one before a closing ة.
    if (!prepared.empty() && (prepared.back() == 0x0648 || prepared.back() == 0x064A) && !clusters.empty()) {
        std::size_t g = clusters.size() - 1;
        if (clusters[g].base == 0x0629 && clusters.size() > 1)
            --g;
        // The letter must come from a root digit in the template; a waw or yeh that the template
        // itself spells out stays. The test on g also keeps g - 1 in range.
        if (g != 0 && (clusters[g].base == 0x0648 || clusters[g].base == 0x064A) && g < bare.size() &&
            bare[g] >= U'1' && bare[g] <= U'5') {
            // After an alef without marks the weak letter becomes hamza: root سمو in a template
            // shaped 12ا3 gives the letters س م ا و, and the و turns into ء. Otherwise a waw with
            // kasra becomes yeh.
            if (clusters[g - 1].base == 0x0627 && clusters[g - 1].marks.empty())
                clusters[g].base = 0x0621;
            else if (clusters[g].base == 0x0648 && clusters[g].marks.find("\xD9\x90") != std::string::npos)
                clusters[g].base = 0x064A;
        }
    }
    std::u32string written = to_chars(text::join_clusters(clusters));
    // Waw and yeh that meet with a sukun on the first merge into one yeh with shadda, whichever of
    // them comes first.
    replace_all(written, U"\u064A\u0652\u0648", U"\u064A\u0651");
    replace_all(written, U"\u0648\u0652\u064A", U"\u064A\u0651");
    return finish(from_chars(written));
}

std::string attach_prefix_doubled(std::string_view prefix, std::string_view word)
{
    const auto clusters = text::letter_clusters(word);
    std::string out(prefix);
    if (clusters.empty())
        return out;
    // The shadda goes between the letter and its vowel, and an earlier shadda or sukun is removed
    // so it isn't doubled: ال before شَمس gives الشَّمس. An empty word has already returned the
    // prefix alone.
    text::append_char(out, clusters.front().base);
    text::append_char(out, text::kShadda);
    out += text::strip_sukun_shadda(clusters.front().marks);
    text::join_clusters(std::span(clusters).subspan(1), out);
    return out;
}

std::string pattern_form_for_root(const Row& pattern, std::string_view root)
{
    const std::string templ(json_field_str(pattern, "template"));
    std::u32string filling = to_chars(root);
    for (auto& c : filling) {
        if (c == 0x0622)
            c = 0x0623;
    }
    std::string form = text::apply_root_to_template(templ, filling);
    // The spelling changes in this block are for rule-draft patterns; a form from another source
    // just has its hamza seated.
    if (!pattern.empty() && json_field_str(pattern, "source") == "rule-draft") {
        const std::string_view pid = json_field_str(pattern, "pattern_id");
        const std::u32string r = to_chars(root);
        // With this exact template, a middle waw or yeh gives way to alef, so root قود yields
        // قَادَة.
        if (templ == "1Q2Q3Q\xD8\xA9" && r.size() == 3 && (r[1] == 0x0648 || r[1] == 0x064A))
            form = from_chars(std::u32string{r[0], text::kFatha, 0x0627, r[2], text::kFatha, 0x0629});
        // These pattern ids mark forms with a ta after the first root letter, which adapts to that
        // letter.
        const bool eighth = (pid.size() >= 7 && (pid.substr(0, 7) == "DER_AP8" || pid.substr(0, 7) == "DER_PP8")) ||
                            (pid.size() >= 4 && pid.substr(0, 4) == "MAS8");
        if (eighth && !r.empty()) {
            std::u32string f = to_chars(form);
            const char32_t first = r[0];
            if (first >= 0x80) {
                const std::u32string with_ta{first, text::kSukun, 0x062A};
                // After ص ض ط ظ the ta becomes ط, and after د ذ ز it becomes د: root صبر turns صْت
                // into صْط, root زهر turns زْت into زْد.
                if (first == 0x0635 || first == 0x0636 || first == 0x0637 || first == 0x0638)
                    replace_all(f, with_ta, std::u32string{first, text::kSukun, 0x0637});
                else if (first == 0x062F || first == 0x0630 || first == 0x0632)
                    replace_all(f, with_ta, std::u32string{first, text::kSukun, 0x062F});
            }
            // Runs after the change above, which can create the pair: root طلع gives طْت, then
            // طْط, then طّ.
            replace_all(f, U"\u0637\u0652\u0637", U"\u0637\u0651");
            replace_all(f, U"\u062F\u0652\u062F", U"\u062F\u0651");
            form = from_chars(f);
        }
        const auto clusters = text::letter_clusters(form);
        // A MAS form opening with an unmarked alef before a letter with sukun gets a kasra on the
        // alef, which supplies the vowel needed to pronounce it.
        if (clusters.size() >= 2 && clusters[0].base == 0x0627 && clusters[0].marks.empty() &&
            clusters[1].marks.find("\xD9\x92") != std::string::npos && pid.size() >= 3 && pid.substr(0, 3) == "MAS") {
            std::u32string f = to_chars(form);
            form = from_chars(std::u32string{0x0627, text::kKasra} + f.substr(1));
        }
    }
    return text::place_hamza_seats(form);
}

bool root_fits_pattern(const Row& pattern, std::string_view root)
{
    const std::u32string rc = to_chars(root);
    if (rc.empty())
        return false;
    // Without an example root neither the length nor the dropped letters can be compared, so it is
    // enough that the root reaches the highest slot.
    const std::u32string ex = to_chars(json_field_str(pattern, "example_root"));
    if (!ex.empty() && ex.size() != rc.size())
        return false;
    std::set<std::size_t> slots;
    for (char32_t c : to_chars(json_field_str(pattern, "template"))) {
        if (c >= U'1' && c <= U'5')
            slots.insert(static_cast<std::size_t>(c - U'1'));
    }
    for (std::size_t s : slots) {
        if (s >= rc.size())
            return false;
    }
    if (ex.empty())
        return true;
    // Root letters missing from the template are compared by kind. A weak example letter asks for
    // a weak one, or for a hamza too in first place; a hamza asks for a hamza.
    for (std::size_t p = 0; p < ex.size(); ++p) {
        if (slots.count(p))
            continue;
        const char32_t e = ex[p];
        const char32_t r = rc[p];
        if (is_weak(e)) {
            if (!(is_weak(r) || (p == 0 && is_hamza(r))))
                return false;
        } else if (is_hamza(e)) {
            if (!is_hamza(r))
                return false;
        } else {
            // A dropped strong letter that repeats a visible one must repeat it in the root as
            // well. With example مدد and slots 1 and 2, شدد fits and كتب doesn't. A strong letter
            // that repeats nothing sets no limit.
            for (std::size_t m : slots) {
                if (m < ex.size() && ex[m] == e && r != rc[m])
                    return false;
            }
        }
    }
    return true;
}

std::string attach_suffix(std::string_view stem, std::string_view suffix, std::string_view orth_rule)
{
    if (suffix.empty())
        return std::string(stem);
    const std::string_view kTaMarbuta = "\xD8\xA9";
    const std::string_view kAlefMaqsura = "\xD9\x89";
    const std::string_view kYeh = "\xD9\x8A";
    const auto drop_last = [](std::string_view s) {
        std::u32string chars = to_chars(s);
        if (!chars.empty())
            chars.pop_back();
        return from_chars(chars);
    };
    // A closing ة opens into ت before a suffix under any rule name, so this comes before the rules
    // are looked at.
    if (ends_with(stem, kTaMarbuta))
        return drop_last(stem) + "\xD8\xAA" + std::string(suffix);
    // The alef maksura is written as a plain alef once it is no longer final: فتى with ه gives
    // فتاه.
    if (orth_rule == "MAQSUR" && ends_with(stem, kAlefMaqsura))
        return drop_last(stem) + "\xD8\xA7" + std::string(suffix);
    if (orth_rule == "MANQUS" && ends_with(stem, kYeh) && suffix == kYeh)
        return std::string(stem) + "\xD8\xA7\xD9\x8A";
    // Reached when marks follow the ة. The loop steps back over them to the last letter, changes
    // it if it is ة, and leaves the marks in place.
    if (orth_rule == "TAA_MARBUTA") {
        std::u32string chars = to_chars(stem);
        for (std::size_t i = chars.size(); i-- > 0;) {
            if (chars[i] >= text::kFathatan && chars[i] <= text::kSukun)
                continue;
            if (chars[i] == 0x0629)
                chars[i] = 0x062A;
            break;
        }
        return from_chars(chars) + std::string(suffix);
    }
    // The plural loses its nun before a pronoun: معلمون with ه gives معلموه. Before ي the waw goes
    // too, giving معلمي.
    if (orth_rule == "SOUND_MASC_PLURAL" && stem.size() >= 4 && ends_with(stem, "\xD9\x88\xD9\x86")) {
        std::u32string chars = to_chars(stem);
        if (suffix == kYeh) {
            chars.resize(chars.size() - 2);
            return from_chars(chars) + std::string(kYeh);
        }
        chars.pop_back();
        return from_chars(chars) + std::string(suffix);
    }
    return std::string(stem) + std::string(suffix);
}

// The tests run from the most specific ending to the default, and the first that holds decides.
// Sizes named bytes count UTF-8, two for an Arabic letter, while b counts letters.
std::string weak_ending_class(const NounDataSet& data, const Row& entry)
{
    std::string vocalized(json_field_str(entry, "_vocalized"));
    if (vocalized.empty())
        vocalized = std::string(json_field_str(entry, "lemma_vocalized"));
    std::string v = text::strip_final_harakat(vocalized);
    if (data.rule_draft)
        v = text::tidy_vocalized_form(v);
    const std::u32string b = to_chars(text::strip_diacritics(v));
    const std::size_t bytes = text::strip_diacritics(v).size();
    const Row* pattern = find_pattern(data, json_field_str(entry, "pattern_id"));
    const std::string_view e = pattern ? json_field_str(*pattern, "ending_class") : std::string_view();
    const char32_t last = b.empty() ? 0 : b.back();
    if (bytes > 1 && last == 0x0629)
        return "تاء مربوطة";
    // A final alef counts just when the pattern says so, since it may have other origins. Below
    // four letters the spelling tells the root letter: عصا is the waw kind, فتى the yeh kind.
    if (bytes > 1 && (last == 0x0649 || (last == 0x0627 && e == "مقصور"))) {
        if (b.size() < 4)
            return last == 0x0627 ? "مقصور ثلاثي واوي" : "مقصور ثلاثي يائي";
        return "مقصور فوق الثلاثي";
    }
    if (e == "منقوص")
        return "منقوص";
    const std::u32string root = to_chars(json_field_str(entry, "root"));
    // A final yeh is defective when the root ends in one and it has no shadda: قاضي from قضي
    // qualifies, while a doubled yeh ends as "صحيح".
    if (bytes > 1 && last == 0x064A && !root.empty() && (root.back() == 0x0649 || root.back() == 0x064A)) {
        const auto clusters = text::letter_clusters(v);
        if (clusters.empty() || clusters.back().marks.find("\xD9\x91") == std::string::npos)
            return "منقوص";
    }
    if (bytes > 3 && b.size() >= 2 && b[b.size() - 2] == 0x0627 && last == 0x0621) {
        if (pattern && json_field_str(*pattern, "takes_tanween") == "diptote")
            return "ممدود همزته للتأنيث";
        const json::Value* fem = entry.get("_feminine_mamdud");
        if (fem && fem->is_bool() && fem->boolean())
            return "ممدود همزته للتأنيث";
        // Once the feminine cases are out, the root decides: قراء from قرأ has an original hamza,
        // سماء from سمو a converted one. An empty root also counts as converted.
        if (!root.empty() && (root.back() == 0x0621 || root.back() == 0x0623))
            return "ممدود همزته أصلية";
        return "ممدود همزته منقلبة";
    }
    return "صحيح";
}

}
