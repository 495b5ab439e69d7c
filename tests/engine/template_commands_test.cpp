// The attached template and the styles that come from it, and the reading of a template named by a
// path or given as bytes.

#include "engine/cmd/file/template_commands.h"

#include "base/base64.h"
#include "doc/styles/style_sheet.h"
#include "engine/executor.h"
#include "engine/io/open_save.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace calvera::engine {
namespace {

doc::Style style(std::string id, std::string name, doc::StyleKind kind = doc::StyleKind::Paragraph)
{
    doc::Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.kind = kind;
    return s;
}

// Replaces the style list of a fresh document as a whole, so the sheet holds exactly the styles
// given, in that order.
doc::Document with_styles(std::vector<doc::Style> styles)
{
    doc::Document d;
    d.styles.make_mut().styles = std::move(styles);
    return d;
}

std::string names(const json::Value& list)
{
    std::string out;
    for (const auto& v : *list.as_array())
        out += (out.empty() ? "" : ",") + std::string(v.str());
    return out;
}

json::Value must(Session& session, std::string_view id, const json::Value& params = json::Value::object())
{
    auto got = execute(session, id, params);
    EXPECT_TRUE(got) << id << ": " << (got ? "" : got.error().message());
    return got ? *got : json::Value();
}

// Records nothing itself. Success comes back as a marker that matches no expected message, so
// comparisons fail on it; a test can also accept any error text by EXPECT_NE with the marker.
std::string error_of(Session& session, std::string_view id, const json::Value& params)
{
    auto got = execute(session, id, params);
    return got ? std::string("(succeeded)") : got.error().message();
}

// A template file with one custom style and its own defaults, as the bytes "data" carries.
std::string template_base64()
{
    // Memo must stay second in the list, because styles[1] below sets its keepNext. Its id (Memo)
    // and name (Memo Heading) differ, and the tests look it up by both.
    doc::Document t = with_styles({style("Normal", "Normal"), style("Memo", "Memo Heading")});
    auto& sheet = t.styles.make_mut();
    // A fresh document has no default size, so this value shows whether the defaults came over, as
    // in an update, or were left out, as in styles.copyFrom.
    sheet.defaultChr.size = 13;
    sheet.defaultPara.spaceAfter = 9;
    sheet.styles[1].para.keepNext = true;
    const auto bytes = encode_document("t.docx", t, ExportOptions{});
    EXPECT_TRUE(bytes);
    return base::base64_encode(*bytes);
}

TEST(ResolveLocalPath, SchemesHostsAndBases)
{
    struct Case {
        std::string_view text;
        // The base is a file, not a folder: `styles/a.dotx` against `/home/u/doc.docx` gives
        // `/home/u/styles/a.dotx`. An absolute path ignores it, and without it a relative path
        // stays as it is.
        std::optional<std::string_view> base;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"file:///tmp/My%20Styles.dotx", {}, "/tmp/My Styles.dotx"},
        {"file:///tmp/100%.dotx", {}, "/tmp/100%.dotx"},
        {"FILE://LOCALHOST/tmp/a.dotx", {}, "/tmp/a.dotx"},
        {"file:/home/a.dotx", {}, "/home/a.dotx"},
        {"file:///C:/t.dotx", {}, "C:/t.dotx"},
        {"file://server/share/a.dotx", {}, std::nullopt},
        {"file://", {}, std::nullopt},
        {"https://example.org/a.dotx", {}, std::nullopt},
        {"//server/a.dotx", {}, std::nullopt},
        {"\\\\server\\a.dotx", {}, std::nullopt},
        {"/\\server\\a.dotx", {}, std::nullopt},
        {"styles/a.dotx", "/home/u/doc.docx", "/home/u/styles/a.dotx"},
        {"styles/a.dotx", {}, "styles/a.dotx"},
        {"  /abs/a.dotx  ", "/home/u/doc.docx", "/abs/a.dotx"},
        {"", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(resolve_local_path(c.text, c.base), c.want);
    }
}

TEST(LoadTemplateDocument, RefusesInTheTableOrder)
{
    struct Case {
        std::string path;
        std::optional<std::string> data;
        CommandErrorKind kind;
        std::string text;
    };
    const std::string long_path(kMaxTemplatePathBytes + 1, 'a');
    const Case cases[] = {
        {long_path, {}, CommandErrorKind::BadParams, "`path` is too long"},
        {"https://x/a.dotx", {}, CommandErrorKind::Failed, "`https://x/a.dotx` is not a local file"},
        {"notes.txt", {}, CommandErrorKind::BadParams, "`notes.txt` is not a document or template with styles"},
        {"notes.TEXT", {}, CommandErrorKind::BadParams, "`notes.TEXT` is not a document or template with styles"},
        {"README", {}, CommandErrorKind::BadParams, "`README` is not a document or template with styles"},
        {"/home/u/.dotx", {}, CommandErrorKind::BadParams, "`/home/u/.dotx` is not a document or template with styles"},
        {"a.DOTX", "not base64!", CommandErrorKind::BadParams, "bad base64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<std::string_view> data;
        if (c.data)
            data = *c.data;
        const auto got = load_template_document(c.path, data, std::nullopt);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().kind(), c.kind);
        // message() carries the kind's prefix ("bad parameters: …"); the Part's text is what follows.
        const std::string prefix = c.kind == CommandErrorKind::BadParams ? "bad parameters: " : "";
        EXPECT_EQ(got.error().message(), prefix + c.text);
    }
    // With data the named file need not exist, and a path of exactly the bound passes its check.
    const std::string data = template_base64();
    EXPECT_TRUE(load_template_document("a.dotx", data, std::nullopt));
    // Five characters are taken off for `.dotx`, so the length is exactly kMaxTemplatePathBytes;
    // the long path above is one byte over.
    const std::string at_bound = std::string(kMaxTemplatePathBytes - 5, 'b') + ".dotx";
    EXPECT_TRUE(load_template_document(at_bound, data, std::nullopt));
}

// One session runs through the test, so each status builds on the calls before it. Attaching
// stores the path as text and does not open the file, which is why a path of p's at the limit is
// accepted. With `update` the template is loaded, and a path that leads nowhere fails.
TEST(TemplateCommands, AttachDetachLinkAndStatus)
{
    Session session = session_new(doc::Document{});
    EXPECT_EQ(must(session, "tools.templates").to_compact(), R"({"linkStyles":false,"template":null})");
    EXPECT_EQ(error_of(session, "tools.attachTemplate", json::Value::object()), "bad parameters: `path` (string) is required");
    EXPECT_EQ(error_of(session, "tools.attachTemplate", json::Value::object({{"path", "   "}})),
              "bad parameters: `path` is empty");
    EXPECT_EQ(error_of(session, "tools.attachTemplate",
                       json::Value::object({{"path", std::string(kMaxTemplatePathBytes + 1, 'p')}})),
              "bad parameters: `path` is too long");
    EXPECT_TRUE(execute(session, "tools.attachTemplate",
                        json::Value::object({{"path", std::string(kMaxTemplatePathBytes, 'p')}})));

    // A missing file is stored as given, trimmed; a text as "linkStyles" leaves the flag.
    auto status = must(session, "tools.attachTemplate", json::Value::object({{"path", " /none/Normal.dotm "}, {"linkStyles", true}}));
    EXPECT_EQ(status.to_compact(), R"({"linkStyles":true,"template":"/none/Normal.dotm"})");
    status = must(session, "tools.attachTemplate", json::Value::object({{"path", "/none/b.dotx"}, {"linkStyles", "yes"}}));
    EXPECT_EQ(status.to_compact(), R"({"linkStyles":true,"template":"/none/b.dotx"})");

    // With "update" the load fails, and the executor puts the attachment back.
    EXPECT_NE(error_of(session, "tools.attachTemplate",
                       json::Value::object({{"path", "/none/c.dotx"}, {"update", true}, {"linkStyles", false}})),
              "(succeeded)");
    // Nothing of the failed call stays: the template is still b.dotx and linkStyles still true,
    // although the call gave c.dotx and false.
    EXPECT_EQ(must(session, "tools.templates").to_compact(), R"({"linkStyles":true,"template":"/none/b.dotx"})");

    // Toggling twice returns the flag; a number as "value" toggles too.
    must(session, "tools.linkStyles");
    // The flag was true, so the call without `value` makes it false. The 3 is no boolean and turns
    // it back to true.
    EXPECT_FALSE(session.document.settings->linkStyles);
    must(session, "tools.linkStyles", json::Value::object({{"value", 3}}));
    EXPECT_TRUE(session.document.settings->linkStyles);
    must(session, "tools.linkStyles", json::Value::object({{"value", false}}));
    EXPECT_FALSE(session.document.settings->linkStyles);

    EXPECT_EQ(must(session, "tools.detachTemplate").to_compact(), R"({"linkStyles":false,"template":null})");
    // Bytes alone are not enough: after the detach there is no path to go with them, so the call
    // is refused.
    EXPECT_EQ(error_of(session, "tools.updateStyles", json::Value::object({{"data", template_base64()}})),
              "bad parameters: no template is attached; give `path`");
}

TEST(TemplateCommands, UpdateStylesTakesDefaultsAndStylesAndUndoesInOneStep)
{
    Session session = session_new(doc::Document{});
    const auto before = *session.document.styles;
    const auto status = must(session, "tools.attachTemplate",
                             json::Value::object({{"path", "memo.dotx"}, {"update", true}, {"data", template_base64()}}));
    const json::Value* updated = status.get("updated");
    ASSERT_NE(updated, nullptr);
    EXPECT_NE((names(*updated->get("added")) + "," + names(*updated->get("replaced"))).find("Memo Heading"),
              std::string::npos);
    EXPECT_EQ(session.document.styles->defaultChr.size, 13);
    EXPECT_EQ(session.document.styles->defaultPara.spaceAfter, 9);
    const doc::Style* memo = doc::style_by_id(*session.document.styles, "Memo Heading");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->para.keepNext, true);
    // One undo must take back the merged style, the sheet's defaults and the attachment, although
    // the last is stored in the settings and not in the sheet.
    must(session, "edit.undo");
    EXPECT_EQ(*session.document.styles, before);
    EXPECT_FALSE(session.document.settings->attachedTemplate);
}

