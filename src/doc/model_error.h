#pragma once

// The error of every document-model operation. Commands pass its text on to users unchanged.

#include <tl/expected.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace calvera::doc {

// The order is the order of the variants of ModelError's payload.
enum class ModelErrorKind : std::uint8_t { NotCharBoundary, NoParagraph, NoStory, Message };

class ModelError {
public:
    struct NotCharBoundary {
        std::uint64_t offset = 0;
        friend bool operator==(const NotCharBoundary&, const NotCharBoundary&) = default;
    };
    struct NoParagraph {
        std::string position;  // the block path as text, "2/0/1/0"
        friend bool operator==(const NoParagraph&, const NoParagraph&) = default;
    };
    struct NoStory {
        std::string story;  // the story's debugging text, "Body" or "Part(7)"
        friend bool operator==(const NoStory&, const NoStory&) = default;
    };
    struct Message {
        std::string text;
        friend bool operator==(const Message&, const Message&) = default;
    };
    using Payload = std::variant<NotCharBoundary, NoParagraph, NoStory, Message>;

    ModelError(Payload payload) : m_payload(std::move(payload)) {}

    [[nodiscard]] static ModelError not_char_boundary(std::uint64_t offset) { return Payload(NotCharBoundary{offset}); }
    [[nodiscard]] static ModelError no_paragraph(std::string position) { return Payload(NoParagraph{std::move(position)}); }
    [[nodiscard]] static ModelError no_story(std::string story) { return Payload(NoStory{std::move(story)}); }
    [[nodiscard]] static ModelError message_only(std::string text) { return Payload(Message{std::move(text)}); }

    ModelErrorKind kind() const { return static_cast<ModelErrorKind>(m_payload.index()); }
    const Payload& payload() const { return m_payload; }
    [[nodiscard]] std::string message() const;

    friend bool operator==(const ModelError&, const ModelError&) = default;

private:
    Payload m_payload;
};

template <typename T>
using Result = tl::expected<T, ModelError>;

}
