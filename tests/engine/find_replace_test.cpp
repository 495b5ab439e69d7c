/*
 * Tests searching, replacing and going to places in a document, partly through the functions that
 * turn find and replace texts into patterns and pieces, but mainly through the edit commands of a
 * session. A typical test builds a small document, places a caret or selection, runs a command
 * with JSON parameters and then looks at the answer, the selection and the text. The session
 * remembers the search text and options between commands, so the order of calls within a test
 * matters. Offsets in positions count bytes of a paragraph's UTF-8 text.
 */
#include "engine/find.h"

#include "caret_fixtures.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

json::Value params_of(std::string_view text) { return MUST(json::parse(text)); }

// Makes one body paragraph from each string, in order, so that string n is reached as body_pos(n,
// offset).
doc::Document lines_of(const std::vector<std::string>& texts)
{
    std::vector<Para> paras;
    for (const auto& text : texts)
        paras.push_back({text});
    return document_of(paras);
}

// The text a match covers, paragraph marks as "\r".
std::string covered_text(const doc::Document& document, const FindRange& match)
{
    std::string out;
    doc::Pos at = match.start;
    // Goes paragraph by paragraph from the start of the match to its end. For "end" and "start"
    // with a match from offset 2 of the first to offset 2 of the second, the first pass adds "d\r"
    // and the second returns "d\rst".
    while (true) {
        // A position that leads to no paragraph ends the text with "<?>", so a bad match shows up
        // as a failed comparison instead of a null access or an endless loop.
        const auto* paragraph = doc::paragraph_at(document, at.story, at.path);
        if (!paragraph)
            return out + "<?>";
        const std::string_view text = paragraph->text();
        // The offset is the match start in the first paragraph and 0 in later ones, so the length
        // is right both for a match within one paragraph and for the tail of a longer one.
        if (at.path == match.end.path)
            return out + std::string(text.substr(at.off, match.end.off - at.off));
        out += std::string(text.substr(at.off)) + "\r";
        auto next = doc::next_paragraph_path(document, at.story, at.path);
        if (!next)
            return out + "<?>";
        at = doc::Pos{at.story, *next, 0};
    }
}

// Runs edit.find and turns the matches it leaves in the session into text. Options given here stay
// in the session for its later searches.
std::vector<std::string> found_texts(Session& session, const json::Value& params)
{
    run(session, "edit.find", params);
    std::vector<std::string> out;
    for (const auto& match : session.find.matches)
        out.push_back(covered_text(session.document, match));
    return out;
}

TEST(FindPattern, RefusesBadFindTextsWithTheirMessages)
{
    struct Case {
        std::string text;
        bool wildcards;
        std::string message;
    };
    // Two counts are too large but are refused differently: 1001 is read as a number and breaks
    // the limit of 1000, while 99999999999, which does not fit in 32 bits, is reported as no valid
    // count. The first row is one character over the length limit.
    const Case cases[] = {
        {std::string(1025, 'a'), false, "the Find what text is longer than 1024 characters"},
        {"a[bc", true, "a [ needs a closing ]"},
        {"[]", true, "[ ] needs at least one character"},
        {"[!]", true, "[ ] needs at least one character"},
        {"[z-a]", true, "[z-a] is not in ascending order"},
        {"a{2", true, "a { needs a closing }"},
        {"a{2,1}", true, "{2,1} is not a valid count"},
        {"a{x}", true, "{x} is not a valid count"},
        {"a{}", true, "{} is not a valid count"},
        {"a{1001}", true, "counts go up to 1000"},
        {"a{99999999999}", true, "{99999999999} is not a valid count"},
        {"(a)\\1", true, "back-references (\\1) work in Replace with, not in Find what"},
    };
    for (const auto& c : cases) {
        // The trace is cut to 20 characters because the first text is 1025 long.
        SCOPED_TRACE(c.text.substr(0, 20));
        FindOptions options;
        options.wildcards = c.wildcards;
        const auto built = build_search_pattern(c.text, options);
        // A pattern that was built has no error to compare, so the test stops here instead of
        // reading one.
        ASSERT_FALSE(built.has_value());
        EXPECT_EQ(built.error(), c.message);
    }
    // 1024 characters are allowed, counted as characters and not bytes.
    EXPECT_TRUE(build_search_pattern(std::string(1024, 'a'), {}).has_value());
    // The letter takes two bytes in UTF-8, so 1024 of them make 2048 bytes. A limit that counted
    // bytes would refuse this text.
    std::string arabic;
    for (int i = 0; i < 1024; ++i)
        arabic += "\xD8\xA8";
    EXPECT_TRUE(build_search_pattern(arabic, {}).has_value());
}

