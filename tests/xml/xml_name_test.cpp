/*
 * Checks that a name reads, compares, sorts, joins, copies and moves as the plain string it was
 * made from, and can look up string keys. The checks mix short names with the 300-character kLong,
 * because the two are held differently and must still give the same results.
 */
#include "xml/xml_name.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>

namespace calvera::xml {

// So that a failing check shows the name.
std::ostream& operator<<(std::ostream& out, const XmlName& name)
{
    return out << name.view();
}

namespace {

// Names too long to be kept hold their own copy; every operation must read them as the kept ones.
const std::string kLong(300, 'x');

TEST(XmlName, KeptAndOwnNamesReadAsTheirText)
{
    const std::string long_other = kLong + "y";
    struct Case {
        std::string a;
        std::string b;
    };
    for (const auto& [a, b] : {Case{"w:p", "w:p"}, Case{"w:p", "w:r"}, Case{kLong, kLong}, Case{kLong, long_other},
                               Case{"w:p", kLong}, Case{"", ""}, Case{"", "w:p"}}) {
        SCOPED_TRACE(a.substr(0, 8) + " / " + b.substr(0, 8));
        const XmlName na(a);
        const XmlName nb(b);
        EXPECT_EQ(na.str(), a);
        EXPECT_EQ(std::string_view(na), a);
        EXPECT_EQ(na.size(), a.size());
        EXPECT_EQ(na == nb, a == b);
        EXPECT_EQ(na == b, a == b);
        EXPECT_EQ(b == na, a == b);
        EXPECT_EQ(na == std::string_view(b), a == b);
        EXPECT_EQ(na < nb, a < b);
        EXPECT_EQ(na < b, a < b);
        EXPECT_EQ(na + "/" + nb, a + "/" + b);
        // same_kept answers for the storage as well as the text: two equal kLong names have 300
        // characters, past the bound of 256, so they compare equal and still give false.
        EXPECT_EQ(na.same_kept(nb), a == b && a.size() <= 256);
    }
}

TEST(XmlName, CopiesAndMovesKeepTheText)
{
    for (const std::string& text : {std::string("w:rPr"), kLong}) {
        XmlName name(text);
        XmlName copy = name;
        EXPECT_EQ(copy, text);
        XmlName moved = std::move(name);
        EXPECT_EQ(moved, text);
        // A name that was moved from reads as empty and must still take a new value, which the
        // next assignment checks.
        EXPECT_TRUE(name.empty());
        name = copy;
        EXPECT_EQ(name, text);
        copy = "w:b";
        EXPECT_EQ(copy, "w:b");
        EXPECT_EQ(name, text);
        name = std::move(copy);
        EXPECT_EQ(name, "w:b");
    }
}

TEST(XmlName, WorksAsAStringKey)
{
    // std::less<> lets find compare an XmlName with the string keys directly, without building a
    // std::string for the lookup.
    std::map<std::string, int, std::less<>> by_name{{"w:p", 1}, {kLong, 2}};
    EXPECT_EQ(by_name.find(XmlName("w:p"))->second, 1);
    EXPECT_EQ(by_name.find(XmlName(kLong))->second, 2);
    EXPECT_EQ(by_name.find(XmlName("w:r")), by_name.end());
    std::string built = "<";
    built += XmlName("w:p");
    EXPECT_EQ(built, "<w:p");
}

}
}