// One merge through several rules. `Quote` matches the destination's `quote` whatever the case, so
// it is replaced under the destination's id; references to the source id Q must follow, as Taken's
// `next` does. An id already in use, such as Taken, is exchanged for a free one. Styles reached by
// `basedOn`, or by two `linked` fields that name each other, come along unrequested.
TEST(MergeStyles, MatchesByNameKeepsIdsUniqueAndRewires)
{
    doc::Document destination = with_styles({style("Normal", "Normal"), style("Quote", "quote"),
                                             style("Fancy", "Fancy Char", doc::StyleKind::Character),
                                             style("Taken", "Something Else")});
    doc::Style quote = style("Q", "Quote");
    quote.basedOn = "Base";
    doc::Style base_style = style("Base", "Base Style");
    // Same name as the destination's Fancy, but a paragraph style against a character style, so it
    // is skipped.
    doc::Style fancy = style("FancyP", "Fancy Char");
    doc::Style taken = style("Taken", "Taken Name");
    taken.next = "Q";
    doc::Style para = style("Linked", "Linked Para");
    para.linked = "LinkedC";
    doc::Style chr = style("LinkedC", "Linked Char", doc::StyleKind::Character);
    chr.linked = "Linked";
    // One names Lone, but Lone does not name One, so they are no pair: One is added without its
    // link, and Lone, which was not requested, stays behind.
    doc::Style one_sided = style("One", "One Sided");
    one_sided.linked = "Lone";
    doc::Style lone = style("Lone", "Lone Char", doc::StyleKind::Character);
    doc::Document source = with_styles({quote, base_style, fancy, taken, para, chr, one_sided, lone});
    const std::vector<std::string> requested = {"Q", "FancyP", "Taken", "Linked", "One"};
    const json::Value got = merge_styles(destination, source, requested);
    // A base the destination lacks comes along; a same-named style of another kind is left alone.
    EXPECT_EQ(names(*got.get("added")), "Base Style,Taken Name,Linked Para,Linked Char,One Sided");
    EXPECT_EQ(names(*got.get("replaced")), "Quote");
    EXPECT_EQ(names(*got.get("skipped")), "Fancy Char");
    const auto& sheet = *destination.styles;
    const doc::Style* q = doc::style_by_exact_id(sheet, "Quote");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->name, "Quote");  // the source's capitals, the destination's id
    EXPECT_EQ(q->basedOn.view(), "Base");
    const doc::Style* t = doc::style_by_id(sheet, "Taken Name");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->id, "Taken");
    EXPECT_EQ(t->next.view(), "Quote");
    EXPECT_EQ(doc::style_by_id(sheet, "Linked Para")->linked.view(), "LinkedC");
    EXPECT_FALSE(doc::style_by_id(sheet, "One Sided")->linked);  // the other side did not name it back
    EXPECT_EQ(doc::style_by_exact_id(sheet, "Fancy")->kind, doc::StyleKind::Character);
}

