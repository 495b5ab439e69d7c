/*
 * Checks the markup that opens a content control, from the properties common to the kinds through
 * to the elements of each kind. Each case fills in a control, has its opening markup written and
 * looks for an expected piece of it. The order of the child elements is part of what is expected,
 * and so is leaving out properties that are empty or unset.
 */
#include "write_controls_fixtures.h"

#include "docx/read/read_docx.h"
#include "docx/write/write_controls.h"
#include "docx/write/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/review.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::docx {
namespace {

using namespace write_controls_fixtures;

TEST(WriteControls, StartOfAControl)
{
    // The expected text may be a fragment, so a case can look at one kind's element without
    // spelling out the wrapper around it.
    struct Case {
        const char* what;
        doc::ContentControl control;
        std::string_view expected;
    };
    std::vector<Case> cases;
    cases.push_back({"tag only", control("t"), "<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>"});
    {
        doc::ContentControl c;
        // Ids are signed and keep their minus sign.
        c.id = -5;
        cases.push_back({"negative id", c, "<w:sdt><w:sdtPr><w:id w:val=\"-5\"/></w:sdtPr><w:sdtContent>"});
    }
    {
        doc::ContentControl c = control("t");
        c.title = "T&C";
        // Zero is an id like others and is written; just an unset id is left out.
        c.id = 0;
        c.lock = doc::ControlLock::SdtContentLocked;
        c.placeholder = "DefaultPlaceholder";
        c.temporary = true;
        c.showingPlaceholder = true;
        // Ready-made markup that goes out unescaped, unlike the title, whose "&" becomes "&amp;".
        // The run properties come first inside the control's properties, while the end properties
        // follow after these are closed.
        c.rprXml = "<w:rPr><w:b/></w:rPr>";
        c.endPrXml = "<w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr>";
        c.kind = doc::ControlKind::Text{true};
        cases.push_back({"every property", c,
                         "<w:sdt><w:sdtPr><w:rPr><w:b/></w:rPr><w:alias w:val=\"T&amp;C\"/><w:tag w:val=\"t\"/><w:id "
                         "w:val=\"0\"/><w:lock w:val=\"sdtContentLocked\"/><w:placeholder><w:docPart "
                         "w:val=\"DefaultPlaceholder\"/></w:placeholder><w:temporary/><w:showingPlcHdr/><w:text "
                         "w:multiLine=\"1\"/></w:sdtPr><w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr><w:sdtContent>"});
    }
    {
        doc::ContentControl c;
        doc::ControlKind::CheckBox box;
        box.checked = true;
        // Character codes are decimal here and hexadecimal in the markup: 9746 is 2612 and 9744 is
        // 2610. The unchecked state has no font set, so its font attribute is missing.
        box.checkedChar = 9746;
        box.checkedFont = "MS Gothic";
        box.uncheckedChar = 9744;
        c.kind = box;
        cases.push_back({"check box", c,
                         "<w14:checkbox><w14:checked w14:val=\"1\"/><w14:checkedState w14:val=\"2612\" w14:font=\"MS "
                         "Gothic\"/><w14:uncheckedState w14:val=\"2610\"/></w14:checkbox>"});
        box.checked = false;
        // Short codes are padded with zeros to four digits, so 0x41 is written as 0041.
        box.checkedChar = 0x41;
        c.kind = box;
        cases.push_back({"short character code", c, "<w14:checked w14:val=\"0\"/><w14:checkedState w14:val=\"0041\""});
    }
    {
        doc::ContentControl c;
        // An item with an empty value takes its display text as value, as "Two" does. The empty
        // last value writes no attribute.
        c.kind = doc::ControlKind::DropDown{{{"One", "1"}, {"Two", ""}}, ""};
        cases.push_back({"drop-down", c,
                         "<w:dropDownList><w:listItem w:displayText=\"One\" w:value=\"1\"/><w:listItem "
                         "w:displayText=\"Two\" w:value=\"Two\"/></w:dropDownList>"});
        // A list without items still writes its element, and the last value is kept although no
        // item matches it.
        c.kind = doc::ControlKind::ComboBox{{}, "1"};
        cases.push_back({"combo box", c, "<w:comboBox w:lastValue=\"1\"></w:comboBox>"});
    }
    {
        doc::ContentControl c;
        // The empty fourth field writes no element, so the language is followed directly by the
        // storage format.
        c.kind = doc::ControlKind::Date{"2024-01-02T00:00:00Z", "d/M/yyyy", "en-GB", "", "dateTime"};
        cases.push_back({"date", c,
                         "<w:date w:fullDate=\"2024-01-02T00:00:00Z\"><w:dateFormat w:val=\"d/M/yyyy\"/><w:lid "
                         "w:val=\"en-GB\"/><w:storeMappedDataAs w:val=\"dateTime\"/></w:date>"});
        c.kind = doc::ControlKind::Gallery{true, "Table of Contents", "", true};
        cases.push_back({"gallery", c,
                         "<w:docPartList><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/>"
                         "</w:docPartList>"});
        c.kind = doc::ControlKind::RepeatingSection{"Items", true};
        cases.push_back({"repeating section", c,
                         "<w15:repeatingSection><w15:sectionTitle w:val=\"Items\"/>"
                         "<w15:doNotAllowInsertDeleteSection/></w15:repeatingSection>"});
        c.kind = doc::ControlKind::Picture{};
        cases.push_back({"picture", c, "<w:sdtPr><w:picture/></w:sdtPr>"});
    }
    {
        doc::ContentControl c;
        c.kind = doc::ControlKind::Picture{};
        // Children kept as raw markup are sorted around the kind's element: the data binding and
        // tab index go before it, the others after. Names must match as a whole, so "labelled" is
        // not taken for "label", and the last piece, which breaks off after its name, goes with
        // those placed after.
        c.extra = {"<w15:appearance w15:val=\"hidden\"/>", "<w:dataBinding w:xpath=\"/a\"/>", "<w:labelled/>",
                   "<w:tabIndex w:val=\"2\"/>", "<w:label"};
        cases.push_back({"kept children around the type", c,
                         "<w:sdtPr><w:dataBinding w:xpath=\"/a\"/><w:tabIndex w:val=\"2\"/><w:picture/><w15:appearance "
                         "w15:val=\"hidden\"/><w:labelled/><w:label</w:sdtPr>"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The markup is produced again for the message, so a failure shows what was written in
        // full.
        EXPECT_TRUE(contains(start_xml(c.control), c.expected)) << start_xml(c.control);
    }
}

}  // namespace
}
