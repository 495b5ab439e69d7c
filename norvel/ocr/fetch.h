#pragma once

// What the pack installers need of HTTP: one plain GET whose body streams in blocks. The program's
// pack download service provides it; tests hand in their own. Nothing here opens a connection.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace calvera::ocr {

class FetchBody {
public:
    virtual ~FetchBody() = default;
    // The bytes read into `out` (0 at the end of the body); none when reading failed.
    [[nodiscard]] virtual std::optional<std::size_t> read(std::span<std::uint8_t> out) = 0;
};

struct FetchResponse {
    std::uint16_t status = 0;
    std::unique_ptr<FetchBody> body;
};

// Requests follow no redirect (a redirect is a status other than 200) and each whole request,
// body included, is limited to kFetchRequestSeconds.
class Fetcher {
public:
    virtual ~Fetcher() = default;
    // None when the request failed before an answer.
    [[nodiscard]] virtual std::optional<FetchResponse> get(const std::string& url) = 0;
};

inline constexpr int kFetchRequestSeconds = 25;

}
