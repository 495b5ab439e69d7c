// The clipboard pane's preview of an item: words with single spaces, cut at 120 characters.

#include "ui/panes/clipboard_pane.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui {
namespace {

TEST(ClipboardPreview, JoinsWordsWithSingleSpacesAndCutsAtTheLimit)
{
    const std::string letters(200, 'x');
    const std::string limit(120, 'y');
    const std::pair<std::string, std::string> cases[] = {
        {"two  spaces", "two spaces"},
        {"line\n\tand tab", "line and tab"},
        {"before\uFFFCafter", "before after"},
        {"  \u3000padded\u00A0words\u2009 ", "padded words"},
        {"\uFFFC", ""},  // a picture alone: no words
        {letters, std::string(120, 'x') + "\u2026"},
        {limit, limit},  // exactly the limit: nothing cut
        {limit + " z", limit + "\u2026"},  // the space would be the 121st character
        {std::string(60, 'a') + " " + std::string(60, 'b'), std::string(60, 'a') + " " + std::string(59, 'b') + "\u2026"},
        {"\u0643\u0644\u0645\u0629   \u0623\u062e\u0631\u0649", "\u0643\u0644\u0645\u0629 \u0623\u062e\u0631\u0649"},
    };
    for (const auto& [text, preview] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(clipboard_preview(text), preview);
    }
}

}
}
