// Arabic suggestions through the real `hunspell` program and the system's Arabic dictionary.

#include "proof/arabic/arabic_suggestions.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/hunspell/hunspell_languages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace calvera::proof::hunspell {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

std::optional<HunspellFiles> arabic_files()
{
    DictionarySearch search{"ar", {"ar", "ar_SA"}, {}, {}, std::nullopt};
    auto files = locate_hunspell_files(search, ConfigSnapshot{});
    if (!files)
        return std::nullopt;
    return *files;
}

TEST(HunspellListMode, AnswersABatchWithOneVerdictPerWord)
{
    auto files = arabic_files();
    if (!files)
        GTEST_SKIP() << "no hunspell or no Arabic dictionary";
    auto list = HunspellProcess::spawn_list(files->executable, files->dictionary_base);
    ASSERT_TRUE(list) << "the list-mode child did not start";
    const Strings words{"في", "فيالبيت", "البيت", "كتبت", "بيتي", "فِي", "qzxqjvkw", "كتابب"};
    auto verdicts = list->list_batch(words, 2s);
    ASSERT_TRUE(verdicts);
    // A word with a mark is never sent, so it is not confirmed; neither is the batch's end marker.
    EXPECT_EQ(*verdicts, (std::vector<bool>{true, false, true, true, true, false, false, false}));
    // The child keeps answering batch after batch, also an empty one.
    EXPECT_EQ(list->list_batch({}, 2s), std::vector<bool>{});
    EXPECT_EQ(list->list_batch(Strings{"لبيت"}, 2s), std::vector<bool>{true});
    EXPECT_FALSE(list->list_batch(Strings(kMaxListBatch + 1, "في"), 2s));
}

TEST(ArabicEngineSuggestions, MisspeltWordsGetTheRepairANativeWriterExpects)
{
    auto files = arabic_files();
    if (!files)
        GTEST_SKIP() << "no hunspell or no Arabic dictionary";
    auto engine = hunspell_engine_for("ar");
    ASSERT_TRUE(engine);
    struct Case {
        const char* word;
        const char* first;
    };
    // Hunspell alone puts "في البيت" fourth, "هذه" third and "أكلت" and "أنا" second; the split
    // and the repairs of the commonest slips come first. A split also comes before a dropped
    // letter, so "هاكذا" is offered "ها كذا" before "هكذا".
    const Case cases[] = {
        {"فيالبيت", "في البيت"}, {"كتبتالرسالة", "كتبت الرسالة"}, {"الى", "إلى"},
        {"هذة", "هذه"},          {"اكلت", "أكلت"},                {"انا", "أنا"},
        {"امريكا", "أمريكا"},    {"مسؤلية", "مسؤولية"},
    };
    for (const Case& c : cases) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        Verdict v = Verdict::NotKnown;
        while (std::chrono::steady_clock::now() < deadline) {
            v = hunspell_check_word(*engine, c.word);
            if (v != Verdict::NotKnown && !hunspell_engine_busy(*engine))
                break;
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_EQ(v, Verdict::Misspelled) << c.word;
        Strings suggestions = hunspell_suggestions(*engine, c.word, 16);
        ASSERT_FALSE(suggestions.empty()) << c.word;
        EXPECT_EQ(suggestions.front(), c.first) << c.word;
    }
}

}
}
