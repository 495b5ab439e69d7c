// The counter id a template made from the gallery counts under in the local feedback.

#include "ui/filetab/template_feedback.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

}
}
