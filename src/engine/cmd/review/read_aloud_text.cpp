// What Read Aloud speaks: the voices the speech program has, the language of a piece of text, and
// the document text from the reading position cut into sentences.

#include "engine/cmd/review/read_aloud_reader.h"

#include "base/process.h"
#include "base/utf8.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/cmd/edit/past_citation.h"
#include "engine/selection.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

namespace calvera::engine {

namespace utf8 = base::utf8;

namespace {

// Counts lines of the list whether or not they parse, so the heading and malformed lines use up
// the allowance too.
constexpr std::size_t kMaxVoiceLines = 4096;
constexpr std::size_t kMaxVoiceListBytes = 1 << 20;
// Counted in characters, not bytes, and a cut still waits for a blank: 600 characters without one
// stay together.
constexpr std::size_t kLongSentenceChars = 600;
// Length in UTF-8 of U+FFFC, the character that holds an inline object's place in the paragraph
// text.
constexpr std::uint64_t kObjectCharBytes = 3;

// Accepts both separators: "en-US" gives "en" and "pt_BR" gives "pt". With no separator,
// find_first_of returns npos and substr returns the whole tag. The result is a view into `tag`, so
// it must not outlive it.
std::string_view primary_subtag(std::string_view tag)
{
    return tag.substr(0, tag.find_first_of("-_"));
}

bool is_speech_whitespace(char32_t c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ' || base::is_unicode_whitespace(c);
}

// The fields are views into `line` and live only as long as it does. A run of blanks counts as one
// separator, so no field is empty.
std::vector<std::string_view> split_fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n' ||
                                   line[i] == '\v' || line[i] == '\f'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n' ||
                                    line[i] == '\v' || line[i] == '\f'))
            ++i;
        // False only when trailing blanks took the first loop to the end of the line.
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

bool is_unsigned_decimal(std::string_view field)
{
    // from_chars takes no leading plus sign, so one is removed here. "+5" passes, while "+" alone
    // is left empty and fails below.
    if (field.starts_with('+'))
        field.remove_prefix(1);
    if (field.empty() || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // The digits must also fit 32 bits: "4294967295" passes, "4294967296" is out of range and
    // fails.
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return ec == std::errc() && end == field.data() + field.size();
}

bool is_letter_for_language(char32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    // U+00AA is the first letter above ASCII, so digits, punctuation and controls below it are
    // settled without asking ICU.
    return c >= 0xAA && u_isalpha(static_cast<UChar32>(c));
}

// These blocks hold digits and punctuation as well as letters. text_language asks only about
// characters that is_letter_for_language has already accepted, and a new caller would have to do
// the same.
bool is_arabic_letter(char32_t c)
{
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF);
}

// A character listed here is only a candidate. cut_sentences ends the sentence there if a blank or
// the end of the paragraph follows, and for '.' it first rules out abbreviations.
bool is_sentence_end(char32_t c)
{
    switch (c) {
    case '!': case '.': case '?': case 0x060C: case 0x061F: case 0x06D4: case 0x2026: case 0x3002: case 0xFF01:
    case 0xFF1F:
        return true;
    default:
        return false;
    }
}

// Closing quotes and brackets and repeated marks belong to the sentence they close: in `Really?!"
// she` the cut comes after the quotation mark, not after the question mark.
bool is_sentence_follower(char32_t c)
{
    switch (c) {
    case '!': case '"': case '\'': case ')': case '.': case '?': case ']': case 0x00BB: case 0x201D: case 0x2019:
        return true;
    default:
        return false;
    }
}

// The words a full stop follows without ending the sentence.
constexpr std::array<std::string_view, 47> kAbbreviations = {
    "al",   "e.g", "i.e",  "eg",  "ie",   "cf",  "vs",   "etc",    "fig", "figs", "eq",  "eqs",
    "no",   "nos", "p",    "pp",  "vol",  "vols", "ch",  "chap",   "sec", "tab",  "ref", "refs",
    "dr",   "mr",  "mrs",  "ms",  "prof", "st",  "approx", "ca",  "resp", "ed",  "eds",  "suppl",
    "jr",   "sr",  "inc",  "ltd", "co",   "dept", "est", "min",    "max", "viz",  "ibid"};

