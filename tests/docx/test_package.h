#pragma once

#include <cstddef>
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

struct CompoundStream {
    std::string name;
    std::vector<std::uint8_t> data;
};

// An OLE compound file holding these streams at its root, in order, in sectors of 512 bytes (the
// library's default) or 4096.
std::vector<std::uint8_t> make_compound_file_with(const std::vector<CompoundStream>& streams,
                                                  std::size_t sector_bytes = 512);
// The streams at the root of a compound file (storages left out), in directory order; empty when
// the bytes are no compound file.
std::vector<CompoundStream> read_compound_file(const std::vector<std::uint8_t>& bytes);
// Every path of the file, storages included, with "/" between levels.
std::vector<std::string> compound_file_paths(const std::vector<std::uint8_t>& bytes);

}
