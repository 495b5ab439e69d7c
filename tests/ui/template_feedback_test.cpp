// The counter id a template made from the gallery counts under in the local feedback, and the
// folder the interface thread's feedback store lies in.

#include "ui/filetab/template_feedback.h"

#include "ui/filetab/feedback_counts.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui::filetab {
namespace {

TEST(TemplateFeedback, TheIdIsTheTemplatesAndTheAskedLanguage)
{
    using templates::Language;
    struct Case {
        std::string id;
        Language language;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"C01-01", Language::Ar, "C01-01.ar"},
        {"C01-01", Language::En, "C01-01.en"},
        // A bilingual request counts with the English ones.
        {"C01-01", Language::Bi, "C01-01.en"},
        {"user:Mine.docx", Language::Ar, "user:Mine.docx.ar"},
        // Ids a counter cannot carry are not counted at all.
        {"user:My letter.docx", Language::En, std::nullopt},
        {"قالب", Language::Ar, std::nullopt},
        {std::string(117, 'a'), Language::Ar, std::string(117, 'a') + ".ar"},
        {std::string(118, 'a'), Language::Ar, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(template_feedback_id(c.id, c.language), c.want);
    }
}

TEST(FeedbackStorePath, FollowsTheFirstDataFolderSet)
{
    struct Case {
        std::map<std::string, std::string> env;
        std::string path;
        bool temporary;
    };
    const Case cases[] = {
        {{{"HOME", "/home/u"}}, "/home/u/Norvel/NorvelCalvera/feedback.json", false},
        {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/x"}}, "/x/Norvel/NorvelCalvera/feedback.json", false},
        {{{"LOCALAPPDATA", "/l"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/home/u"}}, "/l/Norvel/NorvelCalvera/feedback.json", false},
        // An empty value would make the path relative to wherever the program was started.
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/Norvel/NorvelCalvera/feedback.json", false},
        {{}, "/tmp/Norvel/NorvelCalvera/feedback.json", true},
        {{{"TMPDIR", "/t"}}, "/t/Norvel/NorvelCalvera/feedback.json", true},
    };
    for (const Case& c : cases) {
        const FeedbackStorePath where = feedback_store_path([&](std::string_view name) -> std::optional<std::string> {
            const auto found = c.env.find(std::string(name));
            return found == c.env.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
        EXPECT_EQ(where.path, c.path);
        EXPECT_EQ(where.in_temporary, c.temporary) << c.path;
    }
}

}
}