TEST(FindPattern, WordWrappersAndCaseFollowTheMode)
{
    FindOptions whole;
    whole.wholeWord = true;
    // Loose Arabic matching is turned off so that the pattern compared below holds only the
    // escaped text and its word bounds.
    whole.looseArabic = false;
    // The dot is escaped because plain text must match itself. The group makes both word bounds
    // apply to the text as a whole.
    EXPECT_EQ(build_search_pattern("a.b", whole)->pattern, "\\b(?:a\\.b)\\b");
    whole.wildcards = true;
    const auto wild = build_search_pattern("<(ab)@>", whole);
    // Wildcard searches are case-sensitive even though matchCase was not set; the regex search
    // below, also without it, is not.
    EXPECT_FALSE(wild->case_insensitive);
    FindOptions regex;
    regex.regex = true;
    regex.matchSuffix = true;
    // A regex goes in unescaped, and matchSuffix adds a word bound at the end only.
    EXPECT_EQ(build_search_pattern("(?i)x+", regex)->pattern, "(?:(?i)x+)\\b");
    EXPECT_TRUE(build_search_pattern("x", regex)->case_insensitive);
    FindOptions plain;
    // A paragraph mark can be written as ^p or ^13, and either one marks the pattern as reaching
    // over paragraphs. A tab lies inside a paragraph, so ^t does not.
    EXPECT_TRUE(build_search_pattern("a^pb", plain)->spans_paragraphs);
    EXPECT_TRUE(build_search_pattern("a^13b", plain)->spans_paragraphs);
    EXPECT_FALSE(build_search_pattern("a^tb", plain)->spans_paragraphs);
}

