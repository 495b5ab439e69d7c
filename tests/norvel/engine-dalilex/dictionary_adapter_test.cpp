/*
 * Checks that a dictionary folder is opened only when its layout and data digest are as expected,
 * and that JSON answers become typed readings without loss. The folder tests work on a private
 * copy of the seed delivery, while the expected digest is computed from the seed itself, so
 * changes to the copy cannot alter it. Opened engines are compared with the raw readings query
 * field by field. The answer tests at the end need no folder and feed handwritten JSON to the
 * converters. The data folder variable belongs to the whole process, so the fixture clears it
 * before and after each test.
 */
#include "engines/engine-dalilex/adapter/dictionary_adapter.h"
#include "engines/engine-dalilex/readings/readings_query.h"

#include "base/env.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::adapter;

// Tests must only read from here: the fixture copies it and seed_data_hash computes the expected
// digest from it.
const fs::path kSeedDelivery = fs::path(CALVERA_BINARY_DIR) / "data" / "arabic" / "engine";

// The fingerprint of the seed's readings data, as the adapter's own configuration sees it.
std::string seed_data_hash()
{
    dataset::DictionaryEngineConfig config;
    config.verbs_db = (kSeedDelivery / "db" / "verbs.db").string();
    // The digest is compared with the one the adapter reports, so the sources and databases listed
    // here have to agree with the adapter's own setup.
    config.sources = {"arabize", "rule-draft"};
    config.derived_db = (kSeedDelivery / "db" / "derived.db").string();
    config.nouns_db = (kSeedDelivery / "db" / "nouns.db").string();
    // The names list is left out because the adapter reads none.
    auto manifest = dataset::validate_readings_data_set(config, {.skip_names = true});
    EXPECT_TRUE(manifest) << (manifest ? "" : manifest.error().message());
    // A failed validation is recorded as a test failure and then gives an empty string, which
    // avoids dereferencing a missing manifest.
    return manifest ? std::string(manifest->get("data_hash")->str()) : std::string();
}

// Gives each test a writable copy of the seed under engine, with db and data side by side as in
// the delivery. Tests may rename, add or delete files in it freely.
class Delivery : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)base::env::unset(dataset::kDataDirVar);
        m_root = fs::path(::testing::TempDir()) /
                 ("dalilex-delivery-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        fs::copy(kSeedDelivery, m_root / "engine", fs::copy_options::recursive);
    }
    void TearDown() override
    {
        (void)base::env::unset(dataset::kDataDirVar);
        // Runs even when an ASSERT ends the test early, so neither the copy nor the variable
        // reaches the next test.
        fs::remove_all(m_root);
    }
    std::string db() const { return (m_root / "engine" / "db").string(); }
    // Turns both outcomes into text, "opened" or the error, so one comparison covers them. An
    // empty hash stands for the seed's digest.
    std::string refusal(const std::string& folder, std::string_view hash = {})
    {
        // The conditional gives a view into a temporary string, which lives until the end of this
        // statement and so through the call. Keeping that view in a variable first would leave it
        // dangling.
        auto opened = open_dalilex_engine(folder, hash.empty() ? seed_data_hash() : hash);
        return opened ? std::string("opened") : opened.error().text();
    }
    fs::path m_root;
};

TEST_F(Delivery, TheFirstFolderHoldingThePinnedDataIsOpened)
{
    std::string upper = seed_data_hash();
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string missing = (m_root / "nowhere" / "db").string();
    // The pinned digest in capitals names the same data; a folder that is not there is passed over.
    auto opened = first_pinned_dictionary({missing, db()}, upper);
    ASSERT_TRUE(opened.has_value());
    // The digest comes back in lower case although it was pinned in capitals.
    EXPECT_EQ(opened->data_hash, seed_data_hash());
    // Data of another digest is passed over too, and with nothing else the answer is none.
    EXPECT_FALSE(first_pinned_dictionary({db(), missing}, std::string(64, '0')).has_value());
    EXPECT_FALSE(first_pinned_dictionary({}, seed_data_hash()).has_value());
}

