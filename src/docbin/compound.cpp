#include "docbin/compound.h"

#include "base/log.h"

#include <gsf/gsf.h>

#include <mutex>
#include <string>

namespace calvera::docbin {

namespace {

constexpr std::string_view kLogTarget = "scribova_docbin::compound";

// libgsf reports damaged directories through GLib's log with g_critical; left alone that prints
// several lines per file on stderr. Its domain is sent to our log instead, once per process.
void route_gsf_log(const gchar*, GLogLevelFlags level, const gchar* message, gpointer)
{
    const std::string_view text = message ? message : "";
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL))
        base::log::error(kLogTarget, text);
    else if (level & G_LOG_LEVEL_WARNING)
        base::log::warn(kLogTarget, text);
    else
        base::log::debug(kLogTarget, text);
}

void init_gsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:gsf", "libgsf:utils"})
            g_log_set_handler(domain, levels, route_gsf_log, nullptr);
        g_log_set_handler("GLib-GObject", levels, route_gsf_log, nullptr);
    });
}

}

struct CompoundFile::Impl {
    GsfInput* input = nullptr;
    GsfInfile* infile = nullptr;

    ~Impl()
    {
        if (infile)
            g_object_unref(infile);
        if (input)
            g_object_unref(input);
    }
};

CompoundFile::CompoundFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
CompoundFile::CompoundFile(CompoundFile&&) noexcept = default;
CompoundFile& CompoundFile::operator=(CompoundFile&&) noexcept = default;
CompoundFile::~CompoundFile() = default;

Result<CompoundFile> CompoundFile::open(std::span<const std::uint8_t> bytes)
{
    init_gsf();
    auto impl = std::make_unique<Impl>();
    // libgsf keeps a pointer to the bytes, which the caller holds for the file's lifetime.
    impl->input = gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE);
    if (!impl->input)
        return tl::make_unexpected(DocError::not_compound_file("cannot read the bytes"));
    GError* error = nullptr;
    impl->infile = gsf_infile_msole_new(impl->input, &error);
    if (!impl->infile) {
        std::string text = error && error->message ? error->message : "not a compound file";
        if (error)
            g_error_free(error);
        return tl::make_unexpected(DocError::not_compound_file(std::move(text)));
    }
    if (error)
        g_error_free(error);
    return CompoundFile(std::move(impl));
}

CompoundFile::Stream CompoundFile::read_stream(std::string_view name) const
{
    Stream out;
    const std::string key(name);
    GsfInput* child = gsf_infile_child_by_name(m_impl->infile, key.c_str());
    if (!child)
        return out;
    const gsf_off_t size = gsf_input_size(child);
    if (size < 0) {
        g_object_unref(child);
        return out;
    }
    out.size = static_cast<std::uint64_t>(size);
    if (out.size > kMaxStreamBytes) {
        out.state = StreamState::TooLong;
        g_object_unref(child);
        return out;
    }
    out.bytes.resize(static_cast<std::size_t>(out.size));
    if (out.size > 0 && !gsf_input_read(child, static_cast<std::size_t>(out.size), out.bytes.data())) {
        out.bytes.clear();
        g_object_unref(child);
        return out;
    }
    g_object_unref(child);
    out.state = StreamState::Read;
    return out;
}

}