// What a search finds in a small document: each case the texts it covers, in order.
TEST(FindReplace, FindsWhatTheOptionsAsk)
{
    struct Case {
        std::string name;
        std::vector<std::string> paragraphs;
        // This is JSON inside a raw string, so a backslash is doubled for JSON alone: "\\d" here
        // reaches the search as \d.
        std::string params;
        std::vector<std::string> found;
    };
    // Some rows need a second look. Prefix and suffix find the same texts in different words:
    // besides "cat" itself, the first matches the start of "cats" and the second the end of
    // "concat". With ^#^# the lone 7 fails for want of a second digit. In <(ab)@> the group may
    // repeat, which gives "abab", but "xab" does not begin with it. The star takes "ab" from
    // "abcbd", not "abcb". Ignored punctuation is dropped from the find text too, so ".," leaves
    // nothing to search for and finds nothing.
    const Case cases[] = {
        {"case-insensitive by default", {"Cat cat CAT"}, R"({"text": "cat"})", {"Cat", "cat", "CAT"}},
        {"match case", {"Cat cat CAT"}, R"({"text": "cat", "matchCase": true})", {"cat"}},
        {"whole word", {"cat concat cats cat."}, R"({"text": "cat", "wholeWord": true})", {"cat", "cat"}},
        {"prefix", {"cat concat cats"}, R"({"text": "cat", "matchPrefix": true})", {"cat", "cat"}},
        {"suffix", {"cat concat cats"}, R"({"text": "cat", "matchSuffix": true})", {"cat", "cat"}},
        {"ignore punctuation", {"a, b ab a-b"}, R"({"text": "a.b", "ignorePunct": true, "ignoreSpace": true})",
         {"a, b", "ab", "a-b"}},
        {"punctuation only finds nothing", {"a, b"}, R"({"text": ".,", "ignorePunct": true})", {}},
        {"ignore white space", {"a b a\tb ab"}, R"({"text": "ab", "ignoreSpace": true})", {"a b", "a\tb", "ab"}},
        {"any digit", {"room 42, floor 7"}, R"({"text": "^#^#"})", {"42"}},
        {"tab code", {"a\tb"}, R"({"text": "a^tb"})", {"a\tb"}},
        {"a caret and a letter that is no code", {"x^y"}, R"({"text": "^y"})", {"^y"}},
        {"a trailing caret", {"x^"}, R"({"text": "x^"})", {"x^"}},
        {"special codes off", {"a^tb a\tb"}, R"({"text": "a^tb", "special": false})", {"a^tb"}},
        {"paragraph mark", {"end", "start"}, R"({"text": "d^pst"})", {"d\rst"}},
        {"paragraph mark by number", {"end", "start"}, R"({"text": "d^13st"})", {"d\rst"}},
        {"wildcard word", {"ab abab xab"}, R"({"text": "<(ab)@>", "wildcards": true})", {"ab", "abab"}},
        {"wildcard class and count", {"a1 b22 c333"}, R"({"text": "[a-c][0-9]{2,3}", "wildcards": true})",
         {"b22", "c333"}},
        {"wildcard negated class", {"ax ay"}, R"({"text": "a[!x]", "wildcards": true})", {"ay"}},
        {"wildcard star is shortest", {"abcbd"}, R"({"text": "a*b", "wildcards": true})", {"ab"}},
        {"regex passes through", {"x1 y22"}, R"({"text": "[a-z]\\d+", "regex": true})", {"x1", "y22"}},
        {"loose alef", {"\xD8\xA3\xD8\xAD\xD9\x85\xD8\xAF \xD8\xA7\xD8\xAD\xD9\x85\xD8\xAF"},
         R"({"text": "احمد"})", {"\xD8\xA3\xD8\xAD\xD9\x85\xD8\xAF", "\xD8\xA7\xD8\xAD\xD9\x85\xD8\xAF"}},
        {"digit forms", {"5 \xD9\xA5 \xDB\xB5"}, R"({"text": "5"})", {"5", "\xD9\xA5", "\xDB\xB5"}},
        // "كَتَبَ" with its marks is found by the bare word, marks inside and after it included.
        {"diacritics skipped", {"\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E \xD9\x83\xD8\xAA\xD8\xA8"},
         R"({"text": "كتب"})",
         {"\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E", "\xD9\x83\xD8\xAA\xD8\xA8"}},
        {"diacritics count without loose matching",
         {"\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E \xD9\x83\xD8\xAA\xD8\xA8"},
         R"({"text": "كتب", "looseArabic": false})", {"\xD9\x83\xD8\xAA\xD8\xA8"}},
        {"diacritics in the find text are ignored", {"\xD9\x83\xD8\xAA\xD8\xA8"}, R"({"text": "كَتَبَ"})",
         {"\xD9\x83\xD8\xAA\xD8\xA8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new session, since flags such as matchCase would otherwise carry over
        // into the next row.
        auto session = session_at(lines_of(c.paragraphs), body_pos(0, 0));
        EXPECT_EQ(found_texts(session, params_of(c.params)), c.found);
    }
}

TEST(FindReplace, MarksNeverJoinCellsAndTheLastParagraphHasNone)
{
    auto document = lines_of({"one"});
    // The body becomes a paragraph, a table and a paragraph. The three searches below then try a
    // mark between two cells, one between a paragraph and a table, and one after the last
    // paragraph.
    document.body.push_back(doc::share_block(table_of({"cell end", "next"})));
    document.body.push_back(doc::share_block(doc::Block(paragraph({"two"}))));
    auto session = session_at(std::move(document), body_pos(0, 0));
    EXPECT_TRUE(found_texts(session, params_of(R"({"text": "end^pnext"})")).empty());
    EXPECT_TRUE(found_texts(session, params_of(R"({"text": "one^pcell"})")).empty());
    EXPECT_TRUE(found_texts(session, params_of(R"({"text": "two^p"})")).empty());

    // A match that ends with the mark ends at the start of the next paragraph.
    auto two = session_at(lines_of({"ab", "cd"}), body_pos(0, 0));
    run(two, "edit.find", params_of(R"({"text": "b^p"})"));
    ASSERT_EQ(two.find.matches.size(), 1U);
    EXPECT_EQ(two.find.matches[0].start, body_pos(0, 1));
    EXPECT_EQ(two.find.matches[0].end, body_pos(1, 0));
}

TEST(FindReplace, DeletedTextAndMarkersSplitTheSearchedText)
{
    // The "x" paragraph only holds a place; it is swapped below for one with a bookmark marker
    // inside its word.
    auto document = lines_of({"axb", "x"});
    {
        auto& paragraph = *MUST(doc::paragraph_mut_at(document, doc::StoryRef{}, {0}));
        MUST(doc::apply_char_props(paragraph, 1, 2, [](doc::CharProps& p) { p.del = 0; }));
    }
    {
        auto para = paragraph({"word"});
        MUST(doc::insert_object_in_paragraph(para, 2, doc::InlineObject{doc::InlineObject::BookmarkStart{"m"}}, {}));
        document.body[1] = doc::share_block(doc::Block(std::move(para)));
    }
    auto session = session_at(std::move(document), body_pos(0, 0));
    // The x is marked as deleted, so "axb" is not found. "ab" is not found either, because the
    // text on the two sides of a deletion is not joined.
    EXPECT_TRUE(found_texts(session, params_of(R"({"text": "axb"})")).empty());
    EXPECT_TRUE(found_texts(session, params_of(R"({"text": "ab"})")).empty());
    // The marker sits between "wo" and "rd" and splits the word in the same way. The code ^g
    // stands for such a marker, so "wo^grd" does match.
    EXPECT_TRUE(found_texts(session, params_of(R"({"text": "word"})")).empty());
    EXPECT_EQ(found_texts(session, params_of(R"({"text": "wo^grd"})")).size(), 1U);
}

TEST(FindReplace, StepsThroughMatchesAndWraps)
{
    // The caret is inside "one", after the first "cat". The search therefore selects the second
    // one, at 8 to 11, while the count still covers all three.
    auto session = session_at(lines_of({"cat one cat", "two cat"}), body_pos(0, 5));
    auto found = run(session, "edit.find", params_of(R"({"text": "cat"})"));
    EXPECT_EQ(*found.get("count"), json::Value(3U));
    EXPECT_EQ(session.selection, (Selection{body_pos(0, 8), body_pos(0, 11)}));

    // Indexes start at 0, so 2 is the last match, in the second paragraph. The next step wraps
    // round to 0, and a step back from there wraps to 2.
    auto next = run(session, "edit.findNext");
    EXPECT_EQ(*next.get("index"), json::Value(2U));
    EXPECT_EQ(session.selection, (Selection{body_pos(1, 4), body_pos(1, 7)}));
    next = run(session, "edit.findNext");
    EXPECT_EQ(*next.get("index"), json::Value(0U));
    auto previous = run(session, "edit.findPrevious");
    EXPECT_EQ(*previous.get("index"), json::Value(2U));

    // A flag given once stays for later searches.
    auto none = execute(session, "edit.findNext", params_of(R"({"matchCase": true, "text": "Cat"})"));
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().message(), "no matches");
    // With no parameters the search reuses "Cat" and matchCase. The document has only "cat" in
    // small letters, so it fails again.
    none = execute(session, "edit.findNext", json::Value::object());
    ASSERT_FALSE(none.has_value());
    EXPECT_TRUE(session.find.options.matchCase);
}

TEST(FindReplace, ReplaceFirstSelectsThenReplacesAndMovesOn)
{
    auto session = session_at(lines_of({"a cat and a cat"}), body_pos(0, 0));
    // The selection is not yet a match, so the first call replaces nothing: it selects the "cat"
    // at 2 to 5 and reports both matches as remaining.
    auto first = run(session, "edit.replace", params_of(R"({"text": "cat", "with": "dog"})"));
    EXPECT_EQ(*first.get("remaining"), json::Value(2U));
    EXPECT_EQ(session.selection, (Selection{body_pos(0, 2), body_pos(0, 5)}));
    // Text and replacement come from the session this time. The selected match is replaced and the
    // next one selected; it stays at 12 to 15 because "dog" is as long as "cat".
    auto second = run(session, "edit.replace");
    EXPECT_EQ(*second.get("remaining"), json::Value(1U));
    EXPECT_EQ(doc::paragraph_at(session.document, {}, {0})->text(), "a dog and a cat");
    EXPECT_EQ(session.selection, (Selection{body_pos(0, 12), body_pos(0, 15)}));
    EXPECT_EQ(session.undo_stack.back()->label, "Replace");
}

TEST(FindReplace, ReplaceAllIsOneUndoStepAndKeepsFormatting)
{
    auto document = lines_of({"one two one", "one"});
    {
        auto& paragraph = *MUST(doc::paragraph_mut_at(document, doc::StoryRef{}, {0}));
        // Offsets 8 to 11 are the last "one" of the first paragraph.
        MUST(doc::apply_char_props(paragraph, 8, 11, [](doc::CharProps& p) { p.bold = true; }));
    }
    auto session = session_at(document, body_pos(0, 0));
    // Kept to compare with the document after the undo, which must bring back both the text and
    // the formatting.
    const auto original = session.document;
    const std::size_t depth = session.undo_stack.size();
    // Each ^p splits the paragraph it lands in. "one two one" becomes "x", "y two x" and "y", and
    // the single "one" becomes "x" and "y", so two paragraphs turn into five.
    auto result = run(session, "edit.replaceAll", params_of(R"({"text": "one", "with": "x^py"})"));
    EXPECT_EQ(*result.get("replaced"), json::Value(3U));
    EXPECT_EQ(session.status_message, "All done. We made 3 replacements.");
    std::vector<std::string> texts;
    for (const auto& path : doc::story_paragraph_paths(session.document, {}))
        texts.emplace_back(doc::paragraph_at(session.document, {}, path)->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"x", "y two x", "y", "x", "y"}));
    // The third "one" was bold, so its replacement is too.
    const auto* third = doc::paragraph_at(session.document, {}, {1});
    // Offset 7 is the end of "y two x", directly after the x that took the place of the bold word.
    EXPECT_EQ(doc::char_props_at(*third, 7).bold, true);
    // Three replacements add a single undo step, so one undo is enough to restore the document.
    EXPECT_EQ(session.undo_stack.size(), depth + 1);
    EXPECT_EQ(session.undo_stack.back()->label, "Replace All");
    run(session, "edit.undo");
    EXPECT_EQ(session.document, original);

    // Finding nothing is a success with a count of 0 here, whereas edit.findNext fails with "no
    // matches".
    auto nothing = run(session, "edit.replaceAll", params_of(R"({"text": "absent", "with": "x"})"));
    EXPECT_EQ(*nothing.get("replaced"), json::Value(0U));
    EXPECT_EQ(session.status_message, "All done. We made 0 replacements.");
}