// The source has an abstract list 7 and a list 4 built on it. A and B both refer to list 4, at
// levels 0 and 1. The empty destination must get abstract 0 and list 1 once, and the styles become
// {1, 0} and {1, 1}. A copy per style would give two lists, and A and B would no longer belong to
// the same one.
TEST(MergeStyles, SharedListsAreCopiedOnce)
{
    doc::Document destination;
    doc::Document source;
    auto& numbering = source.numbering.make_mut();
    numbering.abstracts.push_back(doc::AbstractNum{7, "Outline", {doc::Level{}}, {}, {}, {}});
    numbering.nums.push_back(doc::Num{4, 7, {}, {}});
    doc::Style a = style("A", "List A");
    a.para.numbering = doc::NumRef{4, 0};
    doc::Style b = style("B", "List B");
    b.para.numbering = doc::NumRef{4, 1};
    doc::Style none = style("C", "No List");
    // List 0 stands for no list, so it brings nothing over and stays {0, 0}. Giving the copied
    // list the id 0 would make it mean the same as no list.
    none.para.numbering = doc::NumRef{0, 0};
    source.styles.make_mut().styles = {a, b, none};
    const std::vector<std::string> requested = {"A", "B", "C"};
    (void)merge_styles(destination, source, requested);
    ASSERT_EQ(destination.numbering->abstracts.size(), 1u);
    ASSERT_EQ(destination.numbering->nums.size(), 1u);
    EXPECT_EQ(destination.numbering->abstracts[0].id, 0u);
    EXPECT_EQ(destination.numbering->nums[0].id, 1u);
    EXPECT_EQ(destination.numbering->nums[0].abstractId, 0u);
    EXPECT_EQ(doc::style_by_exact_id(*destination.styles, "A")->para.numbering, (doc::NumRef{1, 0}));
    EXPECT_EQ(doc::style_by_exact_id(*destination.styles, "B")->para.numbering, (doc::NumRef{1, 1}));
    EXPECT_EQ(doc::style_by_exact_id(*destination.styles, "C")->para.numbering, (doc::NumRef{0, 0}));
}