// `stop` is the index of the full stop. The word before it is collected backwards over letters,
// digits and inner full stops, never past `sentence_start`, so the end of the previous sentence
// can't join it. For the second stop of "e.g." the word is "e.g", which is in the table; for the
// first it is the single letter "e".
bool after_abbreviation(const std::vector<char32_t>& chars, std::size_t sentence_start, std::size_t stop)
{
    std::size_t begin = stop;
    while (begin > sentence_start && (u_isalnum(static_cast<UChar32>(chars[begin - 1])) || chars[begin - 1] == '.'))
        --begin;
    if (begin == stop)
        return false;
    // A single letter is taken as an initial, as in "J. Smith", and doesn't end the sentence. A
    // single digit does not count, so "in step 5. Then" can be cut after the 5.
    if (stop - begin == 1)
        return u_isalpha(static_cast<UChar32>(chars[begin]));
    // The table is in lower case and without the final stop, so the word is brought to that form;
    // "Fig" and "FIG" both find "fig".
    std::string word;
    for (std::size_t i = begin; i < stop; ++i)
        utf8::append(word, static_cast<char32_t>(u_tolower(static_cast<UChar32>(chars[i]))));
    return std::find(kAbbreviations.begin(), kAbbreviations.end(), word) != kAbbreviations.end();
}

// Until none is left: taking out "()" or a blank can bring the pattern together again just before
// the place it was taken out.
void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    // `from` must not be empty, and `to` has to be shorter, or the loop might not end. After a
    // removal the search steps back by one less than the pattern's length: in "(())" the inner
    // pair goes at 1, and the search from 0 finds the pair that has just formed.
    for (std::size_t at = text.find(from); at != std::string::npos;) {
        text.replace(at, from.size(), to);
        at = text.find(from, at >= from.size() - 1 ? at - (from.size() - 1) : 0);
    }
}

// The gaps that left-out citations leave: empty brackets, a blank before punctuation.
void tidy_sentence(std::string& text)
{
    // Order matters. Removing brackets can leave a blank before punctuation or two blanks
    // together, which the later pairs clear: "as shown ( )." becomes "as shown ." and then "as
    // shown.".
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kReplacements = {{
        {"()", ""}, {"[]", ""}, {"( )", ""}, {"[ ]", ""}, {" .", "."}, {" ,", ","}, {" ;", ";"}, {" :", ":"},
        {"  ", " "},
    }};
    for (const auto& [from, to] : kReplacements)
        replace_all(text, from, to);
}

// One paragraph as the reader sees it: each character with the byte range of the document text
// it stands for (an object's carried text stands for the object's whole character).
struct ReadChars {
    // The four vectors run in parallel and must grow together, since one index is used for all of
    // them.
    std::vector<char32_t> chars;
    std::vector<std::uint64_t> from;
    std::vector<std::uint64_t> to;
    std::vector<std::size_t> run_of;  // index of the run the character lies in
};

// Half-open range of bytes in one paragraph's text.
struct ByteSpan {
    std::uint64_t start;
    std::uint64_t end;
};

// Reads the characters whose first byte lies in [from, to) and in no skipped span. `skipped` must
// be sorted by start, because both the run cursor and the span cursor only move forward as the
// offset grows.
ReadChars read_paragraph(const doc::Paragraph& paragraph, std::uint64_t from, std::uint64_t to,
                         const std::vector<ByteSpan>& skipped)
{
    ReadChars out;
    const std::string_view text = paragraph.text();
    std::size_t run = 0;
    std::uint64_t run_end = paragraph.runs().empty() ? text.size() : paragraph.runs()[0].len;
    std::size_t skip = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = utf8::decode(text, i);
        const std::uint64_t at = i;
        i += decoded.length;
        // A loop, since a run may be empty: with lengths 5, 0 and 3, byte 5 steps over the second
        // run to the third. The last run takes whatever bytes are left.
        while (at >= run_end && run + 1 < paragraph.runs().size())
            run_end += paragraph.runs()[++run].len;
        if (at < from || at >= to)
            continue;
        // Spans that end at or before this byte can't cover a later one. For a span of 10 to 20,
        // byte 19 is still left out and byte 20 is read.
        while (skip < skipped.size() && skipped[skip].end <= at)
            ++skip;
        if (skip < skipped.size() && skipped[skip].start <= at)
            continue;
        // An object is read as the text it shows. Each character of that text gets the object's
        // own three bytes as its range, so following a word inside it marks the whole object. An
        // object that isn't found, or that carries no text, adds nothing.
        if (decoded.scalar == 0xFFFC) {
            const doc::InlineObject* object = doc::object_at(paragraph, at);
            const std::string_view carried = object ? doc::object_visible_text(*object) : std::string_view();
            for (std::size_t j = 0; j < carried.size();) {
                const auto c = utf8::decode(carried, j);
                j += c.length;
                out.chars.push_back(c.scalar);
                out.from.push_back(at);
                out.to.push_back(at + kObjectCharBytes);
                out.run_of.push_back(run);
            }
            continue;
        }
        out.chars.push_back(decoded.scalar);
        out.from.push_back(at);
        out.to.push_back(i);
        out.run_of.push_back(run);
    }
    return out;
}

