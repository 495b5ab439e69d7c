#pragma once

// The SHA-256 digests the program checks downloads, packs and stored revisions against, always
// written as 64 lower-case hexadecimal digits, the form manifests carry.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace calvera::base {

[[nodiscard]] std::string sha256_hex(std::span<const std::uint8_t> bytes);

// For data that arrives in pieces (a download, a file read in blocks).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    void update(const void* data, std::size_t size);
    // The digest of everything given so far; the object then starts over.
    [[nodiscard]] std::string finish_hex();
    // The same finishing, with only the first `digits` hexadecimal digits (64 at most) appended to
    // `out`: short ids use a prefix of the digest, and writing all 64 digits to drop most of them
    // cost as much as the last block of the digest itself.
    void finish_hex_prefix(std::string& out, std::size_t digits);

private:
    void restart_if_finished();

    struct State;
    std::unique_ptr<State> m_state;
};

}
