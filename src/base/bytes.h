#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace calvera::base {

// Media and other binary payloads: immutable once made, shared by every copy of a document.
using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

inline Bytes make_bytes(std::vector<std::uint8_t> data)
{
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
}

}