// Sentence spans of one paragraph's characters.
std::vector<std::pair<std::size_t, std::size_t>> cut_sentences(const std::vector<char32_t>& chars)
{
    // Spans are half-open index pairs into `chars`, not byte offsets; ReadChars turns them back
    // into document positions.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t start = 0;
    std::size_t i = 0;
    const std::size_t n = chars.size();
    while (i < n) {
        // Keeps text without end marks from becoming one endless utterance. With `start` at 0, a
        // blank at index 599 is the first that can cut, giving the span 0 to 599. The blank itself
        // opens the next span, where trimming removes it.
        if (i + 1 - start >= kLongSentenceChars && is_speech_whitespace(chars[i])) {
            push_trimmed_span(chars, start, i, spans);
            start = i;
            ++i;
            continue;
        }
        if (!is_sentence_end(chars[i])) {
            ++i;
            continue;
        }
        // Only the full stop is ambiguous; the other end marks skip this test.
        if (chars[i] == '.' && after_abbreviation(chars, start, i)) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && is_sentence_follower(chars[j]))
            ++j;
        // Something other than a blank after the mark means the sentence goes on: in "3.14" the
        // stop is followed by 4, so `start` stays where it is and the scan resumes at the 4.
        if (j == n || is_speech_whitespace(chars[j])) {
            push_trimmed_span(chars, start, j, spans);
            start = j;
        }
        i = j;
    }
    // Takes what has no end mark, such as a heading, or text closing with an abbreviation. When
    // the last cut was at the end the span is empty and is not added.
    push_trimmed_span(chars, start, n, spans);
    return spans;
}

}

// The first field must be a number, which turns away the heading of the list. Language, name and
// file are the second, fourth and fifth fields; the third and anything after the fifth are
// ignored. "5 pt_BR M Ana x/pt" gives language "pt-BR", name "Ana" and file "x/pt".
std::optional<VoiceEntry> parse_voice_line(std::string_view line)
{
    const std::vector<std::string_view> fields = split_fields(line);
    if (fields.empty() || !is_unsigned_decimal(fields[0]) || fields.size() < 5)
        return std::nullopt;
    VoiceEntry entry;
    entry.language = std::string(fields[1]);
    std::replace(entry.language.begin(), entry.language.end(), '_', '-');
    entry.name = std::string(fields[3]);
    entry.file = std::string(fields[4]);
    return entry;
}

// Loses the difference between no program and no voices; a caller that needs it asks
// query_installed_voices.
std::vector<VoiceInfo> list_installed_voices(const SpeechPrograms& programs)
{
    return query_installed_voices(programs).value_or(std::vector<VoiceInfo>{});
}

// Asks the programs in order and stops at the first that runs. If that one fails or takes over ten
// seconds, the answer is an empty list and the next program is not tried; nullopt is left for the
// case where none could be run.
std::optional<std::vector<VoiceInfo>> query_installed_voices(const SpeechPrograms& programs)
{
    base::process::Command command;
    command.lookup = base::process::Lookup::SearchPath;
    command.args = {"--voices"};
    command.out = base::process::Stdio::pipe();
    base::process::RunOptions options;
    options.timeout = std::chrono::seconds(10);
    options.keep_output_bytes = kMaxVoiceListBytes;
    for (const std::string& name : programs.names) {
        command.program = name;
        auto ran = base::process::run(command, options);
        if (!ran)
            continue;  // not installed: the next program
        if (!ran->status.success() || ran->timed_out)
            return std::vector<VoiceInfo>{};
        std::vector<VoiceInfo> voices;
        const std::string text = utf8::decode_lossy(ran->out);
        std::size_t lines = 0;
        for (std::size_t at = 0; at < text.size() && lines < kMaxVoiceLines; ++lines) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            if (auto entry = parse_voice_line(std::string_view(text).substr(at, end - at)))
                voices.push_back({entry->file, entry->name, entry->language});
            at = end + 1;
        }
        return voices;
    }
    return std::nullopt;
}

