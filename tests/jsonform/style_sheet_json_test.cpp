// The style sheet on the three reading routes: absent keys are the built-in sheets.

#include "members_support.h"

#include "doc/styles/builtin_styles.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Checks that members missing from the JSON of a StyleSheet are taken from builtin_style_sheet(),
// not left empty. Most expected values therefore start as a copy of the built-in sheet and change
// just what the text gives.
TEST(StyleSheetJson, AbsentKeysAreTheBuiltInSheets)
{
    const StyleSheet builtin = builtin_style_sheet();
    // With no built-in styles, a filled-in sheet could not be told from an empty list, so the test
    // stops here.
    ASSERT_FALSE(builtin.styles.empty());
    EXPECT_TRUE(reads_as("{}", builtin));
    EXPECT_TRUE(reads_as("[]", builtin));
    EXPECT_TRUE(reads_as(R"({"Styles":[],"x":[[{}]]})", builtin));

    StyleSheet empty = builtin;
    empty.styles.clear();
    // A list that is given replaces the built-in one whole, even when empty; nothing is merged.
    EXPECT_TRUE(reads_as(R"({"styles":[]})", empty));
    StyleSheet no_para = builtin;
    no_para.defaultParaPresent = false;
    EXPECT_TRUE(reads_as(R"({"defaultParaPresent":false})", no_para));
    StyleSheet first_three = builtin;
    first_three.defaultChr = CharProps{};
    first_three.defaultPara = ParaProps{};
    first_three.defaultParaPresent = false;
    // The empty objects give plain defaults, not the built-in properties, while the styles missing
    // from the end of the array are still built in.
    EXPECT_TRUE(reads_as("[{},{},false]", first_three));
    StyleSheet latent = builtin;
    latent.latentStyles = "<w:latentStyles/>";
    EXPECT_TRUE(reads_as(R"({"latentStyles":"<w:latentStyles/>"})", latent));
    EXPECT_TRUE(reads_as(R"({"latentStyles":null})", builtin));

    // A sheet that gives every key builds nothing and keeps what it says.
    StyleSheet whole;
    whole.styles.push_back(Style{});
    whole.styles.push_back(Style{});
    // No style has this name: reading keeps the reference without resolving it.
    whole.styles[1].basedOn = "Missing";
    EXPECT_TRUE(reads_as(R"({"defaultChr":{},"defaultPara":{},"defaultParaPresent":true,"styles":[{},{"basedOn":"Missing"}],"latentStyles":null})",
                         whole));

    expect_errors<StyleSheet>({
        {R"({"styles":null})", "invalid type: null, expected a sequence"},
        {R"({"defaultChr":null})", "invalid type: null, expected struct CharProps"},
        {R"(null)", "invalid type: null, expected struct StyleSheet"},
        {R"({"styles":[],"styles":[]})", duplicate("styles")},
    });
    EXPECT_EQ(error_on<StyleSheet>(Route::Text, "[{},{},true,[],null,null]"), "trailing characters");
}

}
}
