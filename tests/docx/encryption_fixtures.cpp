/*
 * Builds encrypted compound files and takes them apart for the encryption tests. edited_file
 * encrypts a plain package, pulls its two streams out with stream_of, lets an Edit change the
 * header, descriptor and package bytes, and stores the results as a new compound file. Nothing is
 * recomputed after an edit, so the decryptor meets the change exactly as it was made.
 */
#include "encryption_fixtures.h"

#include "test_package.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace encryption_fixtures {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> pattern(std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    // i * 7 alone repeats every 256 bytes; i / 251 breaks that, so byte 0 is 0 but byte 4096 is
    // 16, and swapped segments show.
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return out;
}

std::vector<std::uint8_t> stream_of(const std::vector<std::uint8_t>& file, std::string_view name)
{
    for (auto& stream : test::read_compound_file(file))
        if (stream.name == name)
            return stream.data;
    ADD_FAILURE() << "no stream " << name;
    return {};
}

std::string descriptor_of(const std::vector<std::uint8_t>& file)
{
    const auto info = stream_of(file, "EncryptionInfo");
    return std::string(info.begin() + 8, info.end());
}

std::vector<std::uint8_t> edited_file(const std::vector<std::uint8_t>& plain, const Edit& edit)
{
    const auto file = encrypt_package(plain, "secret", kQuickSpins);
    EXPECT_TRUE(file.has_value());
    auto info = stream_of(*file, "EncryptionInfo");
    // The first 8 bytes are the binary header and the rest is the XML descriptor; an edit may
    // change the length of either.
    std::vector<std::uint8_t> header(info.begin(), info.begin() + 8);
    std::string descriptor(info.begin() + 8, info.end());
    edit.header(header);
    edit.descriptor(descriptor);
    header.insert(header.end(), descriptor.begin(), descriptor.end());
    auto package = stream_of(*file, "EncryptedPackage");
    edit.package(package);
    return test::make_compound_file_with(std::vector<test::CompoundStream>{{"EncryptionInfo", header},
                                                                        {"EncryptedPackage", package}});
}

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    // Resumes past the inserted text, so a replacement that contains from isn't replaced again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string message_of(const Result<SecretBytes>& result)
{
    if (result)
        return "<ok " + std::to_string(result->size()) + " bytes>";
    return result.error().message();
}

}
}