TEST_F(Delivery, OpensTheSeedAndAnswersAsTheReadingsQuery)
{
    auto opened = open_dalilex_engine(db(), seed_data_hash());
    ASSERT_TRUE(opened) << opened.error().text();
    EXPECT_EQ(opened->data_hash, seed_data_hash());
    EXPECT_EQ(opened->manifest_hash.size(), 64u);

    for (const char* word : {"كتبت", "فذهبوا", "إليك", "يكتبانه", "عند", "هو", "قرطاس"}) {
        auto typed = readings_json(*opened, word);
        ASSERT_TRUE(typed) << typed.error().text();
        // Uses the ranker, engine, config and options of the opened dictionary, so a difference
        // can only come from the adapter's conversion.
        auto answer = readings::query_readings(*opened->ranker, *opened->engine, opened->config, word, opened->options);
        ASSERT_TRUE(answer);
        const json::Array& raw = *answer->get("readings")->as_array();
        // Stops the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(typed->size(), raw.size()) << word;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const DictionaryReading& t = (*typed)[i];
            const json::Value& r = raw[i];
            const auto text = [&](const char* key) { return std::string(r.get(key)->str()); };
            // The rank is the reading's position in the answer, counted from 0.
            EXPECT_EQ(t.rank, i);
            EXPECT_EQ(t.vocalized, text("vocalized"));
            EXPECT_EQ(t.stem, text("stem"));
            EXPECT_EQ(t.pos, text("pos"));
            EXPECT_EQ(t.pos_fine, text("pos_fine"));
            EXPECT_EQ(t.rank_tier, text("rank_tier"));
            EXPECT_EQ(t.reading_id, text("reading_id"));
            EXPECT_EQ(t.lexeme_id, text("lexeme_id"));
            EXPECT_EQ(t.origin_id, text("origin_id"));
            EXPECT_EQ(t.source, text("source"));
            EXPECT_EQ(t.candidate, r.get("candidate")->boolean());
            EXPECT_EQ(t.via_variant, r.get("via_variant")->boolean());
            // The raw value goes through the same feature_value, so these lines check that each
            // field is taken from the right key; the conversion itself is tested with handwritten
            // answers below.
            EXPECT_EQ(t.lemma, feature_value(r.get("lemma")));
            EXPECT_EQ(t.root, feature_value(r.get("root")));
            EXPECT_EQ(t.person, feature_value(r.get("person")));
            EXPECT_EQ(t.tense, feature_value(r.get("tense")));
            EXPECT_EQ(t.mood, feature_value(r.get("mood")));
            EXPECT_EQ(t.gender.value, feature_value(r.get("gender")));
            EXPECT_EQ(t.number.value, feature_value(r.get("number")));
            EXPECT_EQ(t.state.value, feature_value(r.get("state")));
            // Voice is nested under extras in the raw answer, unlike the other features.
            EXPECT_EQ(t.voice, feature_value(r.get("extras")->get("voice")));
            EXPECT_EQ(t.case_forms.has_value(), r.get("case_forms")->is_object());
            ASSERT_EQ(t.pieces.size(), r.get("pieces")->as_array()->size());
            for (std::size_t p = 0; p < t.pieces.size(); ++p) {
                const json::Value& piece = r.get("pieces")->as_array()->at(p);
                EXPECT_EQ(t.pieces[p].kind, piece.get("kind")->str());
                EXPECT_EQ(t.pieces[p].text, piece.get("text")->str());
                EXPECT_EQ(t.pieces[p].start, piece.get("start")->u64());
                EXPECT_EQ(t.pieces[p].end, piece.get("end")->u64());
                // An affix_id missing from the raw piece has to stay missing, not turn into an
                // empty string.
                EXPECT_EQ(t.pieces[p].affix_id.has_value(), piece.get("affix_id") != nullptr);
            }
        }
    }
    // An error counts as false here, so the expected true results also show that the call
    // succeeds.
    const auto held = [&](std::string_view w) { return readings_json_for_query(*opened, w).value_or(false); };
    EXPECT_TRUE(held("كتبت"));
    EXPECT_TRUE(held("إلى"));
    EXPECT_FALSE(held("قرطاس"));
    auto known = word_knowledge_json(*opened, "حتي");
    ASSERT_TRUE(known);
    EXPECT_EQ(*known, (WordKnowledge{true, true, false}));
    // The adapter reads no names list: a name alone is not known.
    EXPECT_EQ(word_knowledge_json(*opened, "فاطمة").value(), WordKnowledge{});
}

