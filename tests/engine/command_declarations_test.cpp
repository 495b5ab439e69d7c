// Every command declares its parameters, except the ones still listed in
// undeclared_commands.txt from before declarations existed. The list only shrinks: a new command
// comes with its declaration, and a command that gains one leaves the list.

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/command_table.h"
#include "engine/declared_params.h"
#include "engine/executor.h"
#include "engine/session.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

// Reads one id a line, skipping empty lines and those that begin with '#'. If the file can't be
// opened, the failure is recorded and the set stays empty, so the caller then reports the
// undeclared commands as new as well.
std::set<std::string> still_undeclared()
{
    const auto path = std::filesystem::path(CALVERA_SOURCE_DIR) / "tests" / "engine" / "undeclared_commands.txt";
    std::ifstream in(path);
    EXPECT_TRUE(in.is_open()) << path;
    std::set<std::string> ids;
    for (std::string line; std::getline(in, line);) {
        // getline takes off the newline but can leave the carriage return of a CRLF file, and
        // "format.size\r" would match no command. This comes before the empty-line check, so that
        // a line holding just "\r" is skipped too.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        // The set would swallow a repeated id silently; insert's second value tells that it was
        // already there.
        EXPECT_TRUE(ids.insert(line).second) << "listed twice: " << line;
    }
    return ids;
}

// Puts a line break before each id, so the list starts below the message it is appended to; no ids
// give an empty string.
std::string joined(const std::vector<std::string>& ids)
{
    std::string out;
    for (const auto& id : ids)
        out += "\n  " + id;
    return out;
}

TEST(CommandDeclarations, OnlyTheListedCommandsLackADeclaration)
{
    const auto table = command_table_new();
    const auto listed = still_undeclared();
    std::vector<std::string> undeclared_new;
    // Holds the undeclared ids whether listed or not, for the opposite comparison further down.
    std::set<std::string> undeclared;
    for (const auto& spec : table.specs) {
        if (spec.declared.declared)
            continue;
        undeclared.insert(std::string(spec.id));
        if (!listed.contains(std::string(spec.id)))
            undeclared_new.push_back(std::string(spec.id));
    }
    EXPECT_TRUE(undeclared_new.empty()) << "these commands need a declaration of their parameters "
                                           "(engine/param_spec.h) beside their spec:"
                                        << joined(undeclared_new);

    // A listed command that now declares its parameters, or no longer exists, leaves the list, so the
    // list never holds a place a new undeclared command could take.
    std::vector<std::string> stale;
    // Takes the listed ids that are not in undeclared. A declared command was passed over by the
    // loop and a removed one never met by it, so one test finds both. With a and b listed, a
    // undeclared and b declared, stale holds b.
    std::ranges::copy_if(listed, std::back_inserter(stale), [&](const std::string& id) { return !undeclared.contains(id); });
    EXPECT_TRUE(stale.empty()) << "these commands are declared or gone: remove them from undeclared_commands.txt:"
                               << joined(stale);
}

// Bad JSON is recorded as a failure and gives a default value, so the caller needs no check of its
// own.
json::Value parsed(std::string_view text)
{
    auto value = json::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? *value : json::Value();
}

