// Comments, revisions, sources and document properties on the three reading routes.

#include "members_support.h"

#include "doc/document.h"
#include "doc/review.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Takes the records that surround the text through reading, errors and writing, type by type.
// Objects may leave keys out and arrays may stop early; what is missing keeps its default. Unknown
// keys are skipped, but a known key with the wrong type is an error. The length of each array form
// is pinned by passing one value too many.
TEST(MembersJson, CommentsRevisionsSourcesProperties)
{
    EXPECT_TRUE(reads_as("{}", Comment{}));
    EXPECT_TRUE(reads_as("[]", Comment{}));
    // Null stands for an unset parent, and the unknown `extra` is skipped together with the whole
    // structure below it.
    EXPECT_TRUE(reads_as(R"({"parent":null,"durableId":null,"extra":[{"a":[]}]})", Comment{}));
    Comment reply;
    reply.author = "Amal";
    reply.initials = "AK";
    reply.date = "2024-01-01";
    // Array values fill the members in record order, here author, initials and date; the rest stay
    // at their defaults.
    EXPECT_TRUE(reads_as(R"(["Amal","AK","2024-01-01"])", reply));
    reply.parent = 3;
    EXPECT_TRUE(reads_as(R"(["Amal","AK","2024-01-01",3])", reply));
    // Eight values fill a Comment, so the ninth is left over.
    EXPECT_EQ(error_on<Comment>(Route::Text, R"(["","","",null,false,0,null,null,1])"), "trailing characters");
    // `part` is not optional, so null fails, unlike `parent`. 4294967296 is one above the largest
    // u32.
    expect_errors<Comment>({
        {R"({"part":null})", "invalid type: null, expected u32"},
        {R"({"part":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"part":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"part":1.5})", "invalid type: floating point `1.5`, expected u32"},
        {R"({"resolved":null})", "invalid type: null, expected a boolean"},
    });
    const std::string comment = json::to_compact_string(Comment{});
    EXPECT_EQ(comment, R"({"author":"","initials":"","date":"","parent":null,"resolved":false,"part":0})");

    EXPECT_TRUE(reads_as("{}", Revision{}));
    // `moveName` leaves no trace in the result: the camel-case spelling is not taken for
    // `move_name`.
    EXPECT_TRUE(reads_as(R"({"move_name":null,"moveName":"m"})", Revision{}));
    Revision deletion;
    deletion.kind = RevisionKind::Delete;
    EXPECT_TRUE(reads_as(R"({"kind":{"delete":null}})", deletion));
    expect_errors<Revision>({
        {R"({"kind":"move"})", "unknown variant `move`, expected one of `insert`, `delete`, `format`"},
        {R"({"kind":"Delete"})", "unknown variant `Delete`, expected one of `insert`, `delete`, `format`"},
        {R"({"kind":{"delete":1}})", "invalid type: integer `1`, expected unit"},
    });
    EXPECT_EQ(json::to_compact_string(Revision{}), R"({"kind":"insert","author":"","date":""})");

    EXPECT_TRUE(reads_as("{}", Source{}));
    Source three;
    three.tag = "Ab20";
    three.kind = "Anything";
    three.author = "Ibn";
    EXPECT_TRUE(reads_as(R"(["Ab20","Anything","Ibn"])", three));
    Source year;
    year.year = "2020";
    year.title = "";
    // `Title` with a capital is an unknown key, so the title stays empty.
    EXPECT_TRUE(reads_as(R"({"year":"2020","Title":"x"})", year));
    expect_errors<Source>({{R"({"year":2020})", "invalid type: integer `2020`, expected a string"}});
    // One value more than the 18 members of Source. All are empty strings, so no type error can
    // come first.
    std::string nineteen = "[";
    for (int i = 0; i < 19; ++i)
        nineteen += i ? ",\"\"" : "\"\"";
    nineteen += "]";
    EXPECT_EQ(error_on<Source>(Route::Text, nineteen), "trailing characters");
    // A tree already holds the finished array and can name its length; the text route only notices
    // that something follows the last member.
    EXPECT_EQ(error_on<Source>(Route::Tree, nineteen), "invalid length 19, expected fewer elements in array");
    const std::string source = json::to_compact_string(Source{});
    // The default values contain no colon, so counting colons counts keys.
    EXPECT_EQ(std::count(source.begin(), source.end(), ':'), 18) << source;

    EXPECT_TRUE(reads_as("{}", CoreProps{}));
    CoreProps core;
    core.title = "T";
    // Dates are kept as plain text and are not checked.
    core.created = "not a date";
    // The largest u32 still reads; the error rows below try the number after it.
    core.revision = 4294967295u;
    EXPECT_TRUE(reads_as(R"({"title":"T","created":"not a date","revision":4294967295})", core));
    CoreProps ten{"a", "b", "c", "d", "e", "f", "g", "h", "i", 3};
    EXPECT_TRUE(reads_as(R"(["a","b","c","d","e","f","g","h","i",3])", ten));
    EXPECT_EQ(error_on<CoreProps>(Route::Text, R"(["a","b","c","d","e","f","g","h","i",3,4])"), "trailing characters");
    expect_errors<CoreProps>({
        {R"({"revision":"3"})", "invalid type: string \"3\", expected u32"},
        {R"({"revision":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"revision":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"revision":1.5})", "invalid type: floating point `1.5`, expected u32"},
    });

    CustomProp named;
    named.name = "x";
    EXPECT_TRUE(reads_as(R"({"name":"x","Name":"y"})", named));
    named.value = "true";
    EXPECT_TRUE(reads_as(R"({"name":"x","value":"true"})", named));
    // A custom value is always text, so a bare true is refused. For a repeated key the tree route
    // reads while the other two report it.
    expect_errors<CustomProp>({
        {R"({"value":true})", "invalid type: boolean `true`, expected a string"},
        {R"({"name":"x","name":"y"})", duplicate("name")},
    });
}

}
}