// ---- the style organizer ------------------------------------------------------------------------

TEST(StyleOrganizer, ListsBothSidesAndCopiesChosenStyles)
{
    Session session = session_new(with_styles({style("Normal", "Normal"), style("zeta", "Zeta"), style("al", "alpha")}));
    const json::Value listed = must(session, "styles.organizer", json::Value::object());
    // Without `path` there is no second side to show, and the key is absent.
    EXPECT_EQ(listed.get("file"), nullptr);
    std::string order;
    for (const json::Value& summary : *listed.get("document")->as_array())
        order += std::string(summary.get("name")->str()) + ";";
    EXPECT_EQ(order, "Normal;Zeta;alpha;");  // byte order: capitals first

    const std::string data = template_base64();
    const json::Value both = must(session, "styles.organizer",
                                  json::Value::object({{"path", "t.docx"}, {"data", json::Value(data)}}));
    EXPECT_EQ(both.get("file")->get("path")->str(), "t.docx");
    bool memo_listed = false;
    for (const json::Value& summary : *both.get("file")->get("styles")->as_array())
        memo_listed |= summary.get("name")->str() == "Memo Heading" && summary.get("type")->str() == "paragraph";
    EXPECT_TRUE(memo_listed);

    // A single string does in place of an array, and names match whatever the case: `memo heading`
    // finds the style, and the report gives the template's spelling.
    const json::Value copied = must(session, "styles.copyFrom",
                                    json::Value::object({{"path", "t.docx"}, {"data", json::Value(data)},
                                                         {"styles", "memo heading"}}));
    EXPECT_EQ(names(*copied.get("added")), "Memo Heading");
    const doc::Style* memo = doc::style_by_id(*session.document.styles, "Memo");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->para.keepNext);
    // The document's defaults are left alone, unlike an update from the template.
    EXPECT_FALSE(session.document.styles->defaultChr.size.has_value());
    EXPECT_TRUE(session.modified);
    must(session, "edit.undo");
    EXPECT_EQ(doc::style_by_id(*session.document.styles, "Memo"), nullptr);
}

