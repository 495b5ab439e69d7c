/*
 * Checks the case-ending code from the loading of its pack to the vowel written on a word. A pack
 * loads only with the expected size and SHA-256; the role records of a sentence become one
 * CaseEndingToken per word; a verdict then weighs that token against the readings of the word and
 * gives either the word with its vowel or a refusal code. The table tests feed each step by hand,
 * while SeedCasePack runs them in sequence on one pack shared by the suite. The seed pack must
 * already stand under CALVERA_BINARY_DIR.
 */
#include "engines/engine-dalilex/case_ending/case_ending.h"

#include "base/sha256.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace calvera;
using namespace calvera::dalilex::case_ending;
using orq::roles::LatticeReading;
using orq::roles::LatticeToken;
using orq::roles::PosClass;
using orq::roles::TokenSplit;

std::string seed_pack_path() { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/orq/seed.orqpack"; }

// A file that cannot be opened gives an empty string, not an error, so a caller that needs the
// file has to test for that. Binary mode matters because the size and digest are taken from these
// exact bytes.
std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string sha256_hex(const std::string& bytes)
{
    base::Sha256 d;
    d.update(bytes.data(), bytes.size());
    return d.finish_hex();
}

// Gives each test an empty folder named after the test, so that tests running side by side do not
// meet in the temporary directory. What an interrupted run left there is removed before the folder
// is made again.
class CasePackFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("case-pack-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(CasePackFixture, RefusesAFileThatIsNotThePinnedOne)
{
    const std::string missing = (m_dir / "absent.orqpack").string();
    // The digest and the size play no part here: the open fails first, and the error carries the
    // system's reason in parentheses.
    auto absent = load_case_pack(missing, std::string(64, '0'), 10);
    ASSERT_FALSE(absent);
    EXPECT_EQ(fmt_case_pack_error(absent.error()), "case pack missing or unreadable: " + missing + " (No such file or directory)");

    const std::string path = (m_dir / "pack.orqpack").string();
    // The stream is a temporary, closed at the end of this statement, so all 17 bytes are on disk
    // before the pack is loaded.
    std::ofstream(path, std::ios::binary) << "not a pack at all";
    // The text has 17 bytes: a pin of 18 below stops at the size, and a pin of 17 gets past it to
    // the digest.
    const std::string digest = sha256_hex("not a pack at all");
    // The size is tested first: a short file with a wrong digest reports its size.
    auto short_one = load_case_pack(path, std::string(64, 'f'), 18);
    ASSERT_FALSE(short_one);
    EXPECT_EQ(short_one.error().kind, CasePackError::Kind::SizeMismatch);
    EXPECT_EQ(fmt_case_pack_error(short_one.error()), "case pack size differs: " + path + " has 17 bytes, expected 18");

    // The message must repeat the expected digest just as it was passed, with its space, capitals
    // and newline, although those are ignored when digests are compared.
    const std::string wrong = " " + std::string(64, 'A') + "\n";
    auto tampered = load_case_pack(path, wrong, 17);
    ASSERT_FALSE(tampered);
    EXPECT_EQ(fmt_case_pack_error(tampered.error()), "case pack SHA-256 differs: " + path + " is " + digest + ", expected " + wrong);

    // The pinned file, but not a pack the engine can read.
    auto unusable = load_case_pack(path, digest, 17);
    ASSERT_FALSE(unusable);
    EXPECT_EQ(unusable.error().kind, CasePackError::Kind::LoadFailed);
    // Only the start is compared, since the reason in parentheses comes from the loader.
    EXPECT_TRUE(fmt_case_pack_error(unusable.error()).starts_with("case pack could not be loaded: " + path + " (")) << fmt_case_pack_error(unusable.error());
}

TEST(CasePack, DigestMatchesWithSpacesAndUpperCase)
{
    const std::string bytes = file_bytes(seed_pack_path());
    ASSERT_FALSE(bytes.empty());
    std::string digest = sha256_hex(bytes);
    // The cast to unsigned char is needed because toupper is undefined for a negative char.
    for (char& c : digest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto pack = load_case_pack(seed_pack_path(), "  " + digest + "\t", bytes.size());
    ASSERT_TRUE(pack) << fmt_case_pack_error(pack.error());
    EXPECT_TRUE(pack->pack);
    EXPECT_TRUE(pack->closed);
    EXPECT_FALSE(pack->switches.empty());
}

TEST(CaseTokens, RoleRecordsBecomeOneAnswerPerToken)
{
    using S = CaseEndingToken::Status;
    struct Case {
        RoleRecord record;
        S status;
        std::uint8_t case_;
        std::string basis, role;
    };
    // The third value of a record picks the basis: 0 closed_list, 1 position, 2 letter_ending, 3
    // order_and_marks; without it the token is Unmapped. The second gives the case, with 3
    // becoming 4, 4 becoming 5, and 5 having no case at all. A governor makes the token Governed
    // only when it is an index inside the sentence: of three words, 0 counts and 7 does not.
    const Case cases[] = {
        {{false, 0, 1, 0, "Fail", false}, S::Governed, 0, "position", "Fail"},
        {{false, 1, 3, 0, "MafulBihi", false}, S::Governed, 1, "order_and_marks", "MafulBihi"},
        {{false, 2, 0, 7, "Majrur", false}, S::NotGoverned, 2, "closed_list", "Majrur"},  // governor outside the sentence
        {{false, 2, 2, std::nullopt, "Majrur", false}, S::NotGoverned, 2, "letter_ending", "Majrur"},
        {{false, 3, 1, std::nullopt, "Mudaf", false}, S::NotGoverned, 4, "position", "Mudaf"},
        {{false, 4, 1, std::nullopt, "Naat", false}, S::NotGoverned, 5, "position", "Naat"},
        {{false, 5, 1, std::nullopt, "Other", false}, S::Unmapped, 0, "", "Other"},
        {{false, 0, std::nullopt, std::nullopt, "Khabar", false}, S::Unmapped, 0, "", "Khabar"},
        {{true, 0, 1, 0, "Fail", false}, S::Unmapped, 0, "", "Fail"},
    };
    for (const Case& c : cases) {
        const CaseEndingToken t = case_token_from_role(c.record, 3);
        SCOPED_TRACE(c.role + " kind " + std::to_string(c.record.case_kind));
        EXPECT_EQ(t.status, c.status);
        EXPECT_EQ(t.role, c.role);
        // For an Unmapped token the table holds a 0 and an empty basis that are not compared, so
        // only its status and role are fixed here.
        if (c.status != S::Unmapped) {
            EXPECT_EQ(t.case_, c.case_);
            EXPECT_EQ(t.basis, c.basis);
        }
    }
    // Index 2 is the last one inside a sentence of three words, so it is kept.
    EXPECT_EQ(case_token_from_role({false, 0, 1, 2, "Fail", false}, 3).governor, 2u);

    // The answers are brought to the token count whatever the number of records: one record for
    // three tokens is followed by two UNMAPPED answers, and three records for two tokens lose the
    // last.
    const auto padded = case_tokens_from_records({{false, 0, 1, std::nullopt, "Fail", false}}, 3);
    ASSERT_EQ(padded.size(), 3u);
    EXPECT_EQ(padded[0].status, S::NotGoverned);
    EXPECT_EQ(padded[1].status, S::Unmapped);
    EXPECT_EQ(padded[2].role, "UNMAPPED");
    EXPECT_EQ(case_tokens_from_records({{}, {}, {}}, 2).size(), 2u);
    const auto none = case_tokens_from_records({}, 2);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[1].role, "UNMAPPED");
}

LatticeReading noun(std::string number = "singular", std::string declension = "")
{
    LatticeReading r;
    r.klass = PosClass::Noun;
    r.number = std::move(number);
    r.declension = std::move(declension);
    return r;
}

// The role stays Fail whatever case number is given, so the expected results below turn on the
// number, the mabni flag, the word and its readings, not on the role.
CaseEndingToken decided(std::uint8_t case_, bool mabni = false)
{
    return CaseEndingToken{CaseEndingToken::Status::NotGoverned, 0, "position", "Fail", mabni, case_};
}

TEST(CaseEndingVerdict, WritesTheVowelOnlyWhereEveryReadingAgrees)
{
    LatticeReading verb;
    verb.klass = PosClass::Verb;
    LatticeReading with_pronoun = noun();
    with_pronoun.pronoun = "هُ";
    struct Case {
        const char* word;
        CaseEndingToken token;
        std::vector<LatticeReading> readings;
        std::optional<TokenSplit> split;
        std::string expected;  // the word written, or the code
    };
    const CaseEndingToken unmapped_token{CaseEndingToken::Status::Unmapped, 0, {}, "UNMAPPED", false, 0};
    // What follows the split-off وَ carries the article, yet the written word does not begin with
    // it, and the expected code is END-NOT-DEFINITE.
    const TokenSplit wa{"الْكِتَابُ", std::string("وَ"), true, false};
    // Case 0 writes a damma, 1 a fatha and 2 a kasra: الْأَصْوَاتُ with case 2 becomes
    // الْأَصْوَاتِ. One unfit reading is enough to refuse, as when a verb stands beside the noun.
    // الَّذِي is both indeclinable and ends in a ya, and its code is the one for the readings, so
    // that test comes ahead of the final letter. A diptote still takes the kasra here, because the
    // word has the article.
    const Case cases[] = {
        {"الْكِتَابُ", unmapped_token, {noun()}, std::nullopt, "END-NOT-CERTAIN"},
        {"الْكِتَابُ", decided(0, true), {noun()}, std::nullopt, "END-MABNI"},
        {"الْكِتَابُ", decided(4), {noun()}, std::nullopt, "END-NOT-NOMINAL-CASE"},
        {"الْكِتَابُ", decided(1), {}, std::nullopt, "END-NO-READING"},
        {"كِتَابٌ", decided(0), {noun()}, std::nullopt, "END-NOT-DEFINITE"},
        {"وَالْكِتَابُ", decided(0), {noun()}, wa, "END-NOT-DEFINITE"},
        {"الْكِتَابُ", decided(0), {noun(), verb}, std::nullopt, "END-NOT-PLAIN-TRIPTOTE"},
        {"الْكِتَابُ", decided(0), {noun(), with_pronoun}, std::nullopt, "END-NOT-PLAIN-TRIPTOTE"},
        {"الَّذِي", decided(0), {noun("singular", "indeclinable")}, std::nullopt, "END-NOT-PLAIN-TRIPTOTE"},
        {"الْكِتَابُ", decided(0), {noun("singular", "defective")}, std::nullopt, "END-NOT-PLAIN-TRIPTOTE"},
        {"الْمُعَلِّمُونَ", decided(0), {noun("plural")}, std::nullopt, "END-NOT-PLAIN-TRIPTOTE"},
        // An unstated number passes unless the word ends like a dual or a sound plural.
        {"الْأَصْوَاتُ", decided(0), {noun("")}, std::nullopt, "END-NOT-PLAIN-TRIPTOTE"},
        {"الْأَصْوَاتُ", decided(2), {noun("singular")}, std::nullopt, "الْأَصْوَاتِ"},
        {"الْكِتَابُ", decided(1), {noun(""), noun("singular", "triptote")}, std::nullopt, "الْكِتَابَ"},
        {"الْمَسَاجِدُ", decided(2), {noun("singular", "diptote")}, std::nullopt, "الْمَسَاجِدِ"},
        {"الْكِتَابٌ", decided(1), {noun()}, std::nullopt, "الْكِتَابَ"},
        {"ٱلْكِتَاب", decided(0), {noun()}, std::nullopt, "ٱلْكِتَابُ"},
        // A final shadda stays before the new vowel, whichever order the old vowel was typed in.
        {"الْحَقّ", decided(1), {noun()}, std::nullopt, "الْحَق\u0651\u064E"},
        {"الْحَق\u0651\u064F", decided(2), {noun()}, std::nullopt, "الْحَق\u0651\u0650"},
        {"الْحَق\u064F\u0651", decided(2), {noun()}, std::nullopt, "الْحَق\u0651\u0650"},
        {"الْعَامّ\u064C", decided(1), {noun()}, std::nullopt, "الْعَام\u0651\u064E"},
        {"الْعَصَا", decided(0), {noun()}, std::nullopt, "END-FINAL-LETTER"},
        {"الْهُدَى", decided(0), {noun()}, std::nullopt, "END-FINAL-LETTER"},
        {"الْقَاضِي", decided(2), {noun()}, std::nullopt, "END-FINAL-LETTER"},
        {"الْعَدُوّ", decided(0), {noun()}, std::nullopt, "END-FINAL-LETTER"},
        {"السَّمَاءُ", decided(1), {noun()}, std::nullopt, "السَّمَاءَ"},
        {"الْجَزَائِرُ", decided(2), {noun()}, std::nullopt, "الْجَزَائِرِ"},
        {"الْقَهْوَةٌ", decided(0), {noun()}, std::nullopt, "الْقَهْوَةُ"},
        {"الْمَكْتَبَاتُٰ", decided(0), {noun()}, std::nullopt, "END-FINAL-LETTER"},  // a mark other than shadda after the vowel
        {"الx", decided(0), {noun()}, std::nullopt, "END-FINAL-LETTER"},
    };
    for (const Case& c : cases) {
        LatticeToken lattice{c.word, c.readings, c.split};
        const CaseEndingVerdict v = verdict_from_readings(c.word, c.token, lattice);
        // One column serves both outcomes: when a word was written it is compared and the code is
        // not looked at, otherwise the code is.
        EXPECT_EQ(v.word.value_or(v.code), c.expected) << c.word << " case " << int(c.token.case_);
    }
}

TEST(CaseEndingText, BareWordsSuffixesAndArticle)
{
    EXPECT_EQ(bare_word("الْمُعَلِّمُونَـٰ"), "المعلمون");
    EXPECT_TRUE(ends_with_inflecting_suffix("الْمُعَلِّمِينَ"));
    EXPECT_TRUE(ends_with_inflecting_suffix("كِتَابَانِ"));
    EXPECT_FALSE(ends_with_inflecting_suffix("الْبَيْتُ"));
    // The alef may be a wasla, but both letters of the article are needed: لَبَنٌ has the lam
    // without an alef before it, and a lone alef is too short.
    EXPECT_TRUE(has_definite_article("ٱلْبَيْتُ"));
    EXPECT_FALSE(has_definite_article("لَبَنٌ"));
    EXPECT_FALSE(has_definite_article("ا"));
    // A vowel needs a letter to sit on. An empty word has none, and neither has a word made of a
    // single damma.
    EXPECT_EQ(apply_case_vowel("", 0x064F), std::nullopt);
    EXPECT_EQ(apply_case_vowel("ُ", 0x064F), std::nullopt);
}

class SeedCasePack : public ::testing::Test {
protected:
    // Loading happens once for the suite, and the tests only read the pack. A failed ASSERT leaves
    // this function early with s_pack still null.
    static void SetUpTestSuite()
    {
        // Size and digest are taken from the file itself, so the pin holds for whichever seed pack
        // was built. If the file is absent the bytes are empty and the load below fails with its
        // own message.
        const std::string bytes = file_bytes(seed_pack_path());
        auto loaded = load_case_pack(seed_pack_path(), sha256_hex(bytes), bytes.size());
        ASSERT_TRUE(loaded) << fmt_case_pack_error(loaded.error());
        // Moved to the heap so that it outlives this function; TearDownTestSuite deletes it.
        s_pack = new CasePack(std::move(*loaded));
    }
    static void TearDownTestSuite()
    {
        delete s_pack;
        s_pack = nullptr;
    }
    static CasePack* s_pack;
};
CasePack* SeedCasePack::s_pack = nullptr;

TEST_F(SeedCasePack, SubjectAndObjectOfAVerbalSentence)
{
    // Everything below dereferences the pointer, so the test has to stop here when no pack was
    // stored.
    ASSERT_TRUE(s_pack);
    const std::vector<std::string> tokens = {"كَتَبَ", "الطَّالِبُ", "الدَّرْسَ"};
    // Answers line up with the tokens by index, which is what lets answer[i] be paired with
    // tokens[i] in the verdicts below.
    const auto answer = check_case_ending(*s_pack, tokens);
    ASSERT_EQ(answer.size(), 3u);
    EXPECT_EQ(answer[1].role, "Fail");
    EXPECT_EQ(answer[1].case_, 0);
    EXPECT_EQ(answer[2].role, "MafulBihi");
    EXPECT_EQ(answer[2].case_, 1);
    EXPECT_EQ(case_ending_verdict(*s_pack, tokens[0], answer[0]).code, "END-NOT-CERTAIN");
    EXPECT_EQ(case_ending_verdict(*s_pack, tokens[1], answer[1]).word, "الطَّالِبُ");
    EXPECT_EQ(case_ending_verdict(*s_pack, tokens[2], answer[2]).word, "الدَّرْسَ");
    // The same word without its vowel gets it written.
    EXPECT_EQ(case_ending_verdict(*s_pack, "الدَّرْس", answer[2]).word, "الدَّرْسَ");

    EXPECT_TRUE(check_case_ending(*s_pack, {}).empty());
    // Words in another script still get one answer each, so the indexes stay in step with the
    // input.
    const auto unknown = check_case_ending(*s_pack, {"zzz", "qqq"});
    ASSERT_EQ(unknown.size(), 2u);
    EXPECT_EQ(unknown[0].status, CaseEndingToken::Status::Unmapped);
}

}
