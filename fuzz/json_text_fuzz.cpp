// Feeds arbitrary bytes to the JSON text reader twice: as a free value tree, and as a paragraph
// through the record readers, which take the text route's own paths (keys, the array form, tagged
// unions, skipped values). A value the reader accepts is written compact and must read back.

#include "json/value.h"
#include "json/writer.h"
#include "jsonform/paragraph_json.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace calvera;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto value = json::parse(text)) {
        json::StringSink sink;
        json::CompactWriter writer(sink);
        if (!json::write_value(writer, *value) || !json::parse(sink.text()))
            std::abort();
    }
    (void)jsonform::read_paragraph_json(text);
    return 0;
}
