// The three streams taken straight from the input, so that mutations reach the file information
// block, the piece table and the formatted disk pages instead of the compound file's directory.
// Layout: u32 main length, u32 table length, the main stream, the table stream, the data stream.
#include "docbin/read_doc.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::uint32_t read_u32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    std::size_t main_len = std::min<std::size_t>(read_u32(data), size - 8);
    std::size_t table_len = std::min<std::size_t>(read_u32(data + 4), size - 8 - main_len);
    const std::uint8_t* p = data + 8;
    std::vector<std::uint8_t> main(p, p + main_len);
    std::vector<std::uint8_t> table(p + main_len, p + main_len + table_len);
    std::vector<std::uint8_t> rest(p + main_len + table_len, data + size);
    (void)calvera::docbin::read_doc_streams(std::move(main), std::move(table), std::move(rest), std::nullopt,
                                            std::string_view("password"));
    return 0;
}
