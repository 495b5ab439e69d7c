/*
 * Adapts the shared download client to the Fetcher interface: get collects the whole answer in
 * memory through a streaming callback, then hands it out as a body that the caller reads in
 * blocks.
 */
#include "ocr/pack_fetcher.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace calvera::ocr {

namespace {

class BufferedBody : public FetchBody {
public:
    explicit BufferedBody(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    // Copies as much as fits and advances m_at, which stays at or below the size of m_bytes. Once
    // everything is handed out it returns 0, which download_into takes as the end of the body.
    std::optional<std::size_t> read(std::span<std::uint8_t> out) override
    {
        const std::size_t n = std::min(out.size(), m_bytes.size() - m_at);
        if (n)
            std::memcpy(out.data(), m_bytes.data() + m_at, n);
        m_at += n;
        return n;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

class ClientFetcher : public Fetcher {
public:
    explicit ClientFetcher(packs::HttpClient client) : m_client(client) {}

    std::optional<FetchResponse> get(const std::string& url) override
    {
        if (!packs::is_allowed_download_address(m_client, url))
            return std::nullopt;
        std::vector<std::uint8_t> bytes;
        const auto failure = packs::stream_url(m_client, url, [&](std::span<const std::uint8_t> piece) {
            // Comparing with the room left avoids an overflowing sum; bytes never grows past the
            // limit, so the subtraction cannot wrap.
            if (piece.size() > kTessdataFileLimit - bytes.size())
                return false;
            bytes.insert(bytes.end(), piece.begin(), piece.end());
            return true;
        });
        if (failure)
            return std::nullopt;
        return FetchResponse{200, std::make_unique<BufferedBody>(std::move(bytes))};
    }

private:
    packs::HttpClient m_client;
};

}

std::unique_ptr<Fetcher> pack_fetcher(packs::HttpClient client) { return std::make_unique<ClientFetcher>(client); }

}
