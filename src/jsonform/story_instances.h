#pragma once

// The story-level records compiled once, beside the model's other large records (see
// jsonform/instances.h): blocks and tables in block_io.cpp, parts and note separators in
// part_io.cpp and the document record in document_json.cpp. Include after jsonform/instances.h.

#include "jsonform/instances.h"

#include <vector>

namespace calvera::doc {
struct Block;
struct Document;
struct NoteSeparators;
struct Part;
struct Table;
}

#define CALVERA_JSONFORM_STORY_TYPES(X)  \
    /* block_io.cpp */                   \
    X(doc::Block)                        \
    X(base::Cow<doc::Block>)             \
    X(std::vector<base::Cow<doc::Block>>) \
    X(doc::Table)                        \
    /* part_io.cpp */                    \
    X(doc::Part)                         \
    X(doc::NoteSeparators)               \
    /* document_json.cpp */              \
    X(doc::Document)

#define CALVERA_JSONFORM_STORY_EXTERN(...)                                     \
    extern template Result<void> read_into<__VA_ARGS__>(Reader&, __VA_ARGS__&); \
    extern template Result<void> write_any<__VA_ARGS__>(Writer&, const __VA_ARGS__&);

namespace calvera::json {
CALVERA_JSONFORM_STORY_TYPES(CALVERA_JSONFORM_STORY_EXTERN)
}

#undef CALVERA_JSONFORM_STORY_EXTERN