// Spoils the copied delivery one step at a time and puts it back before the next step, so each
// refusal has a single cause. The order matters: a leftover from one step would change the message
// of the next.
TEST_F(Delivery, RefusedLayouts)
{
    // Upper-case letters in the fingerprint do not matter; another fingerprint is named with the found one first.
    std::string upper = seed_data_hash();
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(refusal(db(), upper), "opened");
    const std::string other(64, 'A');
    // The expected digest is also printed in lower case: 64 letters A are reported as 64 letters
    // a.
    EXPECT_EQ(refusal(db(), other), "dictionary data fingerprint " + seed_data_hash() + ", expected " + std::string(64, 'a'));

    // The root folder has no parent that could serve as the delivery.
    EXPECT_EQ(refusal("/"), "dictionary folder layout: missing delivery root");
    fs::rename(m_root / "engine" / "db", m_root / "engine" / "DB");
    EXPECT_EQ(refusal((m_root / "engine" / "DB").string()), "dictionary folder layout: delivery database directory must be db");
    // The name is right again, but it is now a link to the renamed folder, and that alone is
    // refused.
    fs::create_directory_symlink(m_root / "engine" / "DB", m_root / "engine" / "db");
    EXPECT_EQ(refusal(db()), "dictionary folder layout: delivery directory must not be a link");
    // This removes only the link and not the folder behind it; the name must be free before the
    // real folder is moved back.
    fs::remove(m_root / "engine" / "db");
    fs::rename(m_root / "engine" / "DB", m_root / "engine" / "db");

    struct Spoil {
        fs::path path;
        const char* refusal;
    };
    // One file in data, one in db and one in a subfolder with a capital N: the check reaches below
    // the top level and does not depend on letter case. Each file holds a single letter, so the
    // name is what gets it refused.
    const Spoil spoils[] = {
        {"data/proper_names.tsv", "dictionary folder layout: unexpected noun, names file or link"},
        {"db/nouns-old.db", "dictionary folder layout: unexpected noun, names file or link"},
        {"data/bases/Nouns.tsv", "dictionary folder layout: unexpected noun, names file or link"},
    };
    for (const Spoil& s : spoils) {
        std::ofstream(m_root / "engine" / s.path) << "x";
        EXPECT_EQ(refusal(db()), s.refusal) << s.path;
        fs::remove(m_root / "engine" / s.path);
    }
    // Even a link to a file of the same delivery is refused.
    fs::create_symlink(m_root / "engine" / "db" / "verbs.db", m_root / "engine" / "data" / "verbs.db");
    EXPECT_EQ(refusal(db()), "dictionary folder layout: unexpected noun, names file or link");
    fs::remove(m_root / "engine" / "data" / "verbs.db");

    // A noun database that is not the one built with the program.
    const fs::path nouns = m_root / "engine" / "db" / "nouns.db";
    fs::rename(nouns, m_root / "engine" / "db" / "keep");
    EXPECT_EQ(refusal(db()), "dictionary folder layout: No such file or directory");
    // The text begins like an SQLite file, but the digest is taken over the content, so a
    // plausible start is not enough.
    std::ofstream(nouns, std::ios::binary) << "SQLite format 3";
    EXPECT_EQ(refusal(db()), "dictionary folder layout: unapproved noun database SHA256");
    fs::remove(nouns);
    fs::rename(m_root / "engine" / "db" / "keep", nouns);

    // A folder nested 33 levels deep is beyond the walk's bound.
    fs::path deep = m_root / "engine" / "data";
    // The data folder is level 1 and 31 more make 32, which still opens; the one added afterwards
    // is level 33.
    for (int i = 0; i < 31; ++i)
        deep /= "d";
    fs::create_directories(deep);
    EXPECT_EQ(refusal(db()), "opened");
    fs::create_directory(deep / "d");
    EXPECT_EQ(refusal(db()), "dictionary folder layout: delivery depth limit");
    fs::remove_all(m_root / "engine" / "data" / "d");

    // Taken before the variable is set, because seed_data_hash loads readings data too and should
    // not run under the changed setting.
    const std::string hash = seed_data_hash();
    ASSERT_TRUE(base::env::set(dataset::kDataDirVar, "/elsewhere"));
    EXPECT_EQ(refusal(db(), hash), "DALILEX_DATA_DIR is set; unset it so the given folder is used");
    // A variable that is set but empty counts as not set.
    ASSERT_TRUE(base::env::set(dataset::kDataDirVar, ""));
    EXPECT_EQ(refusal(db()), "opened");

    // Comes last because the export folder is not restored. The expected digest can still be
    // computed, as it is read from the seed.
    fs::remove_all(m_root / "engine" / "data" / "export");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the list of paths after it open.
    EXPECT_EQ(refusal(db()).rfind("dictionary: not found: readings-v1: required files are missing: ", 0), 0u);
}