// The run's own tag wins. Otherwise the first letter decides: an Arabic one gives "ar", an ASCII
// one gives English, any other the fallback. With fallback "de-DE", "Haus" gives "en-US" and
// "Über" gives "de-DE"; with "en-GB", "Hello" keeps "en-GB". Text without letters takes the
// fallback, or "en-US" if there is none.
std::string text_language(std::string_view given, std::string_view text, std::optional<std::string_view> fallback)
{
    if (!given.empty())
        return std::string(given);
    const auto fallback_or_english = [&] { return fallback ? std::string(*fallback) : std::string("en-US"); };
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = utf8::decode(text, i);
        i += decoded.length;
        if (!is_letter_for_language(decoded.scalar))
            continue;
        if (is_arabic_letter(decoded.scalar))
            return "ar";
        const bool ascii = decoded.scalar < 0x80;
        if (ascii && (!fallback || !base::equals_ignore_ascii_case(primary_subtag(*fallback), "en")))
            return "en-US";
        return fallback_or_english();
    }
    return fallback_or_english();
}

// Looks at every run, while read_aloud_sentences takes one language per sentence from its first
// character, so a tag found here may belong to no sentence. The set makes the result sorted and
// free of repeats, comparing bytes: "en-US" and "en-us" are two entries.
std::vector<std::string> document_languages(const doc::Document& document, doc::StoryRef story)
{
    std::set<std::string> tags;
    const base::OptStr& fallback = document.styles->defaultChr.lang;
    const std::optional<std::string_view> fallback_tag =
        fallback ? std::optional<std::string_view>(*fallback) : std::nullopt;
    for (const auto& path : doc::story_paragraph_paths(document, story)) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, story, path);
        if (!paragraph)
            continue;
        std::uint64_t at = 0;
        for (const doc::Run& run : paragraph->runs()) {
            const std::string_view text = std::string_view(paragraph->text()).substr(at, run.len);
            at += run.len;
            tags.insert(run.props->lang ? run.props->lang.str() : text_language({}, text, fallback_tag));
        }
    }
    return {tags.begin(), tags.end()};
}

bool same_primary_language(std::string_view a, std::string_view b)
{
    return base::equals_ignore_ascii_case(primary_subtag(a), primary_subtag(b));
}

// Two passes, so an exact match is never lost to a relative that sorts earlier: with "en-GB" and
// "en-US" stored, "en-US" finds its own choice, and "en-AU" takes "en-GB", the first in byte
// order.
std::optional<LanguageVoice> voice_choice_for_language(const std::map<std::string, LanguageVoice, std::less<>>& voices,
                                                       std::string_view tag)
{
    for (const auto& [key, choice] : voices)
        if (base::equals_ignore_ascii_case(key, tag))
            return choice;
    for (const auto& [key, choice] : voices)
        if (same_primary_language(key, tag))
            return choice;
    return std::nullopt;
}

std::optional<VoiceInfo> find_voice_for_language(const std::vector<VoiceInfo>& installed, std::string_view tag,
                                                 std::optional<std::string_view> voice_id)
{
    // A voice chosen by the user is taken or refused, never replaced: if it isn't installed or
    // speaks another language, the result is none.
    if (voice_id) {
        for (const VoiceInfo& voice : installed)
            if (voice.id == *voice_id && same_primary_language(voice.language, tag))
                return voice;
        return std::nullopt;
    }
    for (const VoiceInfo& voice : installed)
        if (base::equals_ignore_ascii_case(voice.language, tag))
            return voice;
    for (const VoiceInfo& voice : installed)
        if (same_primary_language(voice.language, tag))
            return voice;
    return std::nullopt;
}

// A language counts as missing also when its chosen voice can't be used, even if another installed
// voice speaks it. `missing` keeps the first tag met: "fr-CA" followed by "fr-FR" lists only
// "fr-CA".
VoiceCoverage voice_coverage(const std::vector<ReadingSentence>& sentences, const std::vector<VoiceInfo>& installed,
                             const std::map<std::string, LanguageVoice, std::less<>>& voices)
{
    VoiceCoverage coverage;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const std::string& lang = sentences[i].lang;
        const auto choice = voice_choice_for_language(voices, lang);
        std::optional<std::string_view> voice_id;
        // The view points into `choice`, which has to stay alive until the lookup below is done.
        if (choice && choice->voice)
            voice_id = *choice->voice;
        if (find_voice_for_language(installed, lang, voice_id)) {
            coverage.speakable.push_back(i);
            continue;
        }
        const bool listed = std::any_of(coverage.missing.begin(), coverage.missing.end(),
                                        [&](const std::string& tag) { return same_primary_language(tag, lang); });
        if (!listed)
            coverage.missing.push_back(lang);
    }
    return coverage;
}

