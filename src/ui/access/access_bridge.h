#pragma once

// The window on the desktop's accessibility bus (AT-SPI over D-Bus): a worker of its own connects to
// the bus the session's accessibility launcher names, registers the program with the registry and
// answers screen readers from the last picture of the interface that the interface thread handed
// over. The interface thread never waits for the bus, and the bus never for a frame.

#include "ui/access/access_tree.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::ui {

// The roles as AT-SPI numbers them; the numbers are the protocol's.
enum class AtspiRole : std::uint32_t {
    CheckBox = 7,
    Dialog = 16,
    Frame = 23,
    Image = 27,
    Label = 29,
    List = 31,
    ListItem = 32,
    Menu = 33,
    MenuBar = 34,
    Panel = 39,
    PopupMenu = 41,
    PushButton = 43,
    RadioButton = 44,
    Table = 55,
    TableCell = 56,
    ToggleButton = 62,
    Unknown = 67,
    Paragraph = 73,
    Application = 75,
    Entry = 79,
    DocumentFrame = 82,
    Heading = 83,
    Link = 88,
    TableRow = 90,
    Static = 116,
};

// The states as AT-SPI numbers them: bit n of an object's state set is state n.
enum class AtspiState : std::uint32_t {
    Active = 1,
    Checked = 4,
    Editable = 7,
    Enabled = 8,
    Focusable = 11,
    Focused = 12,
    Modal = 16,
    MultiLine = 17,
    Selected = 23,
    Sensitive = 24,
    Showing = 25,
    Visible = 30,
    SelectableText = 38,
    Checkable = 41,
};

[[nodiscard]] constexpr std::uint64_t atspi_state_bit(AtspiState state)
{
    return std::uint64_t{1} << static_cast<std::uint32_t>(state);
}

struct AccessTableShape {
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
};

struct AccessCellPlace {
    std::uint64_t table = 0;  // the table's object
    std::uint32_t row = 0;
    std::uint32_t column = 0;
};

// One object as a screen reader finds it.
struct AccessObject {
    std::uint64_t id = 0;      // non-zero; the object's path on the bus comes from it
    std::uint64_t parent = 0;  // 0: the application itself
    AtspiRole role = AtspiRole::Unknown;
    std::string name;
    std::optional<std::string> text;  // what the object's Text interface reads (UTF-8)
    // Where each character of `text` stands from the left edge of `bounds`, and how wide it is, in
    // window points; empty where the layout does not place characters one by one (right-to-left
    // and turned lines), when a character stands for the whole object.
    std::vector<std::pair<float, float>> character_boxes;
    std::optional<AccessBounds> bounds;  // window points
    std::uint64_t states = 0;            // atspi_state_bit of each state
    std::vector<std::uint64_t> children;
    std::optional<std::string> action;  // the widget a screen reader's "click" activates
    std::vector<std::pair<std::string, std::string>> attributes;
    std::optional<std::string> uri;  // a link's target: its Hyperlink interface
    std::optional<AccessTableShape> table;  // a table: its Table interface
    std::optional<AccessCellPlace> cell;  // a table cell: its TableCell interface
};

struct AccessCaret {
    std::uint64_t object = 0;
    std::int32_t offset = 0;  // in characters (code points) of the object's text
    friend bool operator==(const AccessCaret&, const AccessCaret&) = default;
};

// The interface as one frame left it.
struct AccessSnapshot {
    std::string application;
    std::vector<AccessObject> objects;  // the window's frame first; parents before their children
    // Where the window's content stands on the screen; bounds are given from it.
    double window_x = 0;
    double window_y = 0;
    std::uint64_t focused = 0;          // 0: nothing of ours holds the keyboard
    std::optional<AccessCaret> caret;  // the selection's focus
    std::optional<AccessCaret> anchor;  // the selection's other end, when it is not collapsed
};

class AccessBridge {
public:
    // Starts the worker; it stays silent (inactive for good) when the desktop has no accessibility
    // bus. `wake` asks the interface thread for a frame.
    [[nodiscard]] static std::shared_ptr<AccessBridge> start(std::function<void()> wake);
    ~AccessBridge();
    AccessBridge(const AccessBridge&) = delete;
    AccessBridge& operator=(const AccessBridge&) = delete;

    // A screen reader has asked for the tree: from then on the frames describe the interface.
    [[nodiscard]] bool active() const { return m_shared->active.load(std::memory_order_acquire); }
    // Interface thread: what the next answers are given from.
    void publish(AccessSnapshot snapshot);
    // Interface thread: the widgets that screen readers activated since the last call, in order.
    [[nodiscard]] std::vector<std::string> take_actions();

    struct Shared {
        ~Shared();
        std::atomic<bool> active{false};
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::shared_ptr<const AccessSnapshot> pending;  // under `mutex`
        std::vector<std::string> actions;               // under `mutex`
        int wake_fd = -1;  // the worker's poll wakes on it
        std::function<void()> wake_interface;
    };

private:
    explicit AccessBridge(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    std::shared_ptr<Shared> m_shared;
};

}