TEST(FindReplace, ReplaceAllWhileTrackingDeletesAndInserts)
{
    auto document = lines_of({"old and old"});
    document.settings.make_mut().trackChanges = true;
    auto session = session_at(std::move(document), body_pos(0, 0));
    run(session, "edit.replaceAll", params_of(R"({"text": "old", "with": "new"})"));
    const auto* paragraph = doc::paragraph_at(session.document, {}, {0});
    std::string deleted;
    std::string inserted;
    std::string visible;
    // A run stores only its length, so its text is found by adding up the lengths of the runs
    // before it. The sum must grow for every run, whether or not it was sorted into a group.
    std::uint64_t at = 0;
    for (const auto& run : paragraph->runs()) {
        const std::string piece(paragraph->text().substr(at, run.len));
        if (run.props->del)
            deleted += piece;
        if (run.props->ins)
            inserted += piece;
        if (!run.props->del)
            visible += piece;
        at += run.len;
    }
    // Deleted text stays in the paragraph beside the inserted text, marked by its run properties.
    // Leaving out the deleted runs gives the sentence as it would read with the changes accepted.
    EXPECT_EQ(deleted, "oldold");
    EXPECT_EQ(inserted, "newnew");
    EXPECT_EQ(visible, "new and new");
}

TEST(FindReplace, TemplatesExpandCodesGroupsAndTheClipboard)
{
    auto session = session_at(lines_of({"John Smith"}), body_pos(0, 0));
    // The two kinds of line break are mixed on purpose: each must start one new paragraph when the
    // clipboard is pasted in through ^c.
    session.clipboard.text = "a\r\nb\nc";
    // The groups catch "John" and "Smith". The template gives the second, a comma, the first, a
    // tab, the whole match for ^& and then the clipboard, whose first line "a" ends up right
    // behind "Smith". The raw string needs its own delimiter x because the JSON contains a bracket
    // followed by a quote, which would end a plain one.
    run(session, "edit.replaceAll",
        params_of(R"x({"text": "(<[A-Z][a-z]@>) (<[A-Z][a-z]@>)", "with": "\\2, \\1^t^&^c", "wildcards": true})x"));
    std::vector<std::string> texts;
    for (const auto& path : doc::story_paragraph_paths(session.document, {}))
        texts.emplace_back(doc::paragraph_at(session.document, {}, path)->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"Smith, John\tJohn Smitha", "b", "c"}));

    // In regex mode the template is literal.
    FindOptions regex;
    regex.regex = true;
    const auto pieces = parse_replace_template("\\1^p", regex);
    // A single piece shows that neither \1 nor ^p was split off as a code.
    ASSERT_EQ(pieces.size(), 1U);
    EXPECT_EQ(pieces[0].text, "\\1^p");
}

