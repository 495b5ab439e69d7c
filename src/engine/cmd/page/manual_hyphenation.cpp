/*
 * Looks for a word that wrapped whole to the next line although its front part and a hyphen would
 * fit on the line before, and reports where it could be divided. The search walks the laid-out
 * lines of the body, keeps the earliest candidate at or after the start position, and tests each
 * division point with hyphen_point_fits. The document is not changed. A candidate exactly at
 * "from" is offered again, so moving on takes a position past the reported one.
 */
#include "engine/cmd/page/manual_hyphenation.h"

#include "base/utf8.h"
#include "doc/story.h"
#include "engine/availability.h"
#include "engine/cmd/routines.h"
#include "engine/layout_caret_geometry.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "layout/doc_layout.h"
#include "layout/page_item.h"
#include "layout/para/para_layout.h"
#include "proof/hyphen/hyphenator.h"

#include <unicode/uchar.h>

#include <array>
#include <optional>

namespace calvera::engine {

namespace {

namespace utf8 = base::utf8;

constexpr char32_t kSoftHyphen = 0x00AD;
constexpr std::size_t kMinWordChars = 5;
constexpr float kHyphenShare = 0.6f;      // of the word's first character: a hyphen's usual width
constexpr float kFallbackHyphen = 6;      // points, when the line cannot say
// Paragraphs in table cells are reached by (table, row, cell) steps before the block index.
constexpr std::size_t kTableStep = 3;

// The options of the hyphenation command: what a reader expects of a word offered by hand.
constexpr proof::hyphen::HyphenationOptions kOptions{5, 2, 2, true};

// Digits, hyphens and spaces end a word, while straight and curly apostrophes stay inside it.
// Nothing between the ASCII letters and 0xAA is alphabetic, so the Unicode lookup is skipped
// there.
bool is_word_char(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0x27;
    return c == 0x2019 || (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
}

bool is_upper_letter(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z';
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE) != 0;
}

// The byte offset of the word's `point`-th character; the word's end when it has fewer.
std::size_t byte_of_char(std::string_view word, std::size_t point)
{
    // Characters can take several bytes: in "été", point 1 is byte 2.
    std::size_t offset = 0;
    for (std::size_t i = 0; i < point && offset < word.size(); ++i)
        offset = utf8::next_boundary(word, offset);
    return offset;
}

// The points and the suggestion count characters from the start of the word, whereas pos holds a
// byte offset in the paragraph.
struct Candidate {
    doc::Pos pos;
    std::string word;
    std::vector<std::size_t> points;
    std::size_t suggest = 0;
};

[[nodiscard]] Result<json::Value> manual_hyphenation(Session& session, const json::Value& params)
{
    doc::Pos start = selection_range(session.selection).first;
    if (const json::Value* from = params.is_object() ? param_member(params, "from") : nullptr; from && !from->is_null()) {
        auto pos = pos_from_json(*from);
        if (!pos)
            return tl::make_unexpected(CommandError::bad_params("bad `from`"));
        start = *pos;
    }
    const bool caps = session.document.settings->hyphenateCaps;
    // The runs and lines visited below belong to this layout, so it is held until the search ends.
    const layout::SharedDocLayout layout = session_layout(session);

    std::optional<Candidate> best;
    for (const layout::LayoutPage& page : layout->pages) {
        for (const layout::PageItem& item : page.body) {
            // A path has one step for a top-level paragraph, 4 inside a table cell and 7 in a
            // nested table, so the remainder by 3 must be 1.
            const auto* run = std::get_if<layout::LineRun>(&item.value);
            if (!run || run->story != doc::StoryRef::body() || !run->para || run->path.size() % kTableStep != 1)
                continue;
            const doc::Paragraph* paragraph = doc::paragraph_at(session.document, run->story, run->path);
            if (!paragraph)
                continue;
            const layout::ParaLayout& para = *run->para;
            const std::string_view text = paragraph->text();
            const std::size_t end_line = std::min<std::size_t>(run->end_line, para.lines.size());
            for (std::size_t j = std::max<std::size_t>(run->first_line, 1); j < end_line; ++j) {
                const layout::LayoutLine& previous = para.lines[j - 1];
                const layout::LayoutLine& line = para.lines[j];
                if (previous.end_kind != layout::LineEnd::Wrapped || previous.hyphenated)
                    continue;
                // Only a strictly earlier position replaces the best one, so the result does not
                // depend on the order in which the layout lists its runs.
                doc::Pos pos{run->story, run->path, line.start};
                if (pos_before(pos, start) || (best && !pos_before(pos, best->pos)))
                    continue;
                // The offset comes from the layout but is used on the paragraph's text, so it must
                // lie within the text and not inside a character.
                const std::size_t off = line.start;
                if (off > text.size() || !utf8::is_char_boundary(text, off))
                    continue;
                std::size_t end = off;
                std::size_t chars = 0;
                bool all_upper = true;
                while (end < text.size()) {
                    const auto d = utf8::decode(text, end);
                    if (!d.valid || !is_word_char(d.scalar))
                        break;
                    all_upper = all_upper && is_upper_letter(d.scalar);
                    ++chars;
                    end += d.length;
                }
                // A soft hyphen is not a word character and so ends the scan above. A word that
                // already holds one has its division point and is not offered.
                if (end < text.size() && utf8::decode(text, end).scalar == kSoftHyphen)
                    continue;
                if (chars < kMinWordChars || (!caps && all_upper))
                    continue;
                const std::string_view word = text.substr(off, end - off);
                std::vector<std::size_t> points =
                    proof::hyphen::hyphenation_points(word, kOptions, proof::hyphen::HyphenLang::English);
                if (points.empty())
                    continue;

                const float room = previous.end_x - previous.positions.back();
                // The hyphen's width is estimated from the word's first character: 10 points wide
                // gives 6.
                float hyphen = kFallbackHyphen;
                const auto x0 = layout::line_caret_x(para, j, off);
                const auto x1 = layout::line_caret_x(para, j, utf8::next_boundary(text, off));
                if (x0 && x1)
                    hyphen = kHyphenShare * (*x1 - *x0);
                // The last point that fits wins. With room 40, hyphen 6 and front parts 20, 33 and
                // 38 wide, the needs are 26, 39 and 44, so the second is suggested.
                std::optional<std::size_t> suggest;
                for (std::size_t p : points) {
                    if (hyphen_point_fits(para, j, off, word, p, room, hyphen))
                        suggest = p;
                }
                if (!suggest)
                    continue;
                best = Candidate{std::move(pos), std::string(word), std::move(points), *suggest};
            }
        }
    }
    if (!best)
        return json::Value::object({{"done", true}});
    std::vector<json::Value> points;
    for (std::size_t p : best->points)
        points.emplace_back(static_cast<std::uint64_t>(p));
    return json::Value::object({
        {"points", json::Value(std::move(points))},
        {"pos", pos_value(best->pos)},
        {"suggest", static_cast<std::uint64_t>(best->suggest)},
        {"word", best->word},
    });
}

constexpr ParamSpec kManualHyphenationParams[] = {
    {.name = "from", .type = ParamType::Object,
     .description = "the position to look on from; left out or null, the start of the selection"}};

constexpr std::array kManualHyphenationCommands = {
    CommandSpec{"layout.manualHyphenation", "Manual Hyphenation", "Layout \u203a Page Setup \u203a Hyphenation", "",
                R"({"from"?: Pos|null} → {"word", "pos", "points": [character index], "suggest"} | {"done": true})",
                always_available, manual_hyphenation, false, {}, declare_params(kManualHyphenationParams)},
};

}

// Measures the front part on the line where the word now stands and takes that width as valid for
// the line before. An exact fit passes; if either caret x is unavailable, the point does not fit.
bool hyphen_point_fits(const layout::ParaLayout& para, std::size_t line, std::size_t word_start, std::string_view word,
                       std::size_t point, float room, float hyphen_width)
{
    const auto x0 = layout::line_caret_x(para, line, word_start);
    const auto xp = layout::line_caret_x(para, line, word_start + byte_of_char(word, point));
    return x0 && xp && room >= (*xp - *x0) + hyphen_width;
}

std::span<const CommandSpec> manual_hyphenation_commands() { return kManualHyphenationCommands; }

}
