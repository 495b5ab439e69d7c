// The widgets' accessibility records and the snapshot the bridge publishes from them.

#include "base/env.h"
#include "private_bus.h"
#include "support/temp_folder.h"
#include "test_process.h"
#include "ui/access/access_bridge.h"
#include "ui/access/access_publish.h"
#include "ui/access/widget_access.h"
#include "doc/construct.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <map>
#include <thread>
#include <tuple>

namespace calvera::ui {
namespace {

// While `active` is false the record calls return false, run no builder and store nothing. Once it
// is set, the first call for an id stores a record, and a repeat returns false and leaves that
// record as it was.
TEST(WidgetAccess, RecordsOnlyWhileTheBridgeIsActive)
{
    WidgetAccessFrame frame;
    int built = 0;
    const Rect r{{1, 2}, {3, 4}};
    // The builder counts its own calls, so the zero below shows that an inactive frame skips the
    // work of building as well as the storing.
    EXPECT_FALSE(widget_access_info(frame, "format.bold", r, [&](WidgetAccessEntry&) { ++built; }));
    EXPECT_FALSE(access_node_set_label(frame, "format.bold", r, "Bold", true));
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(frame.widgets.empty());

    frame.active = true;
    // The first call passes `enabled` as false and the repeat passes true with another name, so
    // the checks below can tell whose values were kept.
    EXPECT_TRUE(access_node_set_label(frame, "format.bold", r, "Bold", false));
    // Drawn a second time in the frame (its popup's copy), the widget keeps its first record.
    EXPECT_FALSE(access_node_set_label(frame, "format.bold", r, "Other", true));
    ASSERT_EQ(frame.widgets.size(), 1u);
    EXPECT_EQ(frame.widgets[0].record.name, "Bold");
    EXPECT_EQ(frame.widgets[0].record.role, WidgetRole::Button);
    EXPECT_FALSE(frame.widgets[0].record.enabled);
    // A plain button has no selected state at all, which is a different answer from one that is
    // present and false.
    EXPECT_FALSE(frame.widgets[0].record.selected.has_value());
    EXPECT_EQ(frame.widgets[0].rect, r);
}

TEST(WidgetAccess, ComposedNames)
{
    // The three escaped bytes are the em dash in UTF-8. The space after them also ends the last
    // escape, since a hex escape takes in each hex digit that follows it.
    EXPECT_EQ(composed_access_name("Don't Save", "Report.docx"), "Don't Save \xe2\x80\x94 Report.docx");
    // An empty second text leaves the dash and its space.
    EXPECT_EQ(composed_access_name("New name", ""), "New name \xe2\x80\x94 ");
}

TEST(WidgetAccess, RolesOnTheDesktop)
{
    // Each pair goes through the `WidgetRole` overload of `atspi_role`. `Other` has no counterpart
    // on the desktop and is expected as `Unknown` rather than as some near match.
    const std::pair<WidgetRole, AtspiRole> widgets[] = {
        {WidgetRole::Label, AtspiRole::Label},          {WidgetRole::TextInput, AtspiRole::Entry},
        {WidgetRole::Button, AtspiRole::PushButton},    {WidgetRole::CheckBox, AtspiRole::CheckBox},
        {WidgetRole::RadioButton, AtspiRole::RadioButton}, {WidgetRole::Toggle, AtspiRole::ToggleButton},
        {WidgetRole::Image, AtspiRole::Image},          {WidgetRole::Other, AtspiRole::Unknown},
    };
    for (const auto& [ours, theirs] : widgets)
        EXPECT_EQ(atspi_role(ours), theirs);
    // The mapping from `AccessRole` is not one to one: a list marker and a text run both become
    // `Static`, so the document role cannot be read back from the desktop one.
    const std::pair<AccessRole, AtspiRole> document[] = {
        {AccessRole::Document, AtspiRole::DocumentFrame}, {AccessRole::Paragraph, AtspiRole::Paragraph},
        {AccessRole::Heading, AtspiRole::Heading},        {AccessRole::List, AtspiRole::List},
        {AccessRole::ListItem, AtspiRole::ListItem},      {AccessRole::ListMarker, AtspiRole::Static},
        {AccessRole::TextRun, AtspiRole::Static},         {AccessRole::Link, AtspiRole::Link},
        {AccessRole::Image, AtspiRole::Image},            {AccessRole::Table, AtspiRole::Table},
        {AccessRole::Row, AtspiRole::TableRow},           {AccessRole::Cell, AtspiRole::TableCell},
    };
    for (const auto& [ours, theirs] : document)
        EXPECT_EQ(atspi_role(ours), theirs);
}

// Places count from one: 0 is the window itself and n is `containers[n - 1]`. The dialog opens
// first and is place 1, and the menu inside it is place 2.
TEST(WidgetAccess, ContainersHoldTheWidgetsDrawnInThem)
{
    WidgetAccessFrame frame;
    const Rect r{{0, 0}, {10, 10}};
    // Inactive: nothing opens, so there is nothing to end.
    EXPECT_FALSE(begin_access_container(frame, "dialog/Font", ContainerRole::Dialog, "Font", r));
    // Null means that no container is open, so callers must check before they write through the
    // pointer.
    EXPECT_EQ(current_access_container(frame), nullptr);

    frame.active = true;
    // Recorded before any container opens, so this widget belongs to the window and gets place 0.
    ASSERT_TRUE(access_node_set_label(frame, "format.bold", r, "Bold", true));
    {
        // The container stays open for as long as this object lives, so the scope needs a name: an
        // unnamed temporary would end at the semicolon and the widgets below would fall to the
        // window.
        const AccessContainerScope dialog(frame, "dialog/Font", ContainerRole::Dialog, "Font", r);
        ASSERT_NE(current_access_container(frame), nullptr);
        EXPECT_EQ(current_access_container(frame)->name, "Font");
        ASSERT_TRUE(access_node_set_label(frame, "dialog.confirm", r, "OK", true));
        {
            const AccessContainerScope menu(frame, "menu:effects", ContainerRole::Menu, "Effects", r);
            ASSERT_TRUE(access_node_set_label(frame, "menu:format.strike", r, "Strikethrough", true));
        }
        // The menu's scope has ended by now and the dialog is the current container again, so this
        // widget gets place 1, not 2.
        ASSERT_TRUE(access_node_set_label(frame, "dialog.cancel", r, "Cancel", true));
    }
    // The same menu drawn again in the frame (a second pass over its popup) gathers into the first.
    {
        // The id alone finds the container. It is opened outside the dialog and under another
        // name, yet the checks below still expect the name "Effects" and the dialog as its parent.
        const AccessContainerScope again(frame, "menu:effects", ContainerRole::Menu, "Other", r);
        ASSERT_TRUE(access_node_set_label(frame, "menu:format.caps", r, "All Caps", true));
    }
    EXPECT_EQ(current_access_container(frame), nullptr);
    // Three scopes were opened but only two ids were used, so two containers are left.
    ASSERT_EQ(frame.containers.size(), 2u);
    EXPECT_EQ(frame.containers[1].parent, 1u);  // the menu stands in the dialog
    EXPECT_EQ(frame.containers[1].name, "Effects");
    // The widgets stand in the order they were recorded, whatever their container: the last one
    // goes back to place 2 after a widget of place 1.
    const std::pair<std::string_view, std::size_t> placed[] = {
        {"format.bold", 0}, {"dialog.confirm", 1}, {"menu:format.strike", 2}, {"dialog.cancel", 1}, {"menu:format.caps", 2}};
    ASSERT_EQ(frame.widgets.size(), std::size(placed));
    for (std::size_t i = 0; i < frame.widgets.size(); ++i) {
        SCOPED_TRACE(placed[i].first);
        EXPECT_EQ(frame.widgets[i].id, placed[i].first);
        EXPECT_EQ(frame.widgets[i].container, placed[i].second);
    }
}

// `pressed` works as a list of waiting presses. Taking one removes a single matching entry, so an
// id listed twice can be taken twice and the third attempt finds nothing.
TEST(WidgetAccess, APressIsTakenOnceByItsWidget)
{
    WidgetAccessFrame frame;
    frame.active = true;
    frame.pressed = {"dialog.cancel", "dialog.cancel"};
    // Asking for an id that is not waiting must leave the list alone; both presses of
    // "dialog.cancel" are still there for the next two calls.
    EXPECT_FALSE(take_access_press(frame, "dialog.confirm"));
    EXPECT_TRUE(take_access_press(frame, "dialog.cancel"));
    EXPECT_TRUE(take_access_press(frame, "dialog.cancel"));  // pressed twice before the frame
    EXPECT_FALSE(take_access_press(frame, "dialog.cancel"));
    // A menu row takes presses only while enabled, and only when it can act on them.
    const Rect r{{0, 0}, {10, 10}};
    // One press waits for each of the three rows, so a false result below comes from the row's
    // flags and not from a missing press. The last two arguments say whether the row is enabled
    // and whether it can act.
    frame.pressed = {"menu:a", "menu:b", "submenu:c"};
    EXPECT_FALSE(access_menu_row(frame, "menu:a", r, "Cut", false, true));
    EXPECT_TRUE(access_menu_row(frame, "menu:b", r, "Copy", true, true));
    EXPECT_FALSE(access_menu_row(frame, "submenu:c", r, "Insert", true, false));
    // The rows that refuse their press are recorded all the same, so that a screen reader can
    // still read them: the first as disabled, the third as enabled but not pressable.
    EXPECT_FALSE(frame.widgets[0].record.enabled);
    EXPECT_EQ(frame.widgets[1].record.name, "Copy");
    EXPECT_FALSE(frame.widgets[2].pressable);
}

// Looks up an interface language by its code. An unknown code is reported as a failure and gives
// the first language instead, so the caller has a valid reference. The check is an EXPECT because
// an ASSERT returns nothing and cannot stand in a function with a result.
const InterfaceLanguage& language(std::string_view code)
{
    const InterfaceLanguage* found = language_code_lookup(code);
    EXPECT_NE(found, nullptr) << code;
    return found ? *found : interface_languages()[0];
}

// Restores English on the test's thread, whatever the test switched to.
struct LanguageScope {
    explicit LanguageScope(std::string_view code) { set_ui_language(language(code)); }
    ~LanguageScope() { set_ui_language(interface_languages()[0]); }
};

TEST(WidgetAccess, FixedNames)
{
    // One call of `access_fixed_widget` and the record it must give. The two `_given` flags are
    // what the caller passes in; `enabled` and `selected` are what comes out, and the member may
    // override the input.
    struct Case {
        FixedAccessName member;
        bool enabled_given;  // the area's state or the command's availability
        bool selected_given;
        std::string_view name;
        WidgetRole role;
        bool enabled;
        std::optional<bool> selected;
    };
    using enum FixedAccessName;
    // The rows to look at are those where input and output differ. `Account` and `Close` are given
    // false and come out enabled, and `Close` is given a selected state but reports none, because
    // only the check box carries one.
    const Case cases[] = {
        {BrowseSaveAsLocation, false, false, "Browse Save As location", WidgetRole::Button, false, std::nullopt},
        {Account, false, false, "Account", WidgetRole::Button, true, std::nullopt},  // always enabled
        {NewBlankArabicDocument, true, false, "New blank Arabic document", WidgetRole::Button, true, std::nullopt},
        {CloseHeaderAndFooter, false, false, "Close Header and Footer", WidgetRole::Button, false, std::nullopt},
        {Tashkeel, true, false, "Tashkeel", WidgetRole::Button, true, std::nullopt},
        // A box that is not ticked reports false, not an absent state.
        {ShowRareAndClassical, true, false, "Show rare and classical", WidgetRole::CheckBox, true, false},
        {ShowRareAndClassical, false, true, "Show rare and classical", WidgetRole::CheckBox, false, true},
        {Close, false, true, "Close", WidgetRole::Button, true, std::nullopt},
        {Create, true, false, "Create", WidgetRole::Button, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh frame for each case, since they all use the id "w" and a second record under the
        // same id would be refused.
        WidgetAccessFrame frame;
        frame.active = true;
        ASSERT_TRUE(access_fixed_widget(frame, c.member, "w", Rect{{0, 0}, {1, 1}}, c.enabled_given, c.selected_given));
        const AccessRecord& record = frame.widgets.at(0).record;
        EXPECT_EQ(record.name, c.name);
        EXPECT_EQ(record.role, c.role);
        EXPECT_EQ(record.enabled, c.enabled);
        EXPECT_EQ(record.selected, c.selected);
    }
    // The members that read the built-in Arabic catalogue follow any other interface as `tr` does.
    const auto name_in = [](std::string_view code, FixedAccessName member) {
        // The language must be switched before the widget is recorded, as the name is made at that
        // moment. The name is returned by value, so it outlives the frame.
        const LanguageScope scope(code);
        WidgetAccessFrame frame;
        frame.active = true;
        (void)access_fixed_widget(frame, member, "w", Rect{{0, 0}, {1, 1}});
        return frame.widgets.at(0).record.name;
    };
    EXPECT_EQ(name_in("ar", Create), "إنشاء");
    EXPECT_EQ(name_in("ar", Close), "إغلاق");
    EXPECT_EQ(name_in("de", Create), "Erstellen");
    // Both sides switch the language for themselves and put it back, so the order in which the
    // macro evaluates its arguments does not matter.
    EXPECT_EQ(name_in("de", NewBlankArabicDocument), [] {
        const LanguageScope scope("de");
        return std::string(tr("New blank Arabic document"));
    }());
}

// The window's objects as the frame's records give them: containers and their widgets under the
// window, the dialog holding the keyboard while none of its widgets does.
TEST(AccessSnapshot, ContainersAndTheirWidgets)
{
    AppState state{engine::session_new(doc::document_from_plain_text("text"))};
    WidgetAccessFrame& frame = state.widget_access;
    frame.active = true;
    const Rect r{{10, 10}, {200, 100}};
    ASSERT_TRUE(access_node_set_label(frame, "format.bold", r, "Bold", true));
    {
        const AccessContainerScope dialog(frame, "dialog/Paragraph", ContainerRole::Dialog, "Paragraph", r);
        // This only works inside the dialog's scope, as there is no current container once it has
        // closed.
        current_access_container(frame)->focused = true;
        ASSERT_TRUE(widget_access_info(frame, "dialog:keepNext", r, [](WidgetAccessEntry& entry) {
            entry.record.role = WidgetRole::CheckBox;
            entry.record.selected = true;
            entry.record.name = "Keep with next";
            entry.pressable = false;
        }));
        ASSERT_TRUE(access_node_set_label(frame, "dialog.confirm", r, "OK", true));
    }
    const AccessSnapshot snapshot = build_access_snapshot(state);
    // Finds the first object with the given name. A miss is reported and answered with the window,
    // so the test can go on. The result refers into `snapshot`, which has to outlive it.
    const auto object = [&](std::string_view name) -> const AccessObject& {
        for (const AccessObject& o : snapshot.objects) {
            if (o.name == name)
                return o;
        }
        ADD_FAILURE() << "no object " << name;
        return snapshot.objects.front();
    };
    const AccessObject& window = snapshot.objects.front();
    const AccessObject& dialog = object("Paragraph");
    EXPECT_EQ(dialog.role, AtspiRole::Dialog);
    EXPECT_EQ(dialog.parent, window.id);
    // `states` is a set of bits, so one state is tested with its mask and the others may be set or
    // not.
    EXPECT_TRUE(dialog.states & atspi_state_bit(AtspiState::Modal));
    EXPECT_NE(std::ranges::find(window.children, dialog.id), window.children.end());
    EXPECT_EQ(object("Bold").parent, window.id);
    const AccessObject& keep = object("Keep with next");
    const AccessObject& ok = object("OK");
    // The children keep the order in which their widgets were recorded.
    EXPECT_EQ(dialog.children, (std::vector<std::uint64_t>{keep.id, ok.id}));
    EXPECT_EQ(keep.parent, dialog.id);
    EXPECT_EQ(keep.role, AtspiRole::CheckBox);
    EXPECT_TRUE(keep.states & atspi_state_bit(AtspiState::Checked));
    // The toolkit takes the box's clicks: a screen reader is offered no action it cannot carry out.
    EXPECT_FALSE(keep.action.has_value());
    EXPECT_EQ(ok.action, "dialog.confirm");
    // Parents stand before their children.
    for (std::size_t i = 0; i < snapshot.objects.size(); ++i) {
        for (std::size_t j = i + 1; j < snapshot.objects.size(); ++j)
            EXPECT_NE(snapshot.objects[i].parent, snapshot.objects[j].id) << snapshot.objects[i].name;
    }
    // The dialog was marked as focused and none of its widgets was, so the focus rests on the
    // dialog itself.
    EXPECT_EQ(snapshot.focused, dialog.id);

    // A widget of the dialog that holds the keyboard wins over the dialog.
    frame.widgets.back().focused = true;
    // OK was the last widget recorded, hence `back()`. Its id comes from the first snapshot and is
    // compared with the second, so this also needs ids that stay the same between builds.
    EXPECT_EQ(build_access_snapshot(state).focused, ok.id);
}

}
}
