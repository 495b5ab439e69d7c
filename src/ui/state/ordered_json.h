#pragma once

// Records whose JSON form keeps its declaration order. The value tree sorts an object's members,
// which suits everything the program reads back; a few records that scripts read as text (the view
// of the open document and a form dialog, in the state report) are written in the order of their
// fields instead. A key order describes such a record once: its keys in order, each with the order
// of its own value (applied to every element when that value is an array). Keys the order does not
// name follow in the tree's order, so nothing a record carries is ever dropped. Readers take the
// members in any order, so reading stays as tolerant as before.

#include "engine/view_state.h"
#include "json/value.h"

#include <span>
#include <string>
#include <string_view>

namespace calvera::json {
class Writer;
}

namespace calvera::ui {

struct KeyOrder;

struct OrderedKey {
    std::string_view key;
    const KeyOrder* value = nullptr;  // the order of the member's value; none: as the tree has it
};

struct KeyOrder {
    std::span<const OrderedKey> keys;
    // The members stay in the tree's order; only the values named get their own orders (the state
    // report, whose own members are sorted but whose "view" and "dialog" are records).
    bool keep_tree_order = false;
    // When set, the order holds only for an object whose member `tag_key` is the string
    // `tag_value`; any other object keeps the tree's order (a dialog that is not a form).
    std::string_view tag_key;
    std::string_view tag_value;
};

// Writes the value, its objects' members in the order given; a value or member without an order is
// written as the tree has it.
[[nodiscard]] json::Result<void> write_ordered(json::Writer& w, const json::Value& value, const KeyOrder* order);
// The compact text of the same.
[[nodiscard]] std::string ordered_compact(const json::Value& value, const KeyOrder* order);

// The view of the open document as compact text: its 32 keys, the drawing tools and the outline
// view, in the record's order.
[[nodiscard]] std::string view_state_text(const engine::ViewState& view);
// A form dialog as the state report gives it: "dialog" first, then its owner, fields, message and
// focus; "form" first inside the fields.
[[nodiscard]] const KeyOrder& form_dialog_key_order();
// The reply's line as the control channel sends it (without the line feed): {"id", "ok", "result"},
// the state report's "view" and "dialog" members in their records' orders, everything else as the
// tree has it.
[[nodiscard]] std::string control_reply_text(const json::Value& reply);

}
