#include "engines/cv-grammar/tester/case_tester.h"

#include "base/sha256.h"
#include "engines/engine-dalilex/adapter/dictionary_adapter.h"
#include "engines/engine-dalilex/dataset/data_set.h"


#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace calvera::cvgrammar::tester {
namespace {

namespace fs = std::filesystem;

const fs::path kCasePack = fs::path(CALVERA_BINARY_DIR) / "data" / "arabic" / "lex" / "ar-case.pack";
const fs::path kSeedDelivery = fs::path(CALVERA_BINARY_DIR) / "data" / "arabic" / "engine";

std::string seed_readings_hash()
{
    dalilex::dataset::DictionaryEngineConfig config;
    config.verbs_db = (kSeedDelivery / "db" / "verbs.db").string();
    config.sources = {"arabize", "rule-draft"};
    config.derived_db = (kSeedDelivery / "db" / "derived.db").string();
    config.nouns_db = (kSeedDelivery / "db" / "nouns.db").string();
    auto manifest = dalilex::dataset::validate_readings_data_set(config, {.skip_names = true});
    EXPECT_TRUE(manifest) << (manifest ? "" : manifest.error().message());
    return manifest ? std::string(manifest->get("data_hash")->str()) : std::string();
}

TesterSources seed_sources(bool with_readings)
{
    std::ifstream in(kCasePack, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TesterSources s;
    s.pack_candidates = {(kCasePack.parent_path() / "missing.pack").string(), kCasePack.string()};
    s.pack_sha256 = base::sha256_hex(bytes);
    s.pack_size = bytes.size();
    if (with_readings) {
        s.readings_candidates = {(kSeedDelivery / "db").string()};
        s.readings_sha256 = seed_readings_hash();
    }
    return s;
}

const json::Value* member(const json::Value& v, std::string_view key) { return v.get(key); }

TEST(CaseTester, RowsFollowTheSentencesAndCarryTheRoleAnalysisCases)
{
    // إنّ الرجلَ كريمٌ: the noun of inna is accusative, its predicate nominative. The particle is
    // written with its vowels (a bare إن may as well be the conditional or negating in, which governs
    // no noun) and the predicate with its tanwin (without it, كريم may be definite by annexation).
    const std::string text = "إِنَّ الرجل كريمٌ\n ذهب الطالب";
    auto got = tester_case_worker(text, seed_sources(false));
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(member(*got, "reportKey")->str(), "tester.caseEndings");
    EXPECT_EQ(member(*got, "packFile")->str(), "nvlex-ar-core-tester-beta2-20261118r4.pack");
    EXPECT_EQ(member(*got, "packSha256")->str(), seed_sources(false).pack_sha256);
    const json::Array& rows = *member(*got, "endingRows")->as_array();
    ASSERT_EQ(rows.size(), 5u);
    const std::size_t second = text.find(" ذهب");
    struct Want {
        const char* word;
        std::size_t start;
        std::size_t sentence;
        const char* label;  // nullptr: no case
    };
    const Want want[] = {{"إِنَّ", 0, 0, nullptr},
                         {"الرجل", text.find("الرجل"), 0, "منصوب (accusative)"},
                         {"كريمٌ", text.find("كريمٌ"), 0, "مرفوع (nominative)"},
                         {"ذهب", text.find("ذهب"), second, nullptr},
                         {"الطالب", text.find("الطالب"), second, nullptr}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(want[i].word);
        EXPECT_EQ(member(rows[i], "word")->str(), want[i].word);
        EXPECT_EQ(member(rows[i], "start")->as_u64(), want[i].start);
        EXPECT_EQ(member(rows[i], "end")->as_u64(), want[i].start + std::string_view(want[i].word).size());
        EXPECT_EQ(member(rows[i], "sentenceStart")->as_u64(), want[i].sentence);
        if (want[i].label) {
            ASSERT_TRUE(member(rows[i], "caseLabel")->is_string());
            EXPECT_EQ(member(rows[i], "caseLabel")->str(), want[i].label);
        }
        // Two of the first sentence's three words carry vowels; the second sentence carries none.
        EXPECT_EQ(member(rows[i], "lessCertainNoVowels")->boolean(), want[i].sentence != 0);
        EXPECT_TRUE(member(rows[i], "proposedMark")->is_null());
        EXPECT_TRUE(member(rows[i], "readingsDataHash")->is_null());  // no readings data set given
        EXPECT_EQ(member(rows[i], "enginesTag")->str(), "engines-cv-tester-20261118c");
    }
    // The noun of inna names the particle that governs it.
    ASSERT_TRUE(member(rows[1], "governorWord"));
    EXPECT_EQ(member(rows[1], "governorWord")->str(), "إِنَّ");
    EXPECT_FALSE(member(rows[0], "governorWord")) << "the particle itself has no governor";
    // The second sentence opens with the space after the line feed; its token counts from the text's start.
    EXPECT_EQ(text[second], ' ');

    // With the seed readings data set the rows name its digest; the seed knows no definite form that
    // both sources agree on here, so nothing is proposed.
    auto with_readings = tester_case_worker(text, seed_sources(true));
    ASSERT_TRUE(with_readings) << with_readings.error();
    for (const json::Value& row : *member(*with_readings, "endingRows")->as_array()) {
        EXPECT_EQ(member(row, "readingsDataHash")->str(), seed_sources(true).readings_sha256);
        EXPECT_TRUE(member(row, "proposedMark")->is_null());
    }

    auto empty = tester_case_worker("", seed_sources(false));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(member(*empty, "endingRows")->as_array()->empty());
    EXPECT_EQ(member(*empty, "packSize")->as_u64(), seed_sources(false).pack_size);
    // A text ending in a terminator makes no empty last sentence.
    auto ended = tester_case_worker("ذهب الطالب.\n", seed_sources(false));
    ASSERT_TRUE(ended);
    EXPECT_EQ(member(*ended, "endingRows")->as_array()->size(), 2u);
}

TEST(CaseTester, BuildPinsTheReadingsDataSetItMakes)
{
    // The pin is the data digest of the delivery the build makes, as the adapter computes it: a data
    // file changed without the pin following would leave the worker standing down in every build.
    const std::string made = seed_readings_hash();
    ASSERT_EQ(made.size(), 64u);
    EXPECT_EQ(built_readings_data_hash(), made);
    if (shipped_readings_data_hash() != built_readings_data_hash())
        GTEST_SKIP() << "this build accepts another readings data set";

    // Copied where an installation keeps it (new file times, another folder), the same delivery is
    // found from the resource folder and accepted under the pin.
    const fs::path resources = fs::path(::testing::TempDir()) / "readings-pin-resources";
    fs::remove_all(resources);
    const fs::path delivery = resources / "dictionaries" / "arabic-readings";
    fs::create_directories(delivery);
    fs::copy(kSeedDelivery / "db", delivery / "db", fs::copy_options::recursive);
    fs::copy(kSeedDelivery / "data", delivery / "data", fs::copy_options::recursive);
    const TesterSources sources = installed_tester_sources(resources.string(), std::nullopt);
    EXPECT_EQ(sources.readings_sha256, made);
    ASSERT_FALSE(sources.readings_candidates.empty());
    EXPECT_EQ(sources.readings_candidates.front(), (delivery / "db").string());
    auto opened = dalilex::adapter::open_dalilex_engine(sources.readings_candidates.front(), sources.readings_sha256);
    ASSERT_TRUE(opened) << opened.error().text();
    EXPECT_EQ(opened->data_hash, made);
    fs::remove_all(resources);
}

TEST(CaseTester, RefusalsCarryTheirTexts)
{
    TesterSources none = seed_sources(false);
    none.pack_candidates = {(kCasePack.parent_path() / "missing.pack").string(), kCasePack.parent_path().string()};
    EXPECT_EQ(tester_case_worker("ذهب", none).error(), "Tester case data is not installed");
    TesterSources wrong = seed_sources(false);
    wrong.pack_sha256 = std::string(64, '0');
    const auto refused = tester_case_worker("ذهب", wrong);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("Tester case data could not be opened: ")) << refused.error();

    std::string many;
    for (int i = 0; i < 500; ++i)
        many += "و ";
    ASSERT_TRUE(tester_sentence_tokens(many));
    EXPECT_EQ(tester_sentence_tokens(many)->size(), 500u);
    EXPECT_EQ(tester_case_worker(many + "و", seed_sources(false)).error(), "bad parameters: Tester case sentence has too many tokens");
    EXPECT_EQ(tester_sentence_tokens(std::string(kMaxTesterBytes, 'a'))->size(), 1u);
    EXPECT_EQ(tester_sentence_tokens(std::string(kMaxTesterBytes + 1, 'a')).error().display(),
              "bad parameters: Tester case sentence is too long");
    // A repeated word gets its own range.
    const auto twice = tester_sentence_tokens("  قال قال\u00A0قال ");
    ASSERT_TRUE(twice);
    ASSERT_EQ(twice->size(), 3u);
    EXPECT_EQ((*twice)[1].start, 2u + std::string_view("قال ").size());
    EXPECT_EQ((*twice)[2].start, (*twice)[1].end + std::string_view("\u00A0").size());
}

TEST(CaseTester, EndingMarksAndUnvowelledText)
{
    const struct {
        const char* word;
        std::vector<char32_t> marks;
    } endings[] = {
        {"كِتَابًا", {0x064B}},        // the alef after a tanwin fath is not the ending
        {"مُدَرِّسٌ ", {0x064C}},       // trailing white space trimmed
        {"الحَقُّ", {0x064F}},          // the shadda is passed over
        {"كتاب", {}},
        {"عَصَا", {}},                 // an alef after a fatha is a letter
        {"لَمْ", {0x0652}},
    };
    for (const auto& e : endings)
        EXPECT_EQ(trailing_case_marks(e.word), e.marks) << e.word;
    EXPECT_TRUE(text_lacks_harakat("ذهب الطالبُ إلى المدرسة"));    // one word of four
    EXPECT_FALSE(text_lacks_harakat("ذهبَ الطالبُ إلى المدرسة"));  // two of four
    EXPECT_FALSE(text_lacks_harakat("... ، !"));
}

}
}
