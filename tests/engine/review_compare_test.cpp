// Comparing documents: the edit script, words and characters, the options, and the oracle on
// generated pairs (accepting everything gives the revised text, rejecting it the original).

#include "engine/cmd/review/review.h"

#include "command_cases.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <random>

namespace calvera::engine {
namespace {

// Runs a command that is expected to succeed. A failure is recorded with the command id and
// message but does not end the test, because the fatal assertions cannot be used in a function
// that returns a value; the caller then gets a default JSON value.
json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

std::string body_text(const Session& session)
{
    return doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

// The text of the marked stretches of a paragraph: "-" deleted, "+" inserted.
std::string marked(const doc::Paragraph& paragraph)
{
    std::string out;
    // Runs hold only their length, so the byte offset of each one is the sum of the lengths before
    // it.
    std::uint64_t start = 0;
    for (const auto& run : paragraph.runs()) {
        const std::string piece = paragraph.text().substr(start, run.len);
        // Deletion is tested first, so a run that is both inserted and deleted shows as deleted.
        out += run.props->del ? "[-" + piece + "]" : run.props->ins ? "[+" + piece + "]" : piece;
        start += run.len;
    }
    return out;
}

TEST(ReviewCompare, EditScripts)
{
    using Ops = std::vector<DiffOp>;
    constexpr auto K = DiffOp::Keep;
    constexpr auto D = DiffOp::Delete;
    constexpr auto I = DiffOp::Insert;
    struct Case {
        std::vector<std::string> a;
        std::vector<std::string> b;
        Ops ops;
    };
    // Keep uses up an element of both lists, Delete one of the first and Insert one of the second.
    // In the last row "a" is deleted, "b" kept, "c" deleted, "x" inserted and "d" kept; a
    // replacement always puts the deletion before the insertion.
    const Case cases[] = {
        {{}, {}, {}},
        {{"a"}, {}, {D}},
        {{}, {"a"}, {I}},
        {{"a", "b", "c"}, {"a", "c"}, {K, D, K}},
        {{"a", "c"}, {"a", "b", "c"}, {K, I, K}},
        {{"x", "a", "y"}, {"x", "b", "y"}, {K, D, I, K}},
        {{"a", "b", "c", "d"}, {"b", "x", "d"}, {D, K, D, I, K}},
    };
    for (const auto& c : cases) {
        const auto ops = diff_sequences(c.a, c.b);
        EXPECT_EQ(ops, c.ops);
    }
    // A word takes one following space with it, and a further space is a token of its own, so the
    // double space after "quick" gives "quick " and " ".
    EXPECT_EQ(tokenize_for_compare("The quick  fox", false), (std::vector<std::string>{"The ", "quick ", " ", "fox"}));
    EXPECT_EQ(tokenize_for_compare("ab ", false), (std::vector<std::string>{"ab "}));
    // Character level splits by character, not by byte: each of these Arabic letters takes two
    // bytes in UTF-8.
    EXPECT_EQ(tokenize_for_compare("سلم", true), (std::vector<std::string>{"س", "ل", "م"}));
    // With both options off, letters are lowered, the ends trimmed and each inner stretch of white
    // space, tabs included, becomes one space.
    EXPECT_EQ(normalize_compare_text("  A\t b ", CompareOptions{.caseChanges = false, .whiteSpace = false}), "a b");

    // Past the matching limit, the rest of each middle is deleted and inserted whole.
    std::vector<std::string> a(kMaxDiffElements + 2, "same");
    // The lists differ at opposite ends, so they share no common start or end that could be set
    // aside first. A full match would delete "first", keep kMaxDiffElements + 1 elements and
    // insert "other"; fewer keeps show that the limit took effect.
    std::vector<std::string> b = a;
    a.front() = "first";
    b.back() = "other";
    const auto ops = diff_sequences(a, b);
    std::size_t keeps = 0;
    for (auto op : ops)
        keeps += op == DiffOp::Keep;
    EXPECT_LT(keeps, kMaxDiffElements + 1);
}

TEST(ReviewCompare, WordsCharactersAndOptions)
{
    struct Case {
        std::string name;
        std::string original;
        json::Value params;
        std::vector<std::string> marks;
        std::uint64_t changes;
    };
    // A deletion with the insertion that replaces it counts as one change, while two added
    // paragraphs count as two. Where case or white space is ignored, the unmarked result carries
    // the revised wording: "Hello world" against "hello world" ends as "hello world".
    const Case cases[] = {
        {"a replaced word", "The quick fox", json::Value::object({{"text", "The slow fox"}}),
         {"The [-quick ][+slow ]fox"}, 1},
        {"one character", "colour", json::Value::object({{"text", "color"}, {"level", "character"}}), {"colo[-u]r"}, 1},
        {"case does not count", "Hello world", json::Value::object({{"text", "hello world"}, {"caseChanges", false}}),
         {"hello world"}, 0},
        {"white space does not count", "a  b", json::Value::object({{"text", "a b"}, {"whiteSpace", false}}), {"a b"}, 0},
        {"an added paragraph", "one", json::Value::object({{"text", "one\ntwo\nthree"}}),
         {"one", "[+two]", "[+three]"}, 2},
        {"identical", "same text", json::Value::object({{"text", "same text"}}), {"same text"}, 0},
        {"Arabic words", "كتب الولد الدرس", json::Value::object({{"text", "كتب الطالب الدرس"}}),
         {"كتب [-الولد ][+الطالب ]الدرس"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_new(doc::document_from_plain_text(c.original));
        const auto revisions = session.document.revisions->size();
        const auto result = run(session, "review.compare", c.params);
        EXPECT_EQ(*result.get("changes"), json::Value(c.changes));
        std::vector<std::string> marks;
        for (const auto& block : session.document.body)
            marks.push_back(marked(*block->paragraph()));
        EXPECT_EQ(marks, c.marks);
        // The revision list grows by two for each of these comparisons, even when no change is
        // found.
        EXPECT_EQ(session.document.revisions->size(), revisions + 2);
    }

    auto session = session_new(doc::document_from_plain_text("x"));
    EXPECT_EQ(execute(session, "review.compare", json::Value::object()).error().message(),
              "bad parameters: `path` or `text` of the revised document is required");
    // The accepted values are case sensitive, so "Original" is refused.
    EXPECT_EQ(execute(session, "review.compare", json::Value::object({{"text", "y"}, {"showIn", "Original"}}))
                  .error()
                  .message(),
              "bad parameters: `showIn` is \"original\", \"revised\" or \"new\"");
    // An author made only of spaces falls back to the session's author. Of the options given,
    // "moves" and "fields" are reported as not honoured, but "tables" is not.
    const auto result = run(session, "review.combine",
                            json::Value::object({{"text", "y"}, {"author", "  "}, {"moves", false}, {"fields", true},
                                                 {"tables", true}, {"showIn", "new"}}));
    EXPECT_EQ(*result.get("author"), json::Value(session.author));
    EXPECT_EQ(*result.get("notHonoured"), json::Value::array({"moves", "fields"}));
    EXPECT_FALSE(session.file_path.has_value());
    // The marks of compare are not taken for the user's formatting changes.
    EXPECT_FALSE(body_has_format_changes(session.document));
}

// Random edits of random word lists, Arabic and Latin: accepting the comparison gives the revised
// text, rejecting it the original.
TEST(ReviewCompare, AcceptGivesTheRevisedTextAndRejectTheOriginal)
{
    const std::vector<std::string> words = {"alpha", "beta", "gamma", "سلام", "كتاب", "قلم", "x", "y"};
    for (unsigned seed = 1; seed <= 200; ++seed) {
        // The generator is seeded with the loop number and reduced with a plain remainder, so a
        // failing seed gives the same texts again.
        std::mt19937 random(seed);
        auto paragraph = [&] {
            std::string text;
            // Zero to four words, so empty paragraphs take part as well.
            const int count = static_cast<int>(random() % 5);
            for (int w = 0; w < count; ++w)
                text += (w ? " " : "") + words[random() % words.size()];
            return text;
        };
        std::vector<std::string> original;
        // The bound is drawn again on every pass. The first pass always succeeds and the bound
        // never exceeds four, so there are one to four paragraphs.
        for (unsigned p = 0; p < 1 + random() % 4; ++p)
            original.push_back(paragraph());
        std::vector<std::string> revised = original;
        for (int edit = 0; edit < 3; ++edit) {
            const auto at = revised.empty() ? 0 : random() % revised.size();
            switch (random() % 3) {
            case 0:
                revised.insert(revised.begin() + static_cast<long>(at), paragraph());
                break;
            case 1:
                // The last remaining paragraph is never removed, so the revised list cannot become
                // empty.
                if (!revised.empty() && revised.size() > 1)
                    revised.erase(revised.begin() + static_cast<long>(at));
                break;
            default:
                if (!revised.empty())
                    revised[at] = revised[at] + " " + words[random() % words.size()];
                break;
            }
        }
        // Puts line breaks between paragraphs only, because a trailing one would stand for an
        // extra empty paragraph.
        auto join = [](const std::vector<std::string>& lines) {
            std::string out;
            for (std::size_t i = 0; i < lines.size(); ++i)
                out += (i ? "\n" : "") + lines[i];
            return out;
        };
        SCOPED_TRACE(join(original) + " => " + join(revised));
        // Even seeds compare by character and odd ones by word, so each level gets half of the
        // runs.
        const bool characters = seed % 2 == 0;
        auto session = session_new(doc::document_from_plain_text(join(original)));
        run(session, "review.compare",
            json::Value::object({{"text", join(revised)}, {"level", characters ? "character" : "word"}}));
        // Copied before anything is resolved, so that rejecting and accepting both start from the
        // same comparison.
        auto rejected = session;
        run(rejected, "review.rejectAll");
        EXPECT_EQ(body_text(rejected), join(original));
        run(session, "review.acceptAll");
        EXPECT_EQ(body_text(session), join(revised));
    }
}

}
}
