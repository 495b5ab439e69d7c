#pragma once

// Password-encrypted packages: ECMA-376 agile encryption (MS-OFFCRYPTO) inside an OLE compound
// file, read and written.

#include "docx/package/crypto.h"
#include "docx/docx_error.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::docx {

// An OLE compound file holding "EncryptionInfo" and "EncryptedPackage": a password-encrypted
// package, which needs decrypting before open_package can read it.
[[nodiscard]] bool is_encrypted_package(std::span<const std::uint8_t> bytes);

inline constexpr std::size_t kMaxEncryptionInfoBytes = 1'048'576;
inline constexpr std::size_t kPackageSegmentBytes = 4096;
// What the save path asks for: slow enough to hinder guessing, about a tenth of a second here.
inline constexpr std::uint32_t kSaveSpinCount = 100'000;

// The plain package (exactly as long as its stored length), in wiped memory. Errors:
// PasswordRequired without a password, WrongPassword when it does not verify, LimitExceeded for an
// oversized stream, Xml for a descriptor that does not parse, Encrypted for everything else.
// An empty password is verified like any other.
[[nodiscard]] Result<SecretBytes> decrypt_package(std::span<const std::uint8_t> bytes,
                                                  std::optional<std::string_view> password);
// With a lower bound on the spin count than kMaxSpinCount, for callers (a fuzzer) that cannot wait.
[[nodiscard]] Result<SecretBytes> decrypt_package(std::span<const std::uint8_t> bytes,
                                                  std::optional<std::string_view> password,
                                                  std::uint32_t max_spin_count);

// The compound file holding the package encrypted with AES-256-CBC and SHA-512 under a fresh
// salt and key; the spin count is capped at kMaxSpinCount. Errors are Encrypted.
[[nodiscard]] Result<std::vector<std::uint8_t>> encrypt_package(std::span<const std::uint8_t> package,
                                                                std::string_view password, std::uint32_t spin_count);

// The data-space streams of an encrypted package, and their string form.
[[nodiscard]] std::vector<std::uint8_t> data_space_version_stream();
[[nodiscard]] std::vector<std::uint8_t> data_space_map_stream();
[[nodiscard]] std::vector<std::uint8_t> data_space_definition_stream();
[[nodiscard]] std::vector<std::uint8_t> transform_info_stream();
void push_unicode_lp_p4(std::vector<std::uint8_t>& buffer, std::string_view text);
// A copy with zeros up to the next multiple of 16.
[[nodiscard]] SecretBytes zero_pad_to_block(std::span<const std::uint8_t> bytes);

}
