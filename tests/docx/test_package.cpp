/*
 * Builds ZIP archives and OLE compound files in memory with libzip and libgsf, and reads compound
 * files back. The builders open a memory sink, add the entries in the order given, close the
 * container so that its directory is written out, and copy the bytes only after that. The readers
 * share one recursive walk, which hands each child to a callback; they differ in what the callback
 * keeps.
 */
#include "test_package.h"

#include <gsf/gsf.h>
#include <zip.h>

#include <cstdlib>
#include <stdexcept>

namespace calvera::docx::test {

std::vector<std::uint8_t> make_zip(const std::vector<ZipEntry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // On success the archive owns the buffer source. ZIP_TRUNCATE starts from an empty archive
    // instead of trying to read one from the buffer.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create a zip archive in memory");
    // zip_close gives up the archive's reference to the source. This extra one keeps the finished
    // bytes readable until the zip_source_free at the end.
    zip_source_keep(buffer);
    for (const auto& entry : entries) {
        if (entry.store == Store::Directory) {
            zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The last argument 0 leaves the memory with the caller. libzip reads it when the archive
        // is closed, so the entries must live until then.
        zip_source_t* data = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            throw std::runtime_error("cannot add a zip entry");
        auto i = static_cast<zip_uint64_t>(index);
        // Encrypted entries go in uncompressed, like Stored ones; only Deflated selects
        // compression.
        zip_set_file_compression(archive, i, entry.store == Store::Deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // A fixed time keeps the entry's header independent of the clock.
        zip_file_set_mtime(archive, i, 315532800, 0);
        if (entry.store == Store::Encrypted)
            zip_file_set_encryption(archive, i, ZIP_EM_AES_256, "secret");
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot finish a zip archive");
    std::vector<std::uint8_t> bytes;
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

std::vector<std::uint8_t> make_compound_file(const std::vector<std::string>& streams)
{
    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* file = gsf_outfile_msole_new(memory);
    for (const auto& name : streams) {
        GsfOutput* stream = gsf_outfile_new_child(file, name.c_str(), FALSE);
        // The bytes not listed are zero, so each stream holds 4, 0, 4, 0 and twelve zeros.
        const guint8 payload[16] = {4, 0, 4, 0};
        gsf_output_write(stream, sizeof payload, payload);
        gsf_output_close(stream);
        g_object_unref(stream);
    }
    // Closing the container writes its directory and tables into the memory output, so the bytes
    // may not be taken earlier.
    gsf_output_close(GSF_OUTPUT(file));
    g_object_unref(file);
    auto* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    // The data pointer belongs to the memory output, so it is copied before the unref.
    std::vector<std::uint8_t> bytes(data, data + gsf_output_size(memory));
    g_object_unref(memory);
    return bytes;
}

std::vector<std::uint8_t> make_compound_file_with(const std::vector<CompoundStream>& streams, std::size_t sector_bytes)
{
    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* file = gsf_outfile_msole_new_full(memory, sector_bytes, 64);
    for (const auto& stream : streams) {
        GsfOutput* child = gsf_outfile_new_child(file, stream.name.c_str(), FALSE);
        if (!stream.data.empty())
            gsf_output_write(child, stream.data.size(), stream.data.data());
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(file));
    g_object_unref(file);
    auto* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    std::vector<std::uint8_t> bytes(data, data + gsf_output_size(memory));
    g_object_unref(memory);
    return bytes;
}

namespace {

// Visits parents before their children, depth first. The callback gets a path with a leading "/",
// the input, whether it is a storage, and whether it sits at the root. Returns false, with no
// visit, when the bytes do not open as a compound file.
template <typename Visit>
bool walk_compound_file(const std::vector<std::uint8_t>& bytes, Visit visit)
{
    gsf_init();
    // FALSE makes the input borrow the vector, which must outlive the walk.
    GsfInput* input = gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE);
    GsfInfile* root = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    if (!root)
        return false;
    struct Walker {
        Visit& visit;
        void operator()(GsfInfile* folder, const std::string& prefix)
        {
            for (int i = 0; i < gsf_infile_num_children(folder); ++i) {
                GsfInput* child = gsf_infile_child_by_index(folder, i);
                const std::string path = prefix + "/" + gsf_input_name(child);
                // The type test alone does not tell the two apart, as libgsf gives streams the
                // infile type too; a stream reports a child count of -1, while an empty storage
                // reports 0.
                const bool storage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
                visit(path, child, storage, prefix.empty());
                if (storage)
                    (*this)(GSF_INFILE(child), path);
                g_object_unref(child);
            }
        }
    };
    Walker{visit}(root, "");
    g_object_unref(root);
    return true;
}

}

std::vector<CompoundStream> read_compound_file(const std::vector<std::uint8_t>& bytes)
{
    std::vector<CompoundStream> streams;
    walk_compound_file(bytes, [&](const std::string& path, GsfInput* input, bool storage, bool at_root) {
        if (storage || !at_root)
            return;
        // substr(1) drops the leading "/", so the names match those given to the builder.
        CompoundStream stream{path.substr(1), std::vector<std::uint8_t>(static_cast<std::size_t>(gsf_input_size(input)))};
        if (!stream.data.empty())
            gsf_input_read(input, stream.data.size(), stream.data.data());
        streams.push_back(std::move(stream));
    });
    return streams;
}

// A storage "a" holding a stream "b" gives "/a" and then "/a/b". Bytes that do not open give an
// empty list.
std::vector<std::string> compound_file_paths(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::string> paths;
    walk_compound_file(bytes, [&](const std::string& path, GsfInput*, bool, bool) { paths.push_back(path); });
    return paths;
}

}
