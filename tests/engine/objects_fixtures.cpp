/*
 * Builds the inputs the object tests start from and reads back what commands left in a session.
 * png_of encodes a real grey picture, while png_header_only writes the PNG chunks by hand;
 * picture_params turns either into the parameters of a picture command. The session builders leave
 * the caret or selection where the next command is to act.
 */
#include "objects_fixtures.h"

#include "base/base64.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "render/picture.h"
#include "render/pixmap.h"

#include <stdexcept>

namespace calvera::engine {
namespace objects_fixtures {
namespace {

// The CRC-32 that closes each PNG chunk, worked out bit by bit. 0U - (crc & 1U) is all ones when
// the low bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t crc32_of(std::span<const std::uint8_t> bytes)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

// Highest byte first, as PNG stores its numbers: 13 goes out as 0, 0, 0, 13.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}

std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height)
{
    render::Pixmap pixmap;
    pixmap.width = width;
    pixmap.height = height;
    pixmap.data.assign(std::size_t{width} * height * 4, 0x80);
    return render::encode_png(pixmap);
}

std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> chunk = {'I', 'H', 'D', 'R'};
    put_u32(chunk, width);
    put_u32(chunk, height);
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    // The length counts the data alone, 4 + 4 + 5 bytes, while the checksum also covers the four
    // type letters.
    put_u32(out, 13);
    out.insert(out.end(), chunk.begin(), chunk.end());
    put_u32(out, crc32_of(chunk));
    const std::vector<std::uint8_t> data = {'I', 'D', 'A', 'T'};
    put_u32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc32_of(data));
    return out;
}

json::Value picture_params(std::span<const std::uint8_t> bytes)
{
    return json::Value::object({{"data", json::Value(base::base64_encode(bytes))}});
}

json::Value with(json::Value params, std::string_view key, json::Value value)
{
    params.set(std::string(key), std::move(value));
    return params;
}

Session text_session(std::string_view text)
{
    Session session = session_new(doc::document_from_plain_text(text));
    session.selection = selection_caret(doc::body_pos(0, 0));
    return session;
}

// Throws when the paragraph or the object is absent, so a wrong position ends the test there.
const doc::InlineObject& object_in(const Session& session, std::uint32_t block, std::uint64_t off)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {block});
    const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, off) : nullptr;
    if (!object)
        throw std::runtime_error("no object there");
    return *object;
}

const doc::Float& float_of(const Session& session, std::uint32_t block, std::uint64_t off)
{
    return *placement_of(object_in(session, block, off));
}

// An empty stack gives an empty label, which matches no command's name.
std::string last_undo_label(const Session& session)
{
    return session.undo_stack.empty() ? std::string() : session.undo_stack.back()->label;
}

Session picture_session()
{
    Session session = text_session("ab");
    const auto inserted = execute(session, "insert.picture", with(picture_params(png_of(40, 20)), "width", 100));
    if (!inserted)
        throw std::runtime_error(inserted.error().message());
    // Offsets count bytes: the anchor character now before "ab" takes three in UTF-8.
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
    return session;
}

}
}
