// The bridge's answers over a private bus for tables and links, as a screen reader asks for them.

#include "access_bridge_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace access_bridge_fixtures;

// A table's cells found by row and column, a cell's place and table, and a link's target, as a
// screen reader asks for them.
TEST(AccessBridge, TablesAndLinksThroughTheirInterfaces)
{
    // Declared first, so it is destroyed last: the bus outlives the bridge and the client, and the
    // environment variable is put back after them.
    const AccessBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon";
    std::shared_ptr<AccessBridge> bridge = AccessBridge::start([] {});
    ASSERT_TRUE(bridge);

    AccessSnapshot snapshot;
    snapshot.application = "Calvera";
    // Links an object both ways: it notes its parent and puts its id in the parent's children. A
    // parent must therefore be added before its children, or it would not list them. The returned
    // reference holds until the next add, which may move the whole vector, so each caller uses it
    // at once.
    const auto add = [&](std::uint64_t id, std::uint64_t parent, AtspiRole role) -> AccessObject& {
        AccessObject object;
        object.id = id;
        object.parent = parent;
        object.role = role;
        object.bounds = AccessBounds{0, 0, 10, 10};
        if (AccessObject* up = [&]() -> AccessObject* {
                for (AccessObject& o : snapshot.objects) {
                    if (o.id == parent)
                        return &o;
                }
                return nullptr;
            }())
            up->children.push_back(id);
        // Comes after the parent is updated, because growing the vector would leave the pointer to
        // the parent dangling.
        snapshot.objects.push_back(std::move(object));
        return snapshot.objects.back();
    };
    // No object has the id 0, so the window gets no parent.
    add(kWindowAccessId, 0, AtspiRole::Frame);
    // The shape counts 2 rows and 3 columns whether or not their cells are described; the bridge's
    // index answers rest on it.
    add(0x100, kWindowAccessId, AtspiRole::Table).table = AccessTableShape{2, 3};
    // The second row alone is on the screen: the first row's cells are not described.
    add(0x110, 0x100, AtspiRole::TableRow);
    // The place is the table's id, then row and column counted from 0, so this is the second row's
    // first cell. Column 1 of that row has no object either.
    add(0x111, 0x110, AtspiRole::TableCell).cell = AccessCellPlace{0x100, 1, 0};
    add(0x112, 0x110, AtspiRole::TableCell).cell = AccessCellPlace{0x100, 1, 2};
    add(0x200, kWindowAccessId, AtspiRole::Paragraph);
    add(0x210, 0x200, AtspiRole::Link).uri = "https://example.org/a";
    add(0x211, 0x210, AtspiRole::Static).text = "lien été";  // 8 characters in 10 bytes
    bridge->publish(snapshot);

    auto client = sdbus::createSessionBusConnectionWithAddress(bus.address());
    const std::string server = bridge_name(*client);
    ASSERT_FALSE(server.empty());
    // Builds the path of an object from its id, as 16 hexadecimal digits padded with zeros: 0x100
    // ends in 0000000000000100. The prefix, the digits and the closing zero take 44 of the 64
    // bytes.
    const auto path = [](std::uint64_t id) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "/org/a11y/atspi/accessible/%016llx", static_cast<unsigned long long>(id));
        return sdbus::ObjectPath(buffer);
    };
    const sdbus::ObjectPath null_path("/org/a11y/atspi/null");
    // The picture reaches the bridge's worker on its own time.
    auto table = sdbus::createProxy(*client, server, path(0x100));
    std::vector<std::string> interfaces;
    // Until the snapshot has arrived the table is unknown and the call throws; the test then waits
    // 20 ms and asks again, up to 100 times, which makes about two seconds.
    for (int i = 0; i < 100 && std::ranges::find(interfaces, "org.a11y.atspi.Table") == interfaces.end(); ++i) {
        try {
            table->callMethod("GetInterfaces").onInterface("org.a11y.atspi.Accessible").storeResultsTo(interfaces);
        } catch (const sdbus::Error&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_NE(std::ranges::find(interfaces, "org.a11y.atspi.Table"), interfaces.end());

    const char* kTable = "org.a11y.atspi.Table";
    EXPECT_EQ(table->getProperty("NRows").onInterface(kTable).get<std::int32_t>(), 2);
    EXPECT_EQ(table->getProperty("NColumns").onInterface(kTable).get<std::int32_t>(), 3);
    struct At {
        std::int32_t row, column;
        std::optional<std::uint64_t> cell;  // none: the null object
        std::int32_t index;
    };
    // The index counts row by row, row * 3 + column: place 1,2 gives 5 and place 0,1 gives 1. It
    // needs just the table's shape, so a cell off the screen has an index but no object, while a
    // place outside the 2 by 3 table has neither.
    const At places[] = {
        {1, 2, 0x112, 5}, {1, 0, 0x111, 3},
        {0, 1, std::nullopt, 1},  // in the table, but off the screen
        {2, 0, std::nullopt, -1}, {0, 3, std::nullopt, -1}, {-1, 0, std::nullopt, -1},
    };
    for (const At& at : places) {
        SCOPED_TRACE(std::to_string(at.row) + "," + std::to_string(at.column));
        Reference found;
        table->callMethod("GetAccessibleAt").onInterface(kTable).withArguments(at.row, at.column).storeResultsTo(found);
        EXPECT_EQ(std::get<1>(found), at.cell ? path(*at.cell) : null_path);
        std::int32_t index = 0;
        table->callMethod("GetIndexAt").onInterface(kTable).withArguments(at.row, at.column).storeResultsTo(index);
        EXPECT_EQ(index, at.index);
    }
    std::int32_t row = 0, column = 0;
    // The way back from an index: 5 / 3 is row 1, and the remainder 2 is the column. Index 6 is
    // the first one past the six cells and gives -1.
    table->callMethod("GetRowAtIndex").onInterface(kTable).withArguments(std::int32_t{5}).storeResultsTo(row);
    table->callMethod("GetColumnAtIndex").onInterface(kTable).withArguments(std::int32_t{5}).storeResultsTo(column);
    EXPECT_EQ(std::pair(row, column), std::pair(1, 2));
    table->callMethod("GetRowAtIndex").onInterface(kTable).withArguments(std::int32_t{6}).storeResultsTo(row);
    EXPECT_EQ(row, -1);

    auto cell = sdbus::createProxy(*client, server, path(0x112));
    const char* kCell = "org.a11y.atspi.TableCell";
    EXPECT_EQ((cell->getProperty("Position").onInterface(kCell).get<sdbus::Struct<std::int32_t, std::int32_t>>()),
              (sdbus::Struct<std::int32_t, std::int32_t>{1, 2}));
    EXPECT_EQ(std::get<1>(cell->getProperty("Table").onInterface(kCell).get<Reference>()), path(0x100));
    std::int32_t r = 0, c = 0, rows = 0, columns = 0;
    // The reply holds row, column, rows spanned and columns spanned. The cell was described
    // without a span, so it counts as 1 by 1.
    cell->callMethod("GetRowColumnSpan").onInterface(kCell).storeResultsTo(r, c, rows, columns);
    EXPECT_EQ(std::tuple(r, c, rows, columns), std::tuple(1, 2, 1, 1));

    auto link = sdbus::createProxy(*client, server, path(0x210));
    const char* kLink = "org.a11y.atspi.Hyperlink";
    std::string uri;
    link->callMethod("GetURI").onInterface(kLink).withArguments(std::int32_t{0}).storeResultsTo(uri);
    EXPECT_EQ(uri, "https://example.org/a");
    // The string still holds the address from the call before, so it is empty afterwards only if
    // this reply made it so.
    link->callMethod("GetURI").onInterface(kLink).withArguments(std::int32_t{1}).storeResultsTo(uri);
    EXPECT_EQ(uri, "");  // one anchor only
    // Read as a 16-bit number because sdbus-c++ checks the D-Bus type and throws when the size
    // asked for differs.
    EXPECT_EQ(link->getProperty("NAnchors").onInterface(kLink).get<std::int16_t>(), 1);
    // The link is the first thing in its paragraph, so its range starts at 0 and ends after the 8
    // characters of its text.
    EXPECT_EQ(link->getProperty("StartIndex").onInterface(kLink).get<std::int32_t>(), 0);
    EXPECT_EQ(link->getProperty("EndIndex").onInterface(kLink).get<std::int32_t>(), 8);  // characters, not bytes
    Reference anchor;
    // The anchor's object is the link itself, not the piece of text inside it.
    link->callMethod("GetObject").onInterface(kLink).withArguments(std::int32_t{0}).storeResultsTo(anchor);
    EXPECT_EQ(std::get<1>(anchor), path(0x210));
    // An object that is no table answers no table's questions.
    auto paragraph = sdbus::createProxy(*client, server, path(0x200));
    EXPECT_THROW(paragraph->getProperty("NRows").onInterface(kTable).get<std::int32_t>(), sdbus::Error);
    // Ends the bridge while its bus is still running.
    bridge.reset();
}

}
}
