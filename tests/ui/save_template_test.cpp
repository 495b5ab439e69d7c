// Saving the document as a user template: the name rules, the page kinds a template may have,
// the comma lists of the form, and a save into a folder that the user templates' scan reads back
// (a second save of the same name refused, the first left as it was, nothing written on a refusal).

#include "ui/filetab/save_template.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace calvera::ui::filetab {
namespace {

namespace fs = std::filesystem;

TEST(SaveTemplate, NameRules)
{
    // Spaces and tabs at both ends are removed before the other rules apply, which is why padding
    // does not use up the limit of 120.
    EXPECT_EQ(template_name("  Budget plan \t"), "Budget plan");
    EXPECT_EQ(template_name(std::string(120, 'a')), std::string(120, 'a'));
    EXPECT_FALSE(template_name(std::string(121, 'a')));
    // Spaces around a long name do not count against it.
    EXPECT_TRUE(template_name("  " + std::string(120, 'a') + "  "));
    EXPECT_EQ(template_name("\u0641\u0627\u062a\u0648\u0631\u0629 \u0634\u0647\u0631\u064a\u0629"),
              "\u0641\u0627\u062a\u0648\u0631\u0629 \u0634\u0647\u0631\u064a\u0629");
    // Refused are empty names, path separators and other characters that file names cannot hold
    // everywhere, control characters including U+0085 from the upper range, and text that is not
    // valid UTF-8. The name becomes a file name, so these must be caught before a path is built.
    for (const char* refused : {"", "   ", "a/b", "a\\b", "c:d", "a<b", "a>b", "say \"hi\"", "a|b", "why?", "a*",
                                "tab\there", "bell\x07", "del\x7f", "c1\xc2\x85x", "bad\xff utf-8"})
        EXPECT_FALSE(template_name(refused)) << refused;
}

TEST(SaveTemplate, PageKindsWithinTwoTwipsEitherWay)
{
    using templates::PageSize;
    // A twip is a twentieth of a point, so A4 is 11906 by 16838 twips.
    EXPECT_EQ(template_page_kind(595.3, 841.9, false), PageSize::A4);
    // For a landscape page the sides are compared the other way round, so the flag must agree with
    // the shape.
    EXPECT_EQ(template_page_kind(841.9, 595.3, true), PageSize::A4);
    EXPECT_EQ(template_page_kind(842, 595.3, true), PageSize::A4);  // 16840 twips: 2 over
    EXPECT_FALSE(template_page_kind(842.2, 595.3, true));           // 16844 twips
    EXPECT_FALSE(template_page_kind(841.9, 595.3, false));          // wide but not marked landscape
    EXPECT_EQ(template_page_kind(612, 792, false), PageSize::Letter);
    EXPECT_EQ(template_page_kind(311.8, 623.6, false), PageSize::DL);
    EXPECT_EQ(template_page_kind(459.2, 649.15, false), PageSize::C5);
    EXPECT_FALSE(template_page_kind(612, 1008, false));  // Legal
    // Sizes that no page can have give no kind either.
    EXPECT_FALSE(template_page_kind(-595.3, 841.9, false));
    EXPECT_FALSE(template_page_kind(1e30, 1e30, false));
}

TEST(SaveTemplate, ListsAndSidecar)
{
    // The text is split at commas and each part trimmed; parts left empty are dropped.
    EXPECT_EQ(template_list("invoice, , billing,,"), (std::vector<std::string>{"invoice", "billing"}));
    EXPECT_TRUE(template_list(" , ,").empty());
    TemplateForm form{"x", "Monthly", "Two pages", "invoice, , billing,,", "red , blue"};
    doc::SectionProps page;
    page.pageW = 595.3f;
    page.pageH = 841.9f;
    // Sidecar margins are fractions of the page: 84.19 / 841.9 = 0.1 of the height, and 59.53 and
    // 119.06 are 0.1 and 0.2 of the width.
    page.marginTop = 84.19f;
    page.marginLeft = 59.53f;
    page.marginRight = 119.06f;
    page.rtl = true;
    // The name comes from the argument, already trimmed and checked, not from the form's own
    // field.
    const templates::UserSidecar s = template_sidecar(form, "Budget", page, templates::PageSize::A4, true);
    EXPECT_EQ(s.name, "Budget");
    EXPECT_EQ(s.subject, "Monthly");
    EXPECT_EQ(s.tags, (std::vector<std::string>{"red", "blue"}));
    EXPECT_EQ(s.language, templates::Language::Ar);
    EXPECT_NEAR(s.page_defaults.margins.top, 0.1, 1e-6);
    // Right to left, lines start at the right margin.
    EXPECT_NEAR(s.page_defaults.margins.start, 0.2, 1e-6);
    EXPECT_NEAR(s.page_defaults.margins.end, 0.1, 1e-6);
    // The page is still right to left here, so the language follows the last argument and not the
    // page's direction.
    EXPECT_EQ(template_sidecar(form, "B", page, templates::PageSize::A4, false).language, templates::Language::En);
}

TEST(SaveTemplate, WritesOnceAndRefusesBeforeWriting)
{
    // The process id keeps runs side by side apart. Removing the folder first clears leftovers,
    // and it also means the first save has to create it.
    const fs::path folder = fs::path(::testing::TempDir()) / ("save-template-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    AppState state(engine::session_new(doc::new_document()));
    // An A4 page, so the refusals further down have only the cause each one sets up.
    state.session.document.lastSection.pageW = 595.3f;
    state.session.document.lastSection.pageH = 841.9f;

    TemplateForm form{"  Quarterly report  ", "Finance", "", "report, quarter", ""};
    auto saved = save_document_as_template(state, form, folder.string());
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(fs::path(*saved).filename(), "Quarterly report.dotx");
    // Reading back through the scan shows that document and sidecar were written as a pair the
    // program can list.
    auto listed = templates::scan_user_templates(folder.string());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].sidecar.name, "Quarterly report");
    EXPECT_EQ((*listed)[0].sidecar.keywords, (std::vector<std::string>{"report", "quarter"}));
    const auto first_size = fs::file_size(*saved);

    // A changed subject makes an overwrite visible: the file size below guards the document, and
    // the subject read back guards the sidecar.
    form.subject = "Other";
    auto again = save_document_as_template(state, form, folder.string());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "User template or sidecar already exists");
    EXPECT_EQ(fs::file_size(*saved), first_size);
    EXPECT_EQ(templates::scan_user_templates(folder.string())->at(0).sidecar.subject, "Finance");

    form.name = "a/b";
    EXPECT_EQ(save_document_as_template(state, form, folder.string()).error(), kTemplateNameRefused);
    // A valid name again, so the refusal that follows can come only from the page height of 1008.
    form.name = "Legal";
    state.session.document.lastSection.pageH = 1008;
    EXPECT_EQ(save_document_as_template(state, form, folder.string()).error(), kTemplatePageRefused);
    // Still one template after three refused saves, so none of them left a new one behind.
    EXPECT_EQ(templates::scan_user_templates(folder.string())->size(), 1u);
    fs::remove_all(folder);
}

}
}
