/*
 * Checks a parser that turns a tab-separated table of Arabic words into requirement entries keyed
 * by bare form. One test loads the shipped file, which is accepted only under its fixed digest.
 * Two others build small tables in memory and pass them through parse_own, so that the parsing
 * rules alone decide the result. The last one checks how a spelling is reduced to its bare form.
 */
#include "proof/arabic/context_requirements.h"

#include "base/sha256.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace calvera::proof {
namespace {

// Hashes the given bytes and passes that digest along with them, so the digest check holds for any
// text.
std::optional<ContextRequirementsTable> parse_own(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return parse_context_requirements_pinned(bytes, base::sha256_hex(std::span(data, bytes.size())));
}

std::string shipped_table()
{
    // Binary mode keeps line endings as stored, since the digest covers the exact bytes.
    std::ifstream in(std::string(CALVERA_SOURCE_DIR) + "/data/arabic/context/context_requirements.tsv", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

constexpr std::string_view kHeader =
    "form_bare\tallomorphs\tgroup\tacts_on\teffect_on_next\trequires\tregister\tconstruction_only\n";

TEST(ContextRequirements, TheShippedTableLoadsUnderItsDigest)
{
    const std::string bytes = shipped_table();
    const auto table = parse_context_requirements(bytes);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->line_count, 54U);
    // Two rows under one bare form, in file order: a preposition and a subjunctive particle.
    ASSERT_EQ(table->entries.at("حتى").size(), 2U);
    EXPECT_EQ(table->entries.at("حتى")[0].group, "jarr");
    EXPECT_EQ(table->entries.at("حتى")[1].group, "nasb");
    EXPECT_EQ(table->entries.at("حتى")[1].effect_on_next, "subjunctive");
    // The spelling without hamza finds every particle it may stand for.
    EXPECT_EQ(table->entries.at("ان").size(), 4U);
    EXPECT_EQ(table->entries.at("الى")[0].acts_on, "noun");
    EXPECT_EQ(table->entries.at("لا")[0].requires_next, "noun_indefinite");
    EXPECT_EQ(table->entries.at("مذ")[0].register_, "classical_rare");
    // Construction-only rows are counted and skipped.
    EXPECT_FALSE(table->entries.contains("لات"));
    EXPECT_FALSE(table->entries.contains("ما"));

    // Any edit of the shipped bytes, even one the parser would take, gives nothing.
    std::string edited = bytes;
    // A trailing blank line is harmless to the parser, so only the digest can refuse it.
    edited += "\n";
    EXPECT_FALSE(parse_context_requirements(edited));
    EXPECT_TRUE(parse_own(edited));
}

TEST(ContextRequirements, ColumnsAreFoundByNameInAnyOrder)
{
    // The unknown "note" column is ignored, and of the two "register" columns the first counts:
    // "msa", not "other".
    const std::string reordered = "note\tregister\trequires\teffect_on_next\tconstruction_only\tacts_on\tgroup\t"
                                  "allomorphs\tform_bare\tregister\n"
                                  "x\tmsa\t\tgenitive\tno\tnoun\tjarr\t\tفي\tother\n";
    const auto table = parse_own(reordered);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->entries.at("في"),
              (std::vector<ContextRequirement>{{"jarr", "noun", "genitive", "", "msa"}}));

    std::string without_register(kHeader);
    // Nine characters are the tab and the name. The row below has seven fields to match, leaving
    // the absent column as the only fault.
    without_register.replace(without_register.find("\tregister"), 9, "");
    without_register += "في\t\tjarr\tnoun\tgenitive\t\tno\n";
    EXPECT_FALSE(parse_own(without_register));
    EXPECT_FALSE(parse_own("Form_bare\tallomorphs\tgroup\tacts_on\teffect_on_next\trequires\tregister\tconstruction_only\n"));
}

TEST(ContextRequirements, RowsFormsAndLineEndings)
{
    std::string text(kHeader);
    // The carriage return must go before the last field is compared, or "yes" would not match and
    // the row would be kept.
    text += "لات\t\tnasikh\tnoun\tnominative_ism\t\tclassical_rare\tyes\r\n";
    text += "\r\n\n";
    text += "لَمْ\t\tjazm\tverb\tjussive\t\tmsa\tYes\r\n";
    text += "لـن\tلن|لَنْ|\tnasb\tverb\tsubjunctive\t\tmsa\tyes \n";
    // Stops after five of eight fields; the rest read as empty, so the row is not skipped.
    text += "لم\t\tjazm\tverb\tjussive\n";
    // Only a mark and a tatweel: the bare form is empty, so the row is counted but adds no entry.
    text += "\u064E\u0640\t\tjazm\tverb\tjussive\t\tmsa\tno\n";
    const auto table = parse_own(text);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->line_count, 5U);
    EXPECT_FALSE(table->entries.contains("لات"));
    // "Yes" and "yes " do not skip; marks and tatweel go; a repeated form adds the row once.
    ASSERT_EQ(table->entries.at("لم").size(), 2U);
    EXPECT_EQ(table->entries.at("لم")[1], (ContextRequirement{"jazm", "verb", "jussive", "", ""}));
    EXPECT_EQ(table->entries.at("لن").size(), 1U);
    EXPECT_EQ(table->entries.size(), 2U);

    // The byte 0xFF never occurs in UTF-8, and it costs the whole table, not just its row.
    EXPECT_FALSE(parse_own(std::string(kHeader) + "\xFF\n"));
    std::string oversize(kMaxContextRequirementsBytes + 1, ' ');
    oversize.replace(0, kHeader.size(), kHeader);
    EXPECT_FALSE(parse_own(oversize));
}

TEST(ContextRequirements, BareFormsKeepHamzaAndTheOtherMarks)
{
    EXPECT_EQ(bare_arabic_form("إِنَّ"), "إن");
    EXPECT_EQ(bare_arabic_form("هٰذَا"), "هذا");
    EXPECT_EQ(bare_arabic_form("كـتـاب"), "كتاب");
    // The combining madda stays and is not composed with its alif.
    EXPECT_EQ(bare_arabic_form("ا\u0653"), "ا\u0653");
    EXPECT_EQ(bare_arabic_form("أَمَامَ"), "أمام");
}

}
}
