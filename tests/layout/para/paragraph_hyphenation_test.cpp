// Automatic hyphenation in justified paragraphs laid out with the installed faces and the
// installed English patterns.

#include "layout/para/paragraph_layout.h"

#include "paragraph_layout_fixtures.h"

#include "proof/hyphen/hyphenator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace calvera::layout {
namespace {

using namespace paragraph_layout_fixtures;

// GTEST_SKIP returns from the function it stands in, so this works only directly in a test body
// and must come before any layout; in a helper it would leave the test running. The faces are
// checked first, and their own skip returns the same way.
#define REQUIRE_PATTERNS()                                                                           \
    do {                                                                                             \
        REQUIRE_FACES();                                                                             \
        if (!proof::hyphen::language_patterns(proof::hyphen::HyphenLang::English))                   \
            GTEST_SKIP() << "the English hyphenation patterns are not installed (scripts/setup installs them)"; \
    } while (0)

// Kept to ASCII, so that a byte offset from a line indexes one letter here.
constexpr std::string_view kText =
    "International organizations responsible for environmental administration increasingly "
    "recommend comprehensive documentation of unconventional methodologies, particularly where "
    "interdisciplinary collaboration between universities, governmental departments and independent "
    "laboratories determines the characteristics of experimental infrastructure. Nevertheless, "
    "considerable uncertainty surrounds the implementation of standardized procedures.";

// Many long words: enough hyphenated line ends to show the consecutive limit.
std::string generated_text()
{
    static constexpr std::string_view kWords[] = {
        "extraordinarily", "responsibilities", "internationalization", "characteristically",
        "incomprehensibility", "representatives", "telecommunication", "uncharacteristic",
        "misunderstanding", "electromagnetic", "photographically", "interdisciplinary",
    };
    std::string text;
    for (int i = 0; i < 60; ++i) {
        if (!text.empty())
            text += ' ';
        // 7 shares no factor with the 12 words, so the steps 0, 7, 2, 9 and so on visit each word
        // once before repeating, and 60 words make five rounds.
        text += kWords[(i * 7) % std::size(kWords)];
    }
    return text;
}

doc::Paragraph justified(std::string_view text)
{
    return paragraph_of(text, [](doc::ParaProps& p) { p.align = doc::ParaAlign::Justify; });
}

ParaLayout lay_out(const doc::Paragraph& paragraph, float width, bool hyphenate, std::uint32_t limit = 0,
                   float zone = 18)
{
    // Each call gets its own document, so the settings of one layout don't reach the next. With a
    // limit of 0, runs of hyphens may pass 2, as the consecutive-limit test expects.
    Env e(width);
    auto& s = e.document.settings.make_mut();
    s.autoHyphenation = hyphenate;
    s.consecutiveHyphenLimit = limit;
    s.hyphenationZone = zone;
    e.env.document = &e.document;
    return layout_paragraph(paragraph, e.env);
}

// The widest stretched space of the lines that justification widens (all but the last).
float largest_gap(const ParaLayout& para)
{
    float widest = 0;
    // Writing the bound as l + 1 keeps it from wrapping round when there are no lines.
    for (std::size_t l = 0; l + 1 < para.lines.size(); ++l) {
        const LayoutLine& line = para.lines[l];
        for (std::size_t i = line.first_cluster; i + 1 < line.end_cluster; ++i) {
            // Justification shows in the positions, so the gap is the distance to the next cluster
            // rather than the space's advance. A space that closes the line is left out by the i +
            // 1 bound.
            if (para.clusters[i].kind == ClusterKind::Space)
                widest = std::max(widest, line.positions[i + 1 - line.first_cluster] - line.positions[i - line.first_cluster]);
        }
    }
    return widest;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

TEST(ParagraphHyphenation, JustifiedTextSetsTighterWithHyphens)
{
    REQUIRE_PATTERNS();
    const doc::Paragraph paragraph = justified(kText);
    const ParaLayout off = lay_out(paragraph, 200, false);
    const ParaLayout on = lay_out(paragraph, 200, true);
    EXPECT_TRUE(off.hyphen_points.empty());
    EXPECT_FALSE(on.hyphen_points.empty());
    EXPECT_LE(on.lines.size(), off.lines.size());
    EXPECT_LT(largest_gap(on), largest_gap(off));

    std::size_t hyphenated = 0;
    for (const LayoutLine& line : on.lines) {
        if (!line.hyphenated)
            continue;
        ++hyphenated;
        // The line ends inside a word and draws a hyphen after its last letter.
        ASSERT_LT(line.end, kText.size());
        // The assertion above has to stop the test first, because kText[line.end] would otherwise
        // read past the text.
        EXPECT_TRUE(is_letter(kText[line.end - 1]) && is_letter(kText[line.end]));
        EXPECT_GT(line.hyphen_width, 0);
        EXPECT_NE(line.hyphen_glyph, 0u);
        // The closing position includes the hyphen: a last letter at 191 with an advance of 5 and
        // a hyphen of 4 ends at 200.
        EXPECT_FLOAT_EQ(line.positions.back(),
                        line.positions[line.positions.size() - 2] + on.clusters[line.end_cluster - 1].advance +
                            line.hyphen_width);
    }
    EXPECT_GT(hyphenated, 0u);
    for (const LayoutLine& line : off.lines)
        EXPECT_FALSE(line.hyphenated);
}

TEST(ParagraphHyphenation, NoMoreConsecutiveHyphensThanTheLimit)
{
    REQUIRE_PATTERNS();
    const doc::Paragraph paragraph = justified(generated_text());
    auto longest_run = [](const ParaLayout& para) {
        std::size_t run = 0;
        std::size_t longest = 0;
        // Looks at the first 20 lines at most. A line without a hyphen resets the run: yes, yes,
        // no, yes counts 1, 2, 0, 1 and gives 2.
        for (std::size_t l = 0; l < std::min<std::size_t>(para.lines.size(), 20); ++l) {
            run = para.lines[l].hyphenated ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest;
    };
    const ParaLayout free = lay_out(paragraph, 200, true, 0);
    const ParaLayout limited = lay_out(paragraph, 200, true, 2);
    ASSERT_GE(limited.lines.size(), 20u);
    EXPECT_GT(longest_run(free), 2u);  // the text does call for more
    EXPECT_LE(longest_run(limited), 2u);
    // Without this check, a layout that dropped all hyphens would meet the limit too.
    EXPECT_GT(longest_run(limited), 0u);
}

TEST(ParagraphHyphenation, TheZoneGivesUpHyphensThatSaveLittle)
{
    REQUIRE_PATTERNS();
    const doc::Paragraph paragraph = justified(kText);
    auto hyphenated = [](const ParaLayout& para) {
        return std::count_if(para.lines.begin(), para.lines.end(), [](const LayoutLine& l) { return l.hyphenated; });
    };
    const ParaLayout narrow_zone = lay_out(paragraph, 200, true, 0, 0);
    // A zone as wide as the column: every word break leaves less room than that.
    const ParaLayout wide_zone = lay_out(paragraph, 200, true, 0, 200);
    EXPECT_GT(hyphenated(narrow_zone), 0);
    EXPECT_EQ(hyphenated(wide_zone), 0);
    // A wider zone may drop hyphens but should not add them, so zone 0 has at least as many as
    // zone 18.
    EXPECT_GE(hyphenated(narrow_zone), hyphenated(lay_out(paragraph, 200, true, 0, 18)));
}

TEST(ParagraphHyphenation, CapitalsOnlyWordsFollowTheSetting)
{
    REQUIRE_PATTERNS();
    const doc::Paragraph paragraph = paragraph_of("INTERNATIONAL ORGANIZATIONS Internationally");
    Env e(400);
    auto& s = e.document.settings.make_mut();
    s.autoHyphenation = true;
    s.hyphenateCaps = false;
    const ParaLayout off = layout_paragraph(paragraph, e.env);
    // Hyphen points are cluster indices, so the offset is looked up through the cluster. The two
    // capital words and their spaces take 13 + 1 + 13 + 1 = 28 bytes, where the third word starts.
    // An empty list would pass this loop, hence the check after it.
    for (std::uint32_t c : off.hyphen_points)
        EXPECT_GE(off.clusters[c].start, 28u);  // only the capitalised word
    EXPECT_FALSE(off.hyphen_points.empty());
    e.document.settings.make_mut().hyphenateCaps = true;
    const ParaLayout on = layout_paragraph(paragraph, e.env);
    EXPECT_GT(on.hyphen_points.size(), off.hyphen_points.size());
}

TEST(ParagraphHyphenation, NonBreakingHyphensAndSoftHyphens)
{
    REQUIRE_PATTERNS();
    // U+2011 never breaks; U+00AD always may, with automatic hyphenation off.
    const std::string text = "well\xE2\x80\x91known co\xC2\xADoperation";
    const doc::Paragraph paragraph = paragraph_of(text);
    const ParaLayout para = lay_out(paragraph, 400, false);
    ASSERT_EQ(para.hyphen_points.size(), 1u);
    // The soft hyphen takes two bytes, 15 and 16, and the break comes after it, at 17.
    EXPECT_EQ(para.clusters[para.hyphen_points[0]].end, text.find("\xC2\xAD") + 2);
    for (const Cluster& c : para.clusters) {
        // Covers the cluster before the non-breaking hyphen, ending at 4, and the hyphen's own,
        // ending at 7, so a break is refused on both sides.
        if (c.end == text.find("\xE2\x80\x91") || c.end == text.find("\xE2\x80\x91") + 3) {
            EXPECT_FALSE(c.break_after);
        }
    }
}

}
}
