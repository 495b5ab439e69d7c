/*
 * Checks that affix_pieces cuts an affix text into the right slot ids while one data set answers
 * many requests in turn. The five slots include three with the same bare و, told apart by side and
 * host, and each case gives a text, a side and the part of speech of the host word. The ids read
 * from the returned pieces must match the expected list in order.
 */
#include "engines/engine-dalilex/dataset/affix_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace calvera::dalilex::dataset;
using calvera::json::Value;

// Segmentations are kept by the data set once found: the same bare text on another side or before
// another host must still get its own, however the affixes are asked for in turn.
TEST(AffixPieces, SameTextOnEachSideAndHostKeepsItsOwnSlot)
{
    ReadingsDataSet data;
    data.affix_slots = {
        {{"id", "P_wa"}, {"side", "prefix"}, {"form_bare", "و"}, {"form_vowelized", "وَ"}, {"slot_order", "1"}, {"host", "any"}},
        {{"id", "S_waw_noun"}, {"side", "suffix"}, {"form_bare", "و"}, {"form_vowelized", "و"}, {"slot_order", "1"}, {"host", "noun"}},
        {{"id", "S_waw_particle"}, {"side", "suffix"}, {"form_bare", "و"}, {"form_vowelized", "و"}, {"slot_order", "1"}, {"host", "particle"}},
        {{"id", "P_fa"}, {"side", "prefix"}, {"form_bare", "ف"}, {"form_vowelized", "فَ"}, {"slot_order", "1"}, {"host", "any"}},
        {{"id", "P_al"}, {"side", "prefix"}, {"form_bare", "ال"}, {"form_vowelized", "ال"}, {"slot_order", "2"}, {"host", "noun"}},
    };
    const Value row = Value::object();
    struct Case {
        const char* text;
        const char* side;
        const char* pos;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"وَ", "prefix", "noun", {"P_wa"}},
        {"و", "suffix", "noun", {"S_waw_noun"}},
        {"و", "suffix", "particle", {"S_waw_particle"}},
        {"فَالْ", "prefix", "noun", {"P_fa", "P_al"}},
        {"فَالْ", "prefix", "particle", {"unknown"}},  // the article takes no particle
        {"وَ", "prefix", "particle", {"P_wa"}},
        {"و", "suffix", "noun", {"S_waw_noun"}},
        {"و", "prefix", "noun", {"P_wa"}},
    };
    // The second round asks everything again of the same data. An answer kept under the text alone
    // would show up here: وَ as a prefix and و as a suffix have one bare form but must give P_wa
    // and S_waw_noun.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " " + c.side + " " + c.pos + " round " + std::to_string(round));
            const std::vector<Value> pieces = affix_pieces(data, Value(c.text), c.side, row, c.pos);
            std::vector<std::string> ids;
            for (const Value& p : pieces)
                ids.emplace_back(p.get("affix_id")->str());
            EXPECT_EQ(ids, c.ids);
        }
    }
}

}
