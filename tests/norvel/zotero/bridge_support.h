#pragma once

// What the bridge tests share: a session over a small document, a host that records alerts, calls
// served straight through the dispatch, and the fields of a document with their visible text.

#include "zotero/bridge.h"
#include "zotero/fields.h"

#include "doc/construct.h"
#include "doc/edit/fragment.h"
#include "doc/story.h"
#include "engine/session.h"
#include "engine/undo.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace calvera::zotero::test {

class RecordingHost final : public BridgeHost {
public:
    std::int64_t show_alert(std::string_view text, std::int64_t icon, std::int64_t buttons) override
    {
        alerts.emplace_back(text);
        last_icon = icon;
        last_buttons = buttons;
        return answer;
    }
    void activate() override { ++activations; }

    std::vector<std::string> alerts;
    std::int64_t last_icon = 0;
    std::int64_t last_buttons = 0;
    std::int64_t answer = 1;
    int activations = 0;
};

struct FieldText {
    std::string code;
    std::string text;
    std::uint32_t note_index = 0;
    friend bool operator==(const FieldText&, const FieldText&) = default;
};

inline std::vector<FieldText> field_texts(const doc::Document& document)
{
    std::vector<FieldText> out;
    for (const CitationField& field : collect_citation_fields(document)) {
        const auto content = doc::copy_range(document, after_marker(field.start), field.end);
        out.push_back({field.code, doc::fragment_plain_text(content.blocks), field.note_index});
    }
    return out;
}

inline CitationCall make_call(std::string method, std::vector<json::Value> args = {})
{
    return CitationCall{std::move(method), std::move(args)};
}

inline std::string reply_text(const CitationReply& reply)
{
    return citation_reply_to_json(reply);
}

// The session as it is after one undo.
inline doc::Document undone(const engine::Session& session)
{
    engine::Session copy = session;
    EXPECT_TRUE(engine::undo(copy));
    return copy.document;
}

inline doc::Pos body(std::uint32_t block, std::uint64_t off) { return doc::body_pos(block, off); }

}
