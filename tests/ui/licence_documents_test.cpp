// The licences page's documents: the catalogue's licence texts, the data sources' notices, the
// text "Copy all" puts on the clipboard and the height of the documents area.

#include "ui/filetab/licence_documents.h"

#include <gtest/gtest.h>

namespace calvera::ui::filetab {
namespace {

TEST(LicenceDocuments, LicenceTextsByKeyThenEachDataSourcesNotice)
{
    ComponentCatalog catalog;
    // The texts are given with zlib first and expected with "LICENCES.md" first, as upper-case
    // letters sort before lower-case ones.
    catalog.licence_texts = {{"zlib/copyright", "zlib licence"}, {"LICENCES.md", "ours"}};
    // This source leaves both addresses empty and the next one leaves the notice and the changes
    // empty, so between them each optional part is seen both present and absent.
    DataSource hand{"Arabic synonyms, written by hand", "1", "LicenseRef-Calvera", "", "", "Written by us.",
                    "None: written for this dictionary."};
    DataSource open{"Open word list", "2.1", "CC-BY-4.0", "https://creativecommons.org/licenses/by/4.0/",
                    "https://words.example/list", "", ""};
    const std::vector<DataSource> sources = {hand, open};
    // Two licence texts and two data sources make four documents, and the sources keep the order
    // in which they were passed.
    const auto documents = licence_documents(catalog, sources);
    ASSERT_EQ(documents.size(), 4u);
    EXPECT_EQ(documents[0].title, "LICENCES.md");
    EXPECT_EQ(documents[1].title, "zlib/copyright");
    EXPECT_EQ(documents[2], (NoticeDocument{"Arabic synonyms, written by hand",
                                            "Version: 1\nLicence: LicenseRef-Calvera\n\nWritten by us.\n\n"
                                            "Changes: None: written for this dictionary.\n"}));
    // What the database leaves empty gets no line.
    EXPECT_EQ(documents[3].text, "Version: 2.1\nLicence: CC-BY-4.0\n"
                                 "Licence text: https://creativecommons.org/licenses/by/4.0/\n"
                                 "Source: https://words.example/list\n");

    // A blank line separates title from text and one document from the next, but nothing follows
    // the last.
    EXPECT_EQ(licences_copy_text(std::span(documents).first(2)), "LICENCES.md\n\nours\n\nzlib/copyright\n\nzlib licence");
    EXPECT_EQ(licences_copy_text({}), "");
}

TEST(LicenceDocuments, TheAreaKeepsBetween120And480Points)
{
    // The lower bound holds for 100 and the upper for 2000; in between the height follows the
    // argument, as 500 gives 260.
    EXPECT_EQ(licences_area_height(100), 120);
    EXPECT_EQ(licences_area_height(500), 260);
    EXPECT_EQ(licences_area_height(2000), 480);
}

}
}