TEST(FindReplace, SearchesTheStoryOfTheCaret)
{
    auto document = lines_of({"body word"});
    const auto header = MUST(doc::add_part(document, doc::PartKind::Header,
                                           {doc::share_block(doc::Block(paragraph({"header word"})))}));
    const auto note = MUST(doc::add_part(document, doc::PartKind::Footnote,
                                         {doc::share_block(doc::Block(paragraph({"a word, a word"})))}));
    // The caret starts in the footnote, which has two of the four places where "word" occurs. The
    // count of 2 shows that the body and the header are left out.
    auto session = session_at(std::move(document), part_pos(note, 0, 0));
    auto found = run(session, "edit.find", params_of(R"({"text": "word"})"));
    EXPECT_EQ(*found.get("count"), json::Value(2U));
    EXPECT_EQ(session.selection.focus.story, doc::StoryRef::part(note));

    // Moving the caret moves the search: the same word is now replaced in the header, and the body
    // text stays as it was.
    session.selection = selection_caret(part_pos(header, 0, 0));
    run(session, "edit.replaceAll", params_of(R"({"text": "word", "with": "line"})"));
    EXPECT_EQ(doc::paragraph_at(session.document, doc::StoryRef::part(header), {0})->text(), "header line");
    EXPECT_EQ(doc::paragraph_at(session.document, {}, {0})->text(), "body word");
}

