// Feeds arbitrary bytes to the decryption of password-encrypted packages under a fixed password.
// Files asking for more than a thousand spins are refused early, so each input stays fast.

#include "docx/package/encryption.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera::docx;
    const std::span<const std::uint8_t> bytes(data, size);
    if (!is_encrypted_package(bytes))
        return 0;
    if (auto plain = decrypt_package(bytes, "password", 1000))
        (void)plain->size();
    (void)decrypt_package(bytes, std::nullopt, 1000);
    return 0;
}