// The cases share one session, which works because a refused call must leave it as it was. Faults
// in the parameters carry the `bad parameters` prefix; a rename forbidden by the document itself,
// because the style is built in or the name is taken, does not. `styles` is checked before the
// file is read: the case without it gives no bytes for t.docx and still gets the message about
// `styles`.
TEST(StyleOrganizer, CopyAndRenameRefusals)
{
    doc::Style heading = style("Heading1", "heading 1");
    heading.builtin = true;
    Session session = session_new(with_styles({style("Normal", "Normal"), heading, style("Mine", "Mine"),
                                               style("Other", "Other")}));
    const std::string data = template_base64();
    // An array without a string, such as {5}, counts as empty and not as missing. 254 letters are
    // one over the longest name, and a name of spaces is trimmed to nothing, below the shortest.
    const struct {
        std::string_view id;
        json::Value params;
        std::string message;
    } cases[] = {
        {"styles.copyFrom", json::Value::object({{"styles", "x"}}), "bad parameters: `path` (string) is required"},
        {"styles.copyFrom", json::Value::object({{"path", "t.docx"}, {"styles", json::Value::array({5})}}),
         "bad parameters: `styles` is empty"},
        {"styles.copyFrom", json::Value::object({{"path", "t.docx"}}),
         "bad parameters: `styles` (list of style names) is required"},
        {"styles.copyFrom",
         json::Value::object({{"path", "t.docx"}, {"data", json::Value(data)}, {"styles", json::Value::array({"Nope"})}}),
         "bad parameters: `t.docx` has no style `Nope`"},
        {"styles.rename", json::Value::object({{"name", "x"}}), "bad parameters: `style` (string) is required"},
        {"styles.rename", json::Value::object({{"style", "Mine"}, {"name", "   "}}),
         "bad parameters: a style name has 1 to 253 characters"},
        {"styles.rename", json::Value::object({{"style", "Mine"}, {"name", std::string(254, 'n')}}),
         "bad parameters: a style name has 1 to 253 characters"},
        {"styles.rename", json::Value::object({{"style", "Gone"}, {"name", "x"}}), "bad parameters: no style `Gone`"},
        {"styles.rename", json::Value::object({{"style", "Heading1"}, {"name", "x"}}),
         "`heading 1` is a built-in style and can't be renamed"},
        {"styles.rename", json::Value::object({{"style", "Mine"}, {"name", "OTHER"}}),
         "a style named `OTHER` already exists"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of(session, c.id, c.params), c.message) << c.params.to_compact();

    // Changing just the case of a style's own name is allowed: MINE collides with Mine, but that
    // is the style being renamed. `mine` finds it whatever the case, the new name is trimmed, and
    // the id stays, so references by id still hold.
    const json::Value renamed = must(session, "styles.rename", json::Value::object({{"style", "mine"}, {"name", " MINE "}}));
    EXPECT_EQ(renamed.to_compact(), R"({"id":"Mine","name":"MINE"})");
    EXPECT_EQ(doc::style_by_exact_id(*session.document.styles, "Mine")->name, "MINE");
}

}
}