TEST(FindReplace, AdvancedFindHighlightsAndKeepsToTheSelection)
{
    auto session = session_at(lines_of({"ab ab ab"}), body_pos(0, 0));
    // The text is set directly in the session, so the first command can leave it out and give only
    // the highlight flag.
    session.find.text = "ab";
    auto all = run(session, "edit.advancedFind", params_of(R"({"highlight": true})"));
    EXPECT_EQ(*all.get("count"), json::Value(3U));
    EXPECT_EQ(*all.get("highlight"), json::Value(true));
    EXPECT_EQ(find_highlights(session).size(), 3U);

    // The matches lie at 0 to 2, 3 to 5 and 6 to 8. Only the middle one is wholly inside 1 to 7,
    // and the selection that bounds the search is left in place.
    session.selection = Selection{body_pos(0, 1), body_pos(0, 7)};
    auto inside = run(session, "edit.advancedFind", params_of(R"({"text": "ab", "in": "selection"})"));
    EXPECT_EQ(*inside.get("count"), json::Value(1U));
    EXPECT_EQ(session.selection, (Selection{body_pos(0, 1), body_pos(0, 7)}));

    // A caret has no extent to search in, so the same request is now refused.
    session.selection = selection_caret(body_pos(0, 0));
    auto refused = execute(session, "edit.advancedFind", params_of(R"({"text": "ab", "in": "selection"})"));
    EXPECT_EQ(refused.error().message(), "bad parameters: `in: selection` needs a selection");
    refused = execute(session, "edit.advancedFind", params_of(R"({"text": "ab", "in": "all"})"));
    EXPECT_EQ(refused.error().message(), "bad parameters: `in` is main or selection, not `all`");
    refused = execute(session, "edit.findReplace", params_of(R"({"tab": "x"})"));
    EXPECT_EQ(refused.error().message(), "bad parameters: `tab` is find, replace or goto, not `x`");
    run(session, "edit.findReplace", params_of(R"({"tab": "goto"})"));
    EXPECT_EQ(session.interface_requests.back(), json::Value::object({{"open", "goto"}}));
}

