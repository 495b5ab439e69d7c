#include "engine/undo.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace calvera::engine {

// The chunk compare reads the handles as bytes: a handle must be exactly its two pointers.
static_assert(sizeof(doc::SharedBlock) == 2 * sizeof(void*));

BodyImage capture_body(const doc::BlockList& blocks, const BodyImage* previous)
{
    BodyImage body;
    const std::size_t chunks = (blocks.size() + kImageChunk - 1) / kImageChunk;
    body.reserve(chunks);
    for (std::size_t c = 0; c < chunks; ++c) {
        const std::size_t begin = c * kImageChunk;
        const std::size_t end = std::min(begin + kImageChunk, blocks.size());
        if (previous && c < previous->size()) {
            // Handles that hold the same block have the same bytes, so one compare of the whole
            // chunk tells; equal bytes can only mean the same blocks.
            const auto& old = *(*previous)[c];
            if (old.size() == end - begin &&
                std::memcmp(static_cast<const void*>(old.data()), static_cast<const void*>(blocks.data() + begin),
                            old.size() * sizeof(doc::SharedBlock)) == 0) {
                body.push_back((*previous)[c]);
                continue;
            }
        }
        body.push_back(std::make_shared<const BlockChunk>(blocks.begin() + static_cast<std::ptrdiff_t>(begin),
                                                          blocks.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    return body;
}

DocumentImage capture_document(doc::Document& document, const BodyImage* previous,
                                const DocumentFrame* previous_frame)
{
    DocumentImage image;
    doc::BlockList body = std::move(document.body);
    document.body.clear();
    // Unchanged members share their records, so the compare is mostly pointer checks.
    if (previous_frame && *previous_frame && **previous_frame == document)
        image.frame = *previous_frame;
    else
        image.frame = std::make_shared<const doc::Document>(document);
    document.body = std::move(body);
    image.body = capture_body(document.body, previous);
    return image;
}

doc::Document restore_document(const DocumentImage& image)
{
    doc::Document document = *image.frame;
    std::size_t count = 0;
    for (const auto& chunk : image.body)
        count += chunk->size();
    document.body.reserve(count);
    for (const auto& chunk : image.body)
        document.body.insert(document.body.end(), chunk->begin(), chunk->end());
    return document;
}

bool same_body(const BodyImage& a, const BodyImage& b) { return a == b; }

}
