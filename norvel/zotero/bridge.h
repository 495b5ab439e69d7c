#pragma once

// Serving one call of the reference manager against the editing session: the table of the methods
// of its integration protocol, how their arguments are read, what each does to the document, the
// selection and the undo history, and the bridge's state that outlives one transaction (the
// numbering of citation fields by id, the selection kept across a transaction, and the flags that
// make one transaction a single undo step).

#include "engine/selection.h"
#include "zotero/client.h"
#include "zotero/fields.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace calvera::engine {
struct Session;
}

namespace calvera::zotero {

inline constexpr std::string_view kBridgeLog = "scribova_zotero::bridge";
inline constexpr std::string_view kUndoLabel = "Zotero";
inline constexpr std::string_view kBibliographyStyle = "Bibliography";
// The most elements of an id array that one conversion call looks at.
inline constexpr std::size_t kMaxConvertIds = 100000;

struct BridgeState {
    std::optional<std::uint64_t> pending_field;  // the field inserted in this transaction
    std::vector<std::uint64_t> field_ids;        // one per citation field, in enumeration order
    std::optional<engine::Selection> saved_selection;
    std::uint64_t document_counter = 0;
    std::uint64_t id_counter = 0;  // ids are never given out twice in a run
    bool undo_taken = false;
    bool field_selected = false;
};

// What the program lends the dispatch for a call.
class BridgeHost {
public:
    virtual ~BridgeHost() = default;
    [[nodiscard]] virtual std::int64_t show_alert(std::string_view text, std::int64_t icon, std::int64_t buttons) = 0;
    virtual void activate() = 0;
};

// The dispatch, guarded: a fault inside the program becomes "{method}: internal error" with the
// selection clamped to the document.
[[nodiscard]] CitationReply bridge_handle_call(BridgeState& state, engine::Session& session, BridgeHost& host,
                                               const CitationCall& call);
[[nodiscard]] CitationReply bridge_dispatch(BridgeState& state, engine::Session& session, BridgeHost& host,
                                            const CitationCall& call);

// The current citation fields; the ids are renewed when the number of fields changed.
[[nodiscard]] std::vector<CitationField> sync_field_ids(BridgeState& state, const engine::Session& session);

}