TEST(FindReplace, StopsAtTheMatchBudget)
{
    // There is one match more than the limit. The search then succeeds with exactly
    // kMaxFindMatches matches instead of failing.
    auto session = session_at(lines_of({std::string(kMaxFindMatches + 1, 'a')}), body_pos(0, 0));
    auto found = run(session, "edit.find", params_of(R"({"text": "a", "looseArabic": false})"));
    EXPECT_EQ(*found.get("count"), json::Value(kMaxFindMatches));
}

TEST(GoTo, BookmarksParagraphsAndGoBack)
{
    auto document = lines_of({"intro", "x", "tail"});
    {
        auto para = paragraph({"see marked text"});
        // The end marker goes in first, because inserting the start marker at 4 would move
        // everything after it and make offset 10 wrong.
        MUST(doc::insert_object_in_paragraph(para, 10, doc::InlineObject{doc::InlineObject::BookmarkEnd{"m"}}, {}));
        MUST(doc::insert_object_in_paragraph(para, 4, doc::InlineObject{doc::InlineObject::BookmarkStart{"m"}}, {}));
        document.body[1] = doc::share_block(doc::Block(std::move(para)));
    }
    auto session = session_at(std::move(document), body_pos(2, 0));
    run(session, "edit.goto", params_of(R"({"bookmark": "m"})"));
    // "marked" began at 4. The start marker takes up three offsets before it, so the selection
    // runs from 7 to 13 and leaves out both markers.
    EXPECT_EQ(session.selection, (Selection{body_pos(1, 7), body_pos(1, 13)}));
    // The document has no bookmark of this name; "_top" is understood as its start.
    run(session, "edit.goto", params_of(R"({"bookmark": "_top"})"));
    EXPECT_EQ(session.selection, selection_caret(body_pos(0, 0)));
    auto missing = execute(session, "edit.goto", params_of(R"({"bookmark": "nope"})"));
    EXPECT_EQ(missing.error().message(), "no bookmark `nope`");
    // Paragraphs are numbered from 1, so 3 means index 2. A number past the end, such as 30, leads
    // to the last paragraph.
    run(session, "edit.goto", params_of(R"({"paragraph": 3})"));
    EXPECT_EQ(session.selection, selection_caret(body_pos(2, 0)));
    run(session, "edit.goto", params_of(R"({"paragraph": 30})"));
    EXPECT_EQ(session.selection, selection_caret(body_pos(2, 0)));
    // Without a target the command moves nothing and asks the interface to open its goto view.
    run(session, "edit.goto");
    EXPECT_EQ(session.interface_requests.back(), json::Value::object({{"open", "goto"}}));

    auto back = execute(session, "edit.goBack", json::Value::object());
    EXPECT_EQ(back.error().message(), "no edits to go back to yet");
    // The edit is made in the first paragraph and the caret then moved to the third, so that going
    // back has a visible effect.
    session.selection = selection_caret(body_pos(0, 2));
    run(session, "text.insert", params_of(R"({"text": "!"})"));
    session.selection = selection_caret(body_pos(2, 4));
    run(session, "edit.goBack");
    EXPECT_EQ(session.selection.focus.path, doc::BlockPath{0});
}

