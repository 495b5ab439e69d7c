/*
 * Writes JSON values with the members of chosen records in a fixed order, while everything else
 * goes out as the value tree holds it. The orders are constant tables that point at one another,
 * so a nested record is reached through the pointer beside its key. write_ordered pairs a value
 * with its order and hands an object the order fits to write_object, which calls back for the
 * member values. A null order ends that descent, and the plain writer takes the rest of the
 * branch.
 */
#include "ui/state/ordered_json.h"

#include "base/try.h"
#include "json/writer.h"

#include <array>
#include <vector>

namespace calvera::ui {

namespace {

// A missing tag member, or one that is not a string, counts as a mismatch, so the caller falls
// back to the tree's order instead of failing.
bool order_applies(const KeyOrder& order, const json::Value& value)
{
    if (order.tag_key.empty())
        return true;
    const json::Value* tag = value.get(order.tag_key);
    return tag && tag->is_string() && tag->str() == order.tag_value;
}

// Null has two sources, a key the order does not name and a named key without an order of its own;
// write_ordered treats both alike.
const KeyOrder* order_of(const KeyOrder& order, std::string_view key)
{
    for (const OrderedKey& k : order.keys)
        if (k.key == key)
            return k.value;
    return nullptr;
}

[[nodiscard]] json::Result<void> write_object(json::Writer& w, const json::Object& object, const KeyOrder& order)
{
    TRY(w.begin_object());
    if (order.keep_tree_order) {
        // Here the order's keys serve only to look up orders for the values; they neither move a
        // member nor leave one out.
        for (const json::Member& member : object) {
            TRY(w.key(member.key));
            TRY(write_ordered(w, member.value, order_of(order, member.key)));
        }
        return w.end_object();
    }
    for (const OrderedKey& k : order.keys) {
        // A named key the object lacks is left out, not written as null.
        if (const json::Value* value = object.get(k.key)) {
            TRY(w.key(k.key));
            TRY(write_ordered(w, *value, k.value));
        }
    }
    // What the order does not name still goes out, after the named members.
    for (const json::Member& member : object) {
        // Without this check a member already written in the loop above would appear twice in the
        // object.
        bool named = false;
        for (const OrderedKey& k : order.keys)
            named = named || k.key == member.key;
        if (named)
            continue;
        TRY(w.key(member.key));
        TRY(json::write_value(w, member.value));
    }
    return w.end_object();
}

// The view of the open document. Pen records are the drawing tools' own business: colour, width.
constexpr std::array<OrderedKey, 2> kPenKeys{{{"color"}, {"width"}}};
// A KeyOrder holds only a view of its key array, so the array needs static storage. Inner records
// stand above the ones that point at them.
constexpr KeyOrder kPen{kPenKeys};
constexpr std::array<OrderedKey, 3> kGalleryPenKeys{{{"kind"}, {"color"}, {"width"}}};
constexpr KeyOrder kGalleryPen{kGalleryPenKeys};
constexpr std::array<OrderedKey, 6> kDrawKeys{{
    {"mode"}, {"pen", &kPen}, {"pencil", &kPen}, {"highlighter", &kPen}, {"pens", &kGalleryPen}, {"inkToShape"},
}};
constexpr KeyOrder kDraw{kDrawKeys};
constexpr std::array<OrderedKey, 4> kOutlineKeys{{{"collapsed"}, {"showLevel"}, {"firstLineOnly"}, {"hideFormatting"}}};
constexpr KeyOrder kOutline{kOutlineKeys};
constexpr std::array<OrderedKey, 32> kViewKeys{{
    {"zoom"},
    {"mode"},
    {"readMode"},
    {"focusMode"},
    {"marks"},
    {"ruler"},
    {"gridlines"},
    {"tableGridlines"},
    {"navPane"},
    {"stylesPane"},
    {"styleInspector"},
    {"commentsPane"},
    {"clipboardPane"},
    {"smartArtPane"},
    {"accessibilityPane"},
    {"altTextPane"},
    {"multiPage"},
    {"singleColumn"},
    {"fit"},
    {"webWidth"},
    {"darkMode"},
    {"showMarkup"},
    {"trackChangesPane"},
    {"proofing"},
    {"numeral"},
    {"hideInk"},
    {"draw", &kDraw},
    {"fieldCodes"},
    {"hideWhiteSpace"},
    {"outline", &kOutline},
    {"designMode"},
    {"fullScreen"},
}};
constexpr KeyOrder kView{kViewKeys};

// A form dialog. The fields' keys of the three kinds of form, each kind's in its own order: the
// kinds share only "original", which comes last in both that have it.
constexpr std::array<OrderedKey, 2> kSelectionKeys{{{"anchor"}, {"focus"}}};
constexpr KeyOrder kSelection{kSelectionKeys};
constexpr std::array<OrderedKey, 5> kOwnerKeys{{{"tab"}, {"document"}, {"revision"}, {"selection", &kSelection}, {"target"}}};
constexpr KeyOrder kOwner{kOwnerKeys};
constexpr std::array<OrderedKey, 10> kFieldsKeys{{
    {"form"}, {"format"}, {"restart"}, {"start"}, {"original_format"}, {"original_start"},
    {"command"}, {"text"}, {"values"}, {"original"},
}};
constexpr KeyOrder kFields{kFieldsKeys};
constexpr std::array<OrderedKey, 5> kFormKeys{{{"dialog"}, {"owner", &kOwner}, {"fields", &kFields}, {"message"}, {"focus"}}};
// The tag limits this order to an object whose "dialog" is "r19Safe"; another dialog goes out in
// the tree's order, its owner and fields included.
constexpr KeyOrder kForm{kFormKeys, false, "dialog", "r19Safe"};

constexpr std::array<OrderedKey, 2> kReportKeys{{{"view", &kView}, {"dialog", &kForm}}};
constexpr KeyOrder kReport{kReportKeys, true};
constexpr std::array<OrderedKey, 1> kReplyKeys{{{"result", &kReport}}};
constexpr KeyOrder kReply{kReplyKeys, true};

}

[[nodiscard]] json::Result<void> write_ordered(json::Writer& w, const json::Value& value, const KeyOrder* order)
{
    if (!order)
        return json::write_value(w, value);
    if (const json::Array* items = value.as_array()) {
        // The array passes its own order on to each item, so "pens" needs no order for the list
        // itself, and a tag is tested item by item.
        TRY(w.begin_array());
        for (const json::Value& item : *items) {
            TRY(w.element());
            TRY(write_ordered(w, item, order));
        }
        return w.end_array();
    }
    const json::Object* object = value.as_object();
    if (!object || !order_applies(*order, value))
        return json::write_value(w, value);
    return write_object(w, *object, *order);
}

std::string ordered_compact(const json::Value& value, const KeyOrder* order)
{
    json::StringSink sink;
    {
        // The inner scope ends the writer before the text is taken out of the sink it writes to.
        json::CompactWriter w(sink);
        // Into a string nothing refuses a byte.
        MUST(write_ordered(w, value, order));
    }
    return sink.take();
}

std::string view_state_text(const engine::ViewState& view)
{
    return ordered_compact(engine::view_state_to_json(view), &kView);
}

const KeyOrder& form_dialog_key_order() { return kForm; }

// For {"id": 7, "ok": true, "result": {"view": {...}}} the path is kReply to kReport to kView: the
// two outer objects keep the tree's order, and only the view's members are rearranged, "zoom"
// first.
std::string control_reply_text(const json::Value& reply) { return ordered_compact(reply, &kReply); }

}
