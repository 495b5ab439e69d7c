#pragma once

// What the object tests share, for the files that hold them by subject: pictures made in memory and
// sessions holding text or one picture.

#include "doc/inline_object.h"
#include "engine/session.h"
#include "json/value.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {
namespace objects_fixtures {

inline constexpr std::string_view kUnsupported = "not a supported image (PNG, JPEG, GIF, WebP, BMP, WMF, EMF)";

std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height);
// The signature, a valid header chunk promising a picture of the size and an empty data chunk: a
// header any reader takes, and no pixels at all.
std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height);
json::Value picture_params(std::span<const std::uint8_t> bytes);
json::Value with(json::Value params, std::string_view key, json::Value value);
Session text_session(std::string_view text);
const doc::InlineObject& object_in(const Session& session, std::uint32_t block, std::uint64_t off);
const doc::Float& float_of(const Session& session, std::uint32_t block, std::uint64_t off);
std::string last_undo_label(const Session& session);
// A session holding one inline picture of 100 × 50 pt at the start of "ab", selected.
Session picture_session();

}
}