TEST(GoTo, PagesAreClampedAndCountedFromTheCaret)
{
    auto document = lines_of({"aaaa", "bbbb", "cccc"});
    LineTable table;
    // In this layout each of the three paragraphs is a page of its own, so page n begins at block
    // n - 1.
    lay_out(table, document, doc::StoryRef{}, 10, 1);
    auto session = session_at(std::move(document), body_pos(0, 0));
    session.caret.geometry = &table;
    struct Case {
        std::string params;
        std::uint32_t block;
    };
    // The rows share one session, so their order matters. Page 99 is clamped to the third page;
    // from there five pages back is clamped to the first, and one page on reaches block 1. Page 0
    // counts as page 1.
    const Case cases[] = {{R"({"page": 0})", 0}, {R"({"page": 1})", 0}, {R"({"page": 2})", 1},
                          {R"({"page": 99})", 2}, {R"({"pageBy": -5})", 0}, {R"({"pageBy": 1})", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        run(session, "edit.goto", params_of(c.params));
        EXPECT_EQ(session.selection, selection_caret(body_pos(c.block, 0)));
        EXPECT_EQ(session.interface_requests.back(), json::Value::object({{"scrollTo", "caret"}}));
    }
    // The table is a local of this test and the session only points to it, so the pointer is
    // dropped before the test ends.
    session.caret.geometry = nullptr;
}

}
}

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

TEST(FindReplace, ReplaceAllRefusesMatchesInLockedControls)
{
    auto session = session_at(lines_of({"one two three"}), body_pos(0, 0));
    session.selection = Selection{body_pos(0, 4), body_pos(0, 7)};
    // Wraps the selected "two" in a content control, which the next command locks against editing.
    run(session, "developer.richText");
    run(session, "developer.properties", json::Value::object({{"lockEdit", true}}));
    const auto before = session.document;
    // The only match for "tw" lies inside the locked control. The command reports this both as its
    // error and in the status message, and leaves the document as it was.
    auto refused = execute(session, "edit.replaceAll", params_of(R"({"text": "tw", "with": "x"})"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), session.status_message);
    EXPECT_TRUE(refused.error().message().starts_with("The contents of this content control can't be edited"))
        << refused.error().message();
    EXPECT_EQ(session.document, before);
    // Matches outside the control are still replaced.
    auto done = run(session, "edit.replaceAll", params_of(R"({"text": "three", "with": "3"})"));
    EXPECT_EQ(*done.get("replaced"), json::Value(1U));
}

}
}