TEST(DictionaryAnswer, TypedReadingsAndTheirRefusals)
{
    // Gives the number of readings as text, or the error text, so good and bad answers fit in one
    // table.
    const auto read = [](const char* text) {
        auto answer = json::parse(text);
        EXPECT_TRUE(answer) << text;
        auto typed = readings_from_answer(*answer);
        return typed ? std::to_string(typed->size()) : typed.error().text();
    };
    struct Case {
        const char* answer;
        const char* result;
    };
    // An error key wins even when a readings list is present, and its value is printed as JSON,
    // quotes included. The rank is checked before the pieces: a reading with rank -1 and an empty
    // piece is refused for its rank.
    const Case cases[] = {
        {R"({"error":"gone","readings":[]})", R"(dictionary: "gone")"},
        {R"({"readings":{}})", "dictionary answer: no readings list"},
        {R"([])", "dictionary answer: no readings list"},
        {R"({"readings":[]})", "0"},
        {R"({"readings":[{"rank":-1,"pieces":[{}]}]})", "dictionary answer: reading without rank"},
        {R"({"readings":[{"rank":1.5}]})", "dictionary answer: reading without rank"},
        {R"({"readings":[7]})", "dictionary answer: reading without rank"},
        {R"({"readings":[{"rank":0,"pieces":[{"kind":"stem","start":0,"end":2}]}]})", "dictionary answer: malformed piece"},
        // Placeholders: equal or missing offsets are skipped, different ones read like any piece.
        {R"({"readings":[{"rank":0,"pieces":[{"kind":"stem","unlocated":true,"start":2,"end":2},{"unlocated":true,"start":0}]}]})", "1"},
        {R"({"readings":[{"rank":0,"pieces":[{"unlocated":true,"start":0,"end":2}]}]})", "dictionary answer: malformed piece"},
        {R"({"readings":[{"rank":0,"pieces":[{"unlocated":true,"start":0,"end":"x"}]}]})", "dictionary answer: malformed piece"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.answer), c.result) << c.answer;

    auto answer = json::parse(R"({"readings":[{"rank":0,"gender":["m",3,"f"],"number":"n/a","state":"","person":"3ms",
        "extras":{"voice":"active","basis":{"gender":"cell_label","state":7}},"case_forms":{"def":{}}}]})");
    ASSERT_TRUE(answer);
    auto typed = readings_from_answer(*answer);
    ASSERT_TRUE(typed);
    const DictionaryReading& r = typed->front();
    // The number 3 in the list is dropped and the two strings stay in order. The basis comes from
    // the entry of the same name under extras.
    EXPECT_EQ(r.gender, (BasedFeature{std::vector<std::string>{"m", "f"}, "cell_label"}));
    // The text "n/a" becomes its own value, distinct from unknown, and without an entry under
    // basis there is no basis.
    EXPECT_EQ(r.number, (BasedFeature{NotApplicable{}, std::nullopt}));
    // An empty string means unknown, and the basis 7 is ignored because it is not a string.
    EXPECT_EQ(r.state, (BasedFeature{UnknownValue{}, std::nullopt}));
    EXPECT_EQ(r.person, FeatureValue(std::string("3ms")));
    EXPECT_EQ(r.voice, FeatureValue(std::string("active")));
    // A text field missing from the answer reads as "unknown", not as an empty string.
    EXPECT_EQ(r.vocalized, "unknown");
    EXPECT_TRUE(r.case_forms);

    // The parse result is dereferenced unchecked, so only valid JSON may be passed in.
    const auto knowledge = [](const char* text) {
        auto k = knowledge_from_answer(*json::parse(text));
        return k ? std::string("ok") : k.error().text();
    };
    EXPECT_EQ(knowledge(R"({"known":true,"via_variant":false,"candidate_only":false})"), "ok");
    EXPECT_EQ(knowledge(R"({"known":true,"candidate_only":false})"), "dictionary answer: has_reading has no boolean via_variant");
    // An array has no keys at all, so the error names the first field looked up, which is known.
    EXPECT_EQ(knowledge(R"([true])"), "dictionary answer: has_reading has no boolean known");
}

}