// A handler and its declaration agree: given parameters the declaration refuses, the command refuses
// them with the reader's very text (whether it reads through the reader or by hand), and the document
// is left as it was.
TEST(CommandDeclarations, RefusalsAreTheReadersTextsAndChangeNothing)
{
    struct Case {
        std::string_view id;
        std::string_view params;
    };
    // Being a number is not enough for some members: an index or page of -1 is refused here, while
    // the out-of-range numbers of the next test are accepted and brought into range.
    const Case cases[] = {
        // Required members left out, null or of another type.
        {"format.size", R"({})"},
        {"format.size", R"({"size": "big"})"},
        {"format.color", R"({"color": 5})"},
        {"format.spacing", R"({})"},
        {"format.scale", R"({"percent": null})"},
        {"format.position", R"({"points": "up"})"},
        {"format.charStyle", R"({})"},
        {"para.style", R"({"style": 3})"},
        {"insert.field", R"({})"},
        {"insert.field", R"({"instr": true, "result": "x"})"},
        {"insert.bookmark", R"({})"},
        {"insert.deleteBookmark", R"({"name": []})"},
        {"fields.setCode", R"({"code": 7})"},
        {"document.setText", R"({"text": 1})"},
        {"file.setAuthor", R"({})"},
        {"references.convertNotes", R"({})"},
        {"references.convertNotes", R"({"to": 2})"},
        {"mailings.insertField", R"({"field": false})"},
        {"equation.insertSymbol", R"({})"},
        {"language.detect", R"({"on": "yes", "global": true})"},
        {"language.scope", R"({})"},
        {"draw.removePen", R"({"index": -1})"},
        {"readAloud.follow", R"({})"},
        {"wordArt.style", R"({"style": 4})"},
        {"wordArt.transform", R"({})"},
        {"review.applySuggestion", R"({"text": null})"},
        {"table.insertAt", R"({"x": 1, "y": 2})"},
        {"table.insertAt", R"({"page": -1, "x": 1, "y": 2})"},
        {"table.moveDrag", R"({"page": 0, "x": 1, "y": "top", "toX": 3, "toY": 4})"},
        {"table.resizeDrag", R"({"page": 0, "x": 1, "y": 2, "toX": 3})"},
        {"insert.symbol", R"({"font": "Amiri"})"},
        {"table.newStyle", R"({"fill": "FF0000"})"},
        {"table.newStyle", R"({"name": 5, "wholeTable": {"bold": true}})"},
        // An enumeration's text outside its names.
        {"format.changeCase", R"({"mode": "shout"})"},
    };
    const auto table = command_table_new();
    auto session = session_new(doc::document_from_plain_text("alpha beta\ngamma"));
    // With the whole text selected, the formatting commands have something to act on, so one that
    // wrongly went through could show in the document.
    ASSERT_TRUE(execute(session, "select.all", json::Value::object({})).has_value());
    // One session serves all the rows and is compared once, after the loop. A difference there
    // doesn't tell which command made it, and a failed assertion inside the loop ends the test
    // before that comparison.
    const auto before = session.document;
    std::size_t refused = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
        const auto value = json::parse(c.params);
        ASSERT_TRUE(value.has_value());
        const CommandSpec* spec = command_spec_by_id(table, c.id);
        ASSERT_NE(spec, nullptr);
        // Without a declaration there would be nothing for the handler's answer to agree with.
        ASSERT_TRUE(spec->declared.declared);
        // The expected message comes from the reader and not from the table of cases, so its
        // wording can change freely as long as the command gives the same text.
        const auto reader = DeclaredParams::read(*value, spec->declared);
        ASSERT_FALSE(reader.has_value()) << "the declaration takes these parameters";
        const auto run = execute(session, c.id, *value);
        ASSERT_FALSE(run.has_value());
        EXPECT_EQ(run.error().kind(), CommandErrorKind::BadParams);
        EXPECT_EQ(run.error().message(), reader.error().message());
        ++refused;
    }
    EXPECT_GT(refused, 0U);
    EXPECT_EQ(session.document, before);
}

// Numbers outside a declared range are brought to its nearer end, by the handler as by the reader.
TEST(CommandDeclarations, NumbersOutsideTheRangeTakeTheNearerEnd)
{
    struct Case {
        std::string_view id;
        std::string_view params;
        std::string_view member;
        // Names the run property the command writes, so one loop can check spacing, scale and
        // position alike.
        std::optional<float> doc::CharProps::* field;
    };
    // Spacing and scale are tried beyond both ends of their ranges, position just beyond the upper
    // one.
    const Case cases[] = {
        {"format.spacing", R"({"points": 500})", "points", &doc::CharProps::spacing},
        {"format.spacing", R"({"points": -500})", "points", &doc::CharProps::spacing},
        {"format.scale", R"({"percent": 0})", "percent", &doc::CharProps::scale},
        {"format.scale", R"({"percent": 9000})", "percent", &doc::CharProps::scale},
        {"format.position", R"({"points": 1e6})", "points", &doc::CharProps::position},
    };
    const auto table = command_table_new();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
        // A new session for each row, so a property left by an earlier row can't pass for this
        // one's result.
        auto session = session_new(doc::document_from_plain_text("alpha"));
        ASSERT_TRUE(execute(session, "select.all", json::Value::object({})).has_value());
        const json::Value params = parsed(c.params);
        const auto reader = DeclaredParams::read(params, command_spec_by_id(table, c.id)->declared);
        ASSERT_TRUE(reader.has_value());
        // The reader supplies the end of the range, so no limit is written here and a changed
        // declaration moves the expected value with it.
        const auto expected = reader->number(c.member);
        ASSERT_TRUE(expected.has_value());
        const auto run = execute(session, c.id, params);
        ASSERT_TRUE(run.has_value()) << run.error().message();
        const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {0});
        ASSERT_NE(paragraph, nullptr);
        ASSERT_FALSE(paragraph->runs().empty());
        // The first run is enough, since the selection covered the whole paragraph. An unset
        // property is unequal to any number, so a handler that wrote nothing fails here as well.
        EXPECT_EQ((*paragraph->runs().front().props).*c.field, *expected);
    }
}

}
}
