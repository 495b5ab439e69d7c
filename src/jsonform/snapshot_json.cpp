/*
 * Reads a snapshot by gathering the whole stream into a string and parsing that, and writes one
 * member by member straight to a sink.
 */
#include "jsonform/document_json.h"

#include "base/try.h"
#include "doc/block.h"
#include "jsonform/story_instances.h"

// Apart from the document's reader and writer, which a snapshot reaches through DocumentCodec.

namespace calvera::jsonform {

json::Result<Snapshot> read_snapshot_json(json::ByteStream& stream, std::span<char> buffer, std::size_t limit)
{
    // The limit goes to read_all, and a failure there returns before any parsing.
    const std::string text = TRY(json::read_all(stream, buffer, limit));
    return read_snapshot_text(text);
}

json::Result<Snapshot> read_snapshot_text(std::string_view text) { return json::read_json<Snapshot>(text); }

json::Result<void> write_snapshot_compact(std::uint32_t version, const RecoveryInfo& info, std::uint64_t generation,
                                          const doc::Document& document, json::Sink& sink)
{
    json::CompactWriter w(sink);
    // The keys are spelled out by hand and must match what reading a Snapshot expects. A failing
    // step returns at once, so the sink may already hold part of the object.
    TRY(w.begin_object());
    TRY(w.key("version"));
    TRY(w.u64(version));
    TRY(w.key("info"));
    TRY(json::write_any(w, info));
    TRY(w.key("generation"));
    TRY(w.u64(generation));
    TRY(w.key("document"));
    TRY(json::write_any(w, document));
    return w.end_object();
}

json::Value recovery_info_to_json(const RecoveryInfo& info) { return json::to_tree(info); }

}
