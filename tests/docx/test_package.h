#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace calvera::docx::test {

enum class Store { Deflated, Stored, Encrypted, Directory };

struct ZipEntry {
    std::string name;
    std::string data;
    Store store = Store::Deflated;
};

// A ZIP archive with the entries in the given order, built in memory.
std::vector<std::uint8_t> make_zip(const std::vector<ZipEntry>& entries);

// An OLE compound file holding one empty stream per name, at its root.
std::vector<std::uint8_t> make_compound_file(const std::vector<std::string>& streams);

}
