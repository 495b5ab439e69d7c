#pragma once

// The encrypted files the tests of encryption build and take apart.

#include "docx/package/encryption.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {
namespace encryption_fixtures {

// Low, so that each case hashes in a blink; the format is the same at any count.
inline constexpr std::uint32_t kQuickSpins = 1000;

std::vector<std::uint8_t> bytes_of(std::string_view text);
std::vector<std::uint8_t> pattern(std::size_t n);

// The named stream of a compound file; a failure of the test when there is none.
std::vector<std::uint8_t> stream_of(const std::vector<std::uint8_t>& file, std::string_view name);
std::string descriptor_of(const std::vector<std::uint8_t>& file);

// A file as encrypt_package writes it, then its EncryptionInfo or EncryptedPackage changed.
struct Edit {
    std::function<void(std::string&)> descriptor = [](std::string&) {};
    std::function<void(std::vector<std::uint8_t>&)> header = [](std::vector<std::uint8_t>&) {};
    // The package edits capture nothing: a plain function keeps the table of cases from
    // instantiating a std::function for each of them.
    void (*package)(std::vector<std::uint8_t>&) = [](std::vector<std::uint8_t>&) {};
};

std::vector<std::uint8_t> edited_file(const std::vector<std::uint8_t>& plain, const Edit& edit);
void replace_all(std::string& text, std::string_view from, std::string_view to);
std::string message_of(const Result<SecretBytes>& result);

}
}
