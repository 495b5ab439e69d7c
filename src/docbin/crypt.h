#pragma once

// Password-protected documents: XOR obfuscation, RC4 and RC4 CryptoAPI encryption (MS-OFFCRYPTO).

#include "docbin/bytes_le.h"
#include "docbin/doc_error.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::docbin {

struct XorDecryptor {
    std::array<std::uint8_t, 16> array{};
};

struct Rc4Decryptor {
    std::vector<std::uint8_t> base;  // 5 bytes for RC4, the 20-byte H0 for CryptoAPI
    std::size_t key_len = 16;
    std::size_t header_end = 0;
    bool crypto_api = false;
};

using DocDecryptor = std::variant<XorDecryptor, Rc4Decryptor>;

[[nodiscard]] Result<DocDecryptor> setup_decryptor(std::uint16_t flags, std::uint32_t lkey, ByteSpan table_stream,
                                                   std::string_view password);
// Decrypts every byte at or after `offset` in place.
void decrypt_doc_stream(const DocDecryptor& decryptor, std::vector<std::uint8_t>& stream, std::size_t offset);
// Where the encrypted part of the table stream begins.
[[nodiscard]] std::size_t decryptor_header_end(const DocDecryptor& decryptor);
[[nodiscard]] std::vector<std::uint8_t> rc4_block_key(const Rc4Decryptor& decryptor, std::uint32_t block);
// (XOR key << 16) | password verifier.
[[nodiscard]] std::uint32_t xor_password_key(std::span<const std::uint8_t> password);

}
