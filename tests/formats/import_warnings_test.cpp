// The text-format readers tell whoever opened a document what they dropped from it, once per kind,
// through the log's collecting scope.

#include "formats/exchange_dispatch.h"

#include "base/log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats {
namespace {

// The collecting scope is opened before the import and read before it closes, so the result holds
// what was logged in between. The imported document itself is of no interest here and is thrown
// away.
std::vector<std::string> warnings_of_reading(std::string_view extension, std::string_view text)
{
    base::log::CollectedWarnings collected;
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    (void)import_document(extension, bytes, doc::SectionProps{});
    return collected.take();
}

TEST(import_warnings, readers_name_what_they_drop)
{
    struct Case {
        std::string_view extension;
        std::string_view text;
        std::vector<std::string> warnings;
    };
    // Sixty letters are more than the warning quotes: the expected text holds the backslash, the
    // first 40 letters and an ellipsis.
    const std::string long_name(60, 'q');
    const std::string hostile = "\\" + long_name + " text";
    // An empty list means that the reader must stay silent, as for the RTF generator and rsidtbl
    // groups. Two unknown LaTeX commands, one of them used twice, still give one warning, which
    // names the first. The two footnotes likewise give one, while a comment and an object are
    // different kinds and give two.
    const Case cases[] = {
        {"tex", "Plain \\textbf{bold} text, \\today.", {}},
        {"tex", "\\unknownthing{kept} and \\another[x]{y} and \\unknownthing again",
         {"latex: commands the reader does not know are dropped, and what they take is read as text (the "
          "first: \\unknownthing)"}},
        {"tex", hostile,
         {"latex: commands the reader does not know are dropped, and what they take is read as text (the "
          "first: \\" + long_name.substr(0, 40) + "…)"}},
        {"rtf", "{\\rtf1 Body{\\*\\generator x;}{\\*\\rsidtbl \\rsid1}.}", {}},
        {"rtf", "{\\rtf1 One\\chftn{\\footnote \\chftn note one} two\\chftn{\\footnote note two}.}",
         {"rtf: footnotes and endnotes are not read; their text is dropped"}},
        {"rtf", "{\\rtf1 See{\\*\\atnid AB}{\\*\\atnauthor A}\\chatn{\\*\\annotation a remark} and{\\object{\\*\\objdata 01}}.}",
         {"rtf: comments are not read; they are dropped", "rtf: embedded objects are not read; what they show is dropped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + ": " + std::string(c.text));
        // Whole lists are compared, so an extra warning or another order fails as well.
        EXPECT_EQ(warnings_of_reading(c.extension, c.text), c.warnings);
    }
}

}
}
