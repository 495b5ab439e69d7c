/*
 * Turns XML bytes into start, end and text events, and reads entries out of a ZIP package held in
 * memory. The pump hands a PumpState to expat as user data, and the callbacks build an OdtEvent
 * from it and call the handler before parsing goes on. An archive is opened once; later queries
 * find an entry's index by name and work by that index. Parse and archive failures come back as
 * false, null or nullopt.
 */
#include "formats/odt/odt_xml.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <climits>

namespace calvera::formats::odt {

// "text:p" gives "p", and a name ending in a colon gives an empty view. The result points into the
// argument.
std::string_view local_name(std::string_view qualified)
{
    const std::size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

std::optional<std::string_view> find_attr(std::span<const OdtAttr> attrs, std::string_view name)
{
    for (const OdtAttr& attr : attrs)
        if (attr.name == name)
            return attr.value;
    return std::nullopt;
}

namespace {

struct PumpState {
    OdtEventHandler* handler = nullptr;
    // Refilled at every start tag, so its capacity is reused and a span from an earlier event no
    // longer holds that event's attributes.
    std::vector<OdtAttr> attrs;
};

void on_start(void* data, const XML_Char* name, const XML_Char** atts)
{
    auto* state = static_cast<PumpState*>(data);
    state->attrs.clear();
    // Expat passes names and values alternately, ended by a null name, hence the step of two.
    for (const XML_Char** a = atts; a && a[0]; a += 2)
        state->attrs.push_back({a[0], a[1] ? std::string_view(a[1]) : std::string_view()});
    OdtEvent event;
    event.kind = OdtEventKind::Start;
    event.name = name;
    event.attrs = state->attrs;
    state->handler->on_event(event);
}

void on_end(void* data, const XML_Char* name)
{
    auto* state = static_cast<PumpState*>(data);
    OdtEvent event;
    event.kind = OdtEventKind::End;
    event.name = name;
    state->handler->on_event(event);
}

void on_text(void* data, const XML_Char* text, int length)
{
    auto* state = static_cast<PumpState*>(data);
    if (length <= 0)
        return;
    OdtEvent event;
    event.kind = OdtEventKind::Text;
    // Expat's text has no terminating zero, so the length must be carried along.
    event.text = std::string_view(text, static_cast<std::size_t>(length));
    state->handler->on_event(event);
}

// Having a default handler is what keeps expat from expanding declared entities: their references
// come here and are dropped, as are comments, processing instructions and the declarations.
void on_default(void*, const XML_Char*, int) {}

struct ParserFree {
    void operator()(XML_Parser parser) const noexcept { XML_ParserFree(parser); }
};

}

bool pump_odt_events(std::span<const std::uint8_t> xml, OdtEventHandler& handler)
{
    // Created without namespace processing, so names keep the prefixes that find_attr compares.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        return false;
    PumpState state;
    state.handler = &handler;
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), on_start, on_end);
    XML_SetCharacterDataHandler(parser.get(), on_text);
    XML_SetDefaultHandler(parser.get(), on_default);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    // Fed in slices that fit expat's int length.
    constexpr std::size_t kSlice = std::size_t{1} << 30;
    std::size_t offset = 0;
    // The body runs at least once: empty input still gets a final call, which expat rejects for
    // having no root element. Input of 2.5 GiB goes in as 1, 1 and 0.5 GiB, with only the third
    // marked last.
    do {
        const std::size_t n = std::min(kSlice, xml.size() - offset);
        const bool last = offset + n == xml.size();
        const auto* data = reinterpret_cast<const char*>(xml.data() + offset);
        // Events before an error have already reached the handler when false is returned.
        if (XML_Parse(parser.get(), data, static_cast<int>(n), last ? 1 : 0) != XML_STATUS_OK)
            return false;
        offset += n;
    } while (offset < xml.size());
    return true;
}

struct OdtArchive::Impl {
    zip_t* archive = nullptr;
    ~Impl()
    {
        // Discarding closes the archive without writing anything back, and frees the source it
        // owns.
        if (archive)
            zip_discard(archive);
    }
};

OdtArchive::OdtArchive(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
OdtArchive::~OdtArchive() = default;

std::unique_ptr<OdtArchive> OdtArchive::open(std::span<const std::uint8_t> bytes, std::string& error)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    // Releases zerror as well, so it must be called at most once, with the code already taken out
    // of zerror.
    auto fail = [&](int code) -> std::unique_ptr<OdtArchive> {
        zip_error_t described;
        zip_error_init_with_code(&described, code);
        error = zip_error_strerror(&described);
        zip_error_fini(&described);
        zip_error_fini(&zerror);
        return nullptr;
    };
    if (bytes.empty())
        return fail(ZIP_ER_NOZIP);
    // The 0 tells libzip not to free the buffer; it reads from the caller's bytes without a copy.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
    if (!source)
        return fail(zip_error_code_zip(&zerror));
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &zerror);
    if (!archive) {
        // A successful open takes over the source; after a failed one it is still ours to free.
        zip_source_free(source);
        return fail(zip_error_code_zip(&zerror));
    }
    zip_error_fini(&zerror);
    auto impl = std::make_unique<Impl>();
    impl->archive = archive;
    return std::unique_ptr<OdtArchive>(new OdtArchive(std::move(impl)));
}

namespace {

std::optional<zip_uint64_t> locate(zip_t* archive, std::string_view name)
{
    // libzip needs a terminated string, which a view does not promise.
    const std::string key(name);
    const zip_int64_t index = zip_name_locate(archive, key.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return std::nullopt;
    return static_cast<zip_uint64_t>(index);
}

}

std::optional<std::uint64_t> OdtArchive::entry_size(std::string_view name) const
{
    const auto index = locate(m_impl->archive, name);
    if (!index)
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_impl->archive, *index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    return stat.size;
}

std::optional<std::vector<std::uint8_t>> OdtArchive::read(std::string_view name, std::uint64_t cap) const
{
    const auto index = locate(m_impl->archive, name);
    if (!index)
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_impl->archive, *index, 0, &stat) != 0)
        return std::nullopt;
    // Refuses before decompressing anything. An entry with no known size goes on and is bounded by
    // the loop.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > cap)
        return std::nullopt;
    zip_file_t* file = zip_fopen_index(m_impl->archive, *index, 0);
    if (!file) {
        zip_error_clear(m_impl->archive);
        return std::nullopt;
    }
    std::vector<std::uint8_t> data;
    // The declared size is only a claim, so at most 16 MiB is reserved on its word; larger entries
    // grow as data arrives.
    if (stat.valid & ZIP_STAT_SIZE)
        data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(stat.size, std::uint64_t{1} << 24)));
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        // Checked before the append, so data never exceeds the cap. With a cap of 100000, chunks
        // of 65536 and 34464 bytes fit exactly, and one more byte fails the read.
        if (data.size() + static_cast<std::uint64_t>(got) > cap) {
            ok = false;
            break;
        }
        data.insert(data.end(), chunk, chunk + got);
    }
    zip_fclose(file);
    // Failures leave the loop by break so that the file is closed first; partial data is not
    // returned.
    if (!ok)
        return std::nullopt;
    return data;
}

}