// Adds nothing for a span that is empty or all blanks, so a span in the list has at least one
// character and starts and ends on a non-blank. read_aloud_sentences relies on this when it reads
// the entries at `s` and `e - 1`.
void push_trimmed_span(const std::vector<char32_t>& chars, std::size_t start, std::size_t end,
                       std::vector<std::pair<std::size_t, std::size_t>>& spans)
{
    end = std::min(end, chars.size());
    while (start < end && is_speech_whitespace(chars[start]))
        ++start;
    while (end > start && is_speech_whitespace(chars[end - 1]))
        --end;
    if (start < end)
        spans.emplace_back(start, end);
}

std::vector<ReadingSentence> read_aloud_sentences(const doc::Document& document, const doc::Pos& start,
                                                  const std::optional<doc::Pos>& limit, bool skip_citations)
{
    std::vector<ReadingSentence> sentences;
    const std::vector<doc::BlockPath> paths = doc::story_paragraph_paths(document, start.story);
    const auto first = std::find(paths.begin(), paths.end(), start.path);
    if (first == paths.end())
        return sentences;
    const std::vector<CitationSpan> citations =
        skip_citations ? story_citations(document, start.story) : std::vector<CitationSpan>{};
    const base::OptStr& fallback = document.styles->defaultChr.lang;
    const std::optional<std::string_view> fallback_tag =
        fallback ? std::optional<std::string_view>(*fallback) : std::nullopt;
    for (auto it = first; it != paths.end(); ++it) {
        const doc::BlockPath& path = *it;
        // The limit can cut a paragraph in the middle, so its own paragraph is still read, up to
        // the limit's offset. The next test stops at a later paragraph that doesn't begin before
        // the limit.
        const bool last = limit && limit->story == start.story && limit->path == path;
        if (limit && !last && it != first && !pos_before(doc::Pos{start.story, path, 0}, *limit))
            break;
        const doc::Paragraph* paragraph = doc::paragraph_at(document, start.story, path);
        if (!paragraph)
            continue;
        // A citation may run over several paragraphs, so its part in this one is worked out: from
        // offset 40 in A through B to offset 5 in C, it skips A from 40 on, all of B and the first
        // 5 bytes of C. The extra 1 puts the end past the last byte of the text.
        std::vector<ByteSpan> skipped;
        for (const CitationSpan& citation : citations) {
            const bool starts_here = citation.start.path == path;
            const bool ends_here = citation.end.path == path;
            const bool covers = pos_before(citation.start, doc::Pos{start.story, path, 0}) &&
                                pos_before(doc::Pos{start.story, path, paragraph->text().size()}, citation.end);
            if (starts_here || ends_here || covers)
                skipped.push_back({starts_here ? citation.start.off : 0,
                                   ends_here ? citation.end.off : paragraph->text().size() + 1});
        }
        std::sort(skipped.begin(), skipped.end(), [](const ByteSpan& a, const ByteSpan& b) { return a.start < b.start; });
        const std::uint64_t from = it == first ? start.off : 0;
        const std::uint64_t to = last ? limit->off : paragraph->text().size();
        const ReadChars read = read_paragraph(*paragraph, from, to, skipped);
        for (const auto& [s, e] : cut_sentences(read.chars)) {
            ReadingSentence sentence;
            // Source entries keep the document's own characters and offsets. They are recorded
            // before tidy_sentence runs, so they can include blanks and brackets that the spoken
            // text no longer has.
            for (std::size_t k = s; k < e; ++k) {
                utf8::append(sentence.text, read.chars[k]);
                const auto bytes = static_cast<std::uint32_t>(read.to[k] - read.from[k]);
                sentence.source.push_back({read.from[k], bytes, read.chars[k]});
            }
            // The run of the first character sets the language for the whole sentence, even if
            // later runs are tagged otherwise.
            const doc::Run& run = paragraph->runs().empty() ? doc::Run{} : paragraph->runs()[read.run_of[s]];
            sentence.lang = text_language(run.props->lang ? *run.props->lang : std::string_view(), sentence.text,
                                          fallback_tag);
            tidy_sentence(sentence.text);
            // The range goes from the first character read to the last, so a citation left out in
            // the middle still lies inside it.
            sentence.start = doc::Pos{start.story, path, read.from[s]};
            sentence.end = doc::Pos{start.story, path, read.to[e - 1]};
            sentences.push_back(std::move(sentence));
        }
        if (last)
            break;
    }
    return sentences;
}

}
