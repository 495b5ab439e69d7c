// Records filled with random values (a fixed seed, so a failure repeats) go through the three
// writers and come back equal through each of the three readers. The filler walks the same field
// tables as the readers and writers, so every member a table declares gets a value.

#include "random_records.h"

#include <gtest/gtest.h>

namespace calvera::jsonform::test {
namespace {

TEST(RandomRoundTrip, PropertyRecords)
{
    check_random<CharProps>(1, 60);
    check_random<ParaProps>(2, 60);
    check_random<TableProps>(3, 40);
    check_random<RowProps>(4, 40);
    check_random<CellProps>(5, 40);
    check_random<TextEffects>(6, 40);
    check_random<Borders>(7, 20);
    check_random<TextFrame>(8, 20);
}

TEST(RandomRoundTrip, DocumentMembers)
{
    check_random<SectionProps>(11, 40);
    check_random<NoteProps>(12, 20);
    check_random<Numbering>(13, 20);
    check_random<Level>(14, 20);
    check_random<Style>(15, 30);
    check_random<TableStyleParts>(16, 30);
    check_random<Settings>(17, 30);
    check_random<Comment>(18, 20);
    check_random<Revision>(19, 20);
    check_random<Source>(20, 10);
    check_random<CustomProp>(21, 10);
    check_random<CoreProps>(22, 10);
}

TEST(RandomRoundTrip, StyleSheets)
{
    // A sheet gives every key when written, so none comes from the built-in sheet on reading.
    Filler filler(31);
    for (int i = 0; i < 10; ++i) {
        StyleSheet sheet;
        filler.fill(sheet);
        ASSERT_EQ(round_trip(sheet), "") << "sheet " << i;
    }
}

}
}
