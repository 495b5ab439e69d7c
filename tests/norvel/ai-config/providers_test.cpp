/*
 * Pins the provider table, the bundled catalogues and the parsing of model lists. The AiProviders
 * tests look up fixed data by provider id, while the AiModelList tests pass JSON written here to
 * parse_model_list and check the error or the snapshot that comes back. The tests share no state,
 * so they can run in any order. Many expected values are exact counts, places or texts, so a
 * change to the provider data has to be made here too.
 */
#include "ai-config/checks.h"
#include "ai-config/providers.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ai {
namespace {

// Keeps the snapshot's order, so one comparison checks the whole sort.
std::vector<std::string> ids(const CatalogSnapshot& s)
{
    std::vector<std::string> out;
    for (const auto& m : s.models)
        out.push_back(m.id);
    return out;
}

TEST(AiProviders, KindsAreTheEightInTheirOrder)
{
    const auto kinds = provider_kinds();
    ASSERT_EQ(kinds.size(), 8u);
    EXPECT_EQ(kinds[0].id, "openRouter");
    EXPECT_EQ(kinds[7].id, "ollama");
    // Compares two truths, so it fails both for a remote provider without https and for an ollama
    // address with it.
    for (const ProviderKind& kind : kinds) {
        EXPECT_EQ(kind.default_base_url.starts_with("https://"), kind.id != "ollama") << kind.id;
        // Compares addresses, not contents: the lookup has to return the table's own entry and not
        // a copy.
        EXPECT_EQ(provider_kind_from_name(kind.id), &kind);
    }
    EXPECT_EQ(provider_kind_from_name("ollama")->default_base_url, "http://127.0.0.1:11434/v1");
    // Names match by exact case, and an unknown one gives null.
    EXPECT_EQ(provider_kind_from_name("OpenRouter"), nullptr);
    EXPECT_EQ(provider_kind_from_name("anthropic")->protocol, Protocol::anthropic);
    EXPECT_EQ(catalog_access_label(provider_kind_from_name("glm")->catalog_access),
              "Bundled official catalog; live listing is not verified");
}

TEST(AiProviders, BuiltInCatalogues)
{
    std::size_t total = 0;
    for (const ProviderKind& kind : provider_kinds()) {
        const auto c = builtin_catalog(kind.id);
        ASSERT_TRUE(c.has_value());
        total += c->models.size();
        EXPECT_EQ(c->fetched_at, 1792713600u);
        EXPECT_FALSE(c->complete);
        // The bundled rows are put into a Catalog so that validate_catalog judges them too; a
        // bundled model that breaks its rules fails here with the provider's name.
        Catalog stored{c->provider_id, 0, "bundled", c->source_url, c->models, false};
        EXPECT_TRUE(validate_catalog(stored)) << kind.id;
    }
    // The sum over all providers, to be changed whenever a bundled model is added or dropped.
    EXPECT_EQ(total, 38u);
    // A known provider without bundled models has an empty catalogue, while an unknown name, here
    // one in the wrong case, has none at all.
    EXPECT_TRUE(builtin_catalog("ollama")->models.empty());
    EXPECT_TRUE(builtin_catalog("ollama")->source_url.empty());
    EXPECT_FALSE(builtin_catalog("Ollama").has_value());
    const auto mm = builtin_catalog("miniMax");
    EXPECT_EQ(mm->models[2].id, "MiniMax-H3");
    EXPECT_EQ(mm->models[2].inputModalities, (std::vector<std::string>{"text", "image", "video", "audio"}));
    // Unstated facts stay unstated: modalities as an empty list, the context size as no value.
    EXPECT_TRUE(builtin_catalog("openRouter")->models[0].inputModalities.empty());
    EXPECT_FALSE(builtin_catalog("gemini")->models[0].contextTokens.has_value());
}

// A note depends on the provider as well as the model. For miniMax the speech model has one and
// MiniMax-M3 does not, while glm gives one even for an id it has never heard of.
TEST(AiProviders, Notes)
{
    EXPECT_FALSE(model_note("miniMax", "MiniMax-M3").has_value());
    EXPECT_TRUE(model_note("miniMax", "speech-02-hd")->starts_with("This media model"));
    EXPECT_FALSE(model_note("openRouter", "minimax/minimax-m3").has_value());
    EXPECT_TRUE(model_note("glm", "anything").has_value());
}

// A list is incomplete when the reply itself says that more follows, by has_more or by a page
// token. An empty token means the last page, and an empty list is still a valid reply.
TEST(AiModelList, Completeness)
{
    const struct {
        std::string_view provider, body;
        bool complete;
    } cases[] = {
        {"deepSeek", R"({"data":[]})", true},
        {"deepSeek", R"({"data":[],"has_more":true})", false},
        {"gemini", R"({"models":[],"nextPageToken":""})", true},
        {"gemini", R"({"models":[],"nextPageToken":"p2"})", false},
    };
    for (const auto& c : cases) {
        const auto got = parse_model_list(c.provider, c.body, 5);
        ASSERT_TRUE(got.has_value()) << c.body;
        EXPECT_EQ(got->complete, c.complete) << c.body;
        // The third argument comes back unchanged as the fetch time.
        EXPECT_EQ(got->fetched_at, 5u);
        EXPECT_EQ(got->source, CatalogSource::Live);
    }
}

// A refused reply gives an error and no models, even where the JSON is sound and one id is at
// fault. Cases without an error must be accepted.
TEST(AiModelList, RefusesWholeReplies)
{
    // The two sides of the length limit: an id of 192 characters passes and one of 193 does not.
    const std::string long_id(193, 'a');
    const std::string fine_id(192, 'a');
    const struct {
        std::string_view provider;
        std::string body;
        std::optional<CatalogError> error;
    } cases[] = {
        {"nobody", R"({"data":[]})", CatalogError::UnsupportedProvider},
        {"deepSeek", "not json", CatalogError::InvalidCatalog},
        {"deepSeek", R"({"models":[]})", CatalogError::InvalidCatalog},
        {"deepSeek", R"({"data":[{}]})", CatalogError::InvalidCatalog},
        {"deepSeek", R"({"data":[{"id":"a b"}]})", CatalogError::InvalidCatalog},
        {"deepSeek", R"({"data":[{"id":"a+b"}]})", CatalogError::InvalidCatalog},
        {"deepSeek", R"({"data":[{"id":"é"}]})", CatalogError::InvalidCatalog},
        {"deepSeek", R"({"data":[{"id":")" + long_id + R"("}]})", CatalogError::InvalidCatalog},
        {"deepSeek", R"({"data":[{"id":")" + fine_id + R"("}]})", std::nullopt},
        {"gemini", R"({"models":[{"name":"models/"}]})", CatalogError::InvalidCatalog},
        {"deepSeek", R"({"data":[{"id":"x"}]} tail)", CatalogError::InvalidCatalog},
    };
    for (const auto& c : cases) {
        const auto got = parse_model_list(c.provider, c.body, 0);
        if (c.error) {
            ASSERT_FALSE(got.has_value()) << c.body;
            EXPECT_EQ(got.error(), *c.error) << c.body;
        } else {
            EXPECT_TRUE(got.has_value()) << c.body;
        }
    }
    // Builds 2049 rows, m0 to m2048. The ids all differ, so the count cannot shrink by dropping
    // duplicates.
    std::string many = R"({"data":[)";
    for (int i = 0; i < 2049; ++i)
        many += (i ? "," : "") + std::string(R"({"id":"m)") + std::to_string(i) + "\"}";
    EXPECT_EQ(parse_model_list("deepSeek", many + "]}", 0).error(), CatalogError::LimitExceeded);
    // JSON allows spaces after the value, so the padding changes the size alone. A body of exactly
    // the limit passes.
    std::string huge = R"({"data":[]})";
    huge.resize(kModelListBodyLimit, ' ');
    EXPECT_TRUE(parse_model_list("deepSeek", huge, 0).has_value());
    // One byte more is refused, and the size is judged before the provider: "nobody" would
    // otherwise give UnsupportedProvider.
    EXPECT_EQ(parse_model_list("nobody", huge + " ", 0).error(), CatalogError::LimitExceeded);
}

TEST(AiModelList, ReadsNamesContextsAndModalities)
{
    // Each row tries one or more fallbacks. In b a displayName of the wrong type leads to the id,
    // not on to display_name. In c a zero context_window gives way to context_length, and the
    // first of two equal ids wins. In d the name holds a text direction control and is replaced by
    // the id, and 128000.0 is passed over for the whole number after it.
    const auto got = parse_model_list("openRouter", R"({"data":[
        {"id":"b","displayName":7,"display_name":"Good"},
        {"id":"c","name":"  Spaced  ","context_window":0,"context_length":8192},
        {"id":"c","name":"Second","context_length":1},
        {"id":"d","name":"evil\u202Ename","context_window":128000.0,"inputTokenLimit":1000000000},
        {"id":"e","name":"x","max_input_tokens":1000000001,"input_modalities":["text"]},
        {"id":"f","name":"y","architecture":{"input_modalities":["image","text","text","pdf"],"output_modalities":"text"}}
    ]})", 0);
    ASSERT_TRUE(got.has_value());
    std::map<std::string, CatalogModel> by_id;
    for (const auto& m : got->models)
        by_id[m.id] = m;
    ASSERT_EQ(by_id.size(), 5u);
    EXPECT_EQ(by_id["b"].name, "b");
    EXPECT_EQ(by_id["c"].name, "Spaced");
    EXPECT_EQ(by_id["c"].contextTokens, 8192u);
    EXPECT_EQ(by_id["d"].name, "d");
    // The largest context taken is 1000000000; row e has one more and ends up with none.
    EXPECT_EQ(by_id["d"].contextTokens, 1000000000u);
    EXPECT_FALSE(by_id["e"].contextTokens.has_value());
    // Row e lists its modalities outside "architecture", where they are not read.
    EXPECT_TRUE(by_id["e"].inputModalities.empty());
    // From image, text, text, pdf: the repeat and the unknown kind are dropped, and text comes
    // first whatever the reply's order. A plain string in place of a list, as in
    // output_modalities, counts as nothing.
    EXPECT_EQ(by_id["f"].inputModalities, (std::vector<std::string>{"text", "image"}));
    EXPECT_TRUE(by_id["f"].outputModalities.empty());
    EXPECT_EQ(got->source_url, "https://openrouter.ai/api/v1/models");

    const auto gemini = parse_model_list("gemini", R"({"models":[{"name":"models/gemini-x"}]})", 0);
    ASSERT_TRUE(gemini.has_value());
    // The "models/" prefix is cut from the id but stays in the name.
    EXPECT_EQ(gemini->models[0].id, "gemini-x");
    EXPECT_EQ(gemini->models[0].name, "models/gemini-x");
}

TEST(AiModelList, SortsByLowerCasedNameThenId)
{
    const auto got = parse_model_list(
        "deepSeek", R"({"data":[{"id":"3","name":"beta"},{"id":"2","name":"Alpha"},{"id":"1","name":"alpha"}]})", 0);
    ASSERT_TRUE(got.has_value());
    // "Alpha" and "alpha" are equal once lower-cased, so the ids decide: 1 before 2. Sorting by
    // raw bytes would give 2, 1, 3.
    EXPECT_EQ(ids(*got), (std::vector<std::string>{"1", "2", "3"}));
}

}
}
