/*
 * Runs the settings reader alone on a settings part built in memory and returns a copy of the
 * result.
 */
#include "read_settings_fixtures.h"

#include "docx/read/read_settings.h"
#include "read_fixture.h"

#include "doc/construct.h"

#include <utility>
#include <vector>

namespace calvera::docx {
namespace read_settings_fixtures {

doc::Settings read_settings_of(std::string_view inner, std::string rels)
{
    std::vector<std::pair<std::string, std::string>> parts = {
        {std::string(kSettingsPart), test::word_part("w:settings", inner)}};
    // The relationships part is added only when given, so by default the package holds none for
    // the settings.
    if (!rels.empty())
        parts.emplace_back("word/_rels/settings.xml.rels", std::move(rels));
    auto package = test::part_table(parts);
    ReaderContext ctx(package, doc::new_document());
    read_settings(ctx, kSettingsPart);
    return *ctx.doc.settings;
}

}
}
