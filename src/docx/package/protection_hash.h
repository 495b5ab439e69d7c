#pragma once

// The password hash of a document's editing restriction (the attributes of w:documentProtection):
// made in the current ECMA-376 form with SHA-512, checked in that form and in the older
// transitional one, which hashes a legacy key derived from the password.

#include "docx/package/crypto.h"
#include "docx/docx_error.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx {

using ProtectionAttrs = std::vector<std::pair<std::string, std::string>>;

enum class ProtectionCheck : std::uint8_t { NoHash, Match, Mismatch, Unsupported };

// A salt longer than this is no salt a word processor wrote.
inline constexpr std::size_t kMaxProtectionSaltBytes = 1024;

// H = digest(salt + password), then H = digest(H + counter) for each spin: the counter follows the
// hash here, where the agile password hash puts it first.
[[nodiscard]] SecretBytes protection_hash(HashKind kind, std::span<const std::uint8_t> salt, std::string_view password,
                                          std::uint32_t spin_count);

// ("w:algorithmName", "SHA-512"), ("w:hashValue", …), ("w:saltValue", …), ("w:spinCount", …), with a
// fresh salt; the spin count is capped at kMaxSpinCount. Errors are Encrypted.
[[nodiscard]] Result<ProtectionAttrs> protection_hash_attrs(std::string_view password, std::uint32_t spin_count);

// Never fails: what cannot be checked is Unsupported, a protection without a hash NoHash.
[[nodiscard]] ProtectionCheck verify_protection_password(const ProtectionAttrs& attrs, std::string_view password);
[[nodiscard]] ProtectionCheck verify_protection_hash(HashKind kind, std::string_view hash_text,
                                                     std::optional<std::string_view> salt_text,
                                                     std::optional<std::string_view> spin_text,
                                                     std::string_view password);

// The eight hexadecimal digits of the legacy 32-bit password key (the XOR key of the binary Word
// formats), least significant byte first.
[[nodiscard]] std::string legacy_password_key(std::string_view password);

}
