// Every field of the property records the writer writes, driven by their field tables: one
// document per field, that field moved off its default, written and read back, the field compared.
// A field added to a record is checked from the day it is declared, or it must join the exemptions
// of write_fields_fixtures.cpp with its reason.

#include "write_fields_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace write_fields_fixtures;

TEST(WriteFields, EveryFieldOfEveryPropertyRecordReadsBack)
{
    Outcome outcome;
    check_char_props(outcome);
    check_para_props(outcome);
    check_table_props(outcome);
    check_row_props(outcome);
    check_cell_props(outcome);
    check_section_props(outcome);
    EXPECT_GT(outcome.checked, 0U);
    EXPECT_EQ(outcome.lost, std::vector<std::string>{});
    EXPECT_EQ(outcome.no_sample, std::vector<std::string>{});
    EXPECT_EQ(outcome.stale, std::vector<std::string>{});
}

}
}
