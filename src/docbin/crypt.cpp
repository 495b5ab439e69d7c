#include "docbin/crypt.h"

namespace calvera::docbin {

Result<DocDecryptor> setup_decryptor(std::uint16_t, std::uint32_t, ByteSpan, std::string_view)
{
    return tl::make_unexpected(DocError::encryption("not supported yet"));
}

void decrypt_doc_stream(const DocDecryptor&, std::vector<std::uint8_t>&, std::size_t) {}

std::size_t decryptor_header_end(const DocDecryptor& decryptor)
{
    if (const auto* rc4 = std::get_if<Rc4Decryptor>(&decryptor))
        return rc4->header_end;
    return 0;
}

}
