// The 2D library writes a picture's pixels deflated as they are, row after row. Pictures of
// documents (charts, screenshots, scans) compress far better once each row is given as its
// difference from the pixels before it, as PNG does: a writer's file has its pictures packed so
// again once the library is done with it. On a long document with pictures they were most of the
// file, and every later pass (joining the writers' files, finishing) holds the file in memory.
// A PNG that a PDF can hold as it is never had its pixels given to the library at all: the library
// wrote a marker of the writer's pictures instead, which is written again here as the PNG's own
// compressed rows, already behind PNG's filters.

#include "pdf/pdf_writer_internal.h"

#include "pdf/pdf_finish_internal.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <span>
#include <unordered_map>

namespace calvera::pdf::detail {

namespace {

using finish_detail::FileBytes;
using finish_detail::Parser;
using finish_detail::Value;
using finish_detail::XrefPointer;
using finish_detail::xref_pointer;

// The deflater's fastest level: on rows given as differences it already packs a picture to about a
// sixth of what the library wrote, and the higher levels take several times as long for a little
// more.
constexpr int kRepackLevel = 1;

std::optional<std::uint64_t> whole(const Value* v)
{
    if (!v || v->kind != Value::Kind::Other)
        return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(v->raw.data(), v->raw.data() + v->raw.size(), n);
    if (ec != std::errc() || end != v->raw.data() + v->raw.size())
        return std::nullopt;
    return n;
}

// A picture as the library writes one: pixels of 8-bit grey or RGB deflated without a predictor.
struct Picture {
    std::string_view dict;
    std::string_view data;
    std::size_t columns = 0;
    std::size_t colours = 0;
    std::size_t rows = 0;
};

std::optional<Picture> picture_of(const Value& dict, std::string_view data)
{
    const Value* subtype = dict.get("/Subtype");
    const Value* filter = dict.get("/Filter");
    const Value* space = dict.get("/ColorSpace");
    if (!subtype || subtype->raw != "/Image" || !filter || filter->raw != "/FlateDecode" || !space ||
        dict.get("/DecodeParms") || dict.get("/Decode") || whole(dict.get("/BitsPerComponent")) != 8u)
        return std::nullopt;
    Picture pic;
    if (space->raw == "/DeviceRGB")
        pic.colours = 3;
    else if (space->raw == "/DeviceGray")
        pic.colours = 1;
    else
        return std::nullopt;
    const auto width = whole(dict.get("/Width"));
    const auto height = whole(dict.get("/Height"));
    if (!width || !height || *width == 0 || *height == 0 || *width > 65535 || *height > 65535)
        return std::nullopt;
    pic.columns = std::size_t(*width);
    pic.rows = std::size_t(*height);
    pic.dict = dict.raw;
    pic.data = data;
    return pic;
}

// The picture's pixels again, each row behind a PNG filter byte: the filter of the five whose
// differences add up to the least, as PNG encoders choose. None when the data is not what the
// dictionary says.
std::optional<std::vector<std::uint8_t>> filtered_rows(const Picture& pic)
{
    const std::size_t row = pic.columns * pic.colours;
    std::vector<std::uint8_t> pixels(row * pic.rows);
    uLongf size = uLongf(pixels.size());
    if (uncompress(pixels.data(), &size, reinterpret_cast<const Bytef*>(pic.data.data()), uLong(pic.data.size())) !=
            Z_OK ||
        size != pixels.size())
        return std::nullopt;
    std::vector<std::uint8_t> out((row + 1) * pic.rows);
    std::vector<std::uint8_t> trial[5];
    for (auto& t : trial)
        t.resize(row);
    const std::vector<std::uint8_t> zeros(row, 0);
    const std::size_t bpp = pic.colours;
    // A filtered byte's cost is its distance from 0 as a signed byte.
    const auto cost_of = [row](const std::vector<std::uint8_t>& t) {
        std::uint64_t cost = 0;
        for (std::size_t x = 0; x < row; ++x)
            cost += t[x] < 128 ? t[x] : 256 - t[x];
        return cost;
    };
    for (std::size_t y = 0; y < pic.rows; ++y) {
        const std::uint8_t* cur = pixels.data() + y * row;
        const std::uint8_t* up = y ? cur - row : zeros.data();
        // Each filter in a loop of its own, which the compiler can vectorise.
        std::uint8_t* t = trial[0].data();
        std::copy(cur, cur + row, t);
        t = trial[1].data();
        for (std::size_t x = 0; x < row; ++x)
            t[x] = std::uint8_t(cur[x] - (x >= bpp ? cur[x - bpp] : 0));
        t = trial[2].data();
        for (std::size_t x = 0; x < row; ++x)
            t[x] = std::uint8_t(cur[x] - up[x]);
        t = trial[3].data();
        for (std::size_t x = 0; x < row; ++x)
            t[x] = std::uint8_t(cur[x] - ((unsigned(x >= bpp ? cur[x - bpp] : 0) + up[x]) >> 1));
        t = trial[4].data();
        for (std::size_t x = 0; x < row; ++x) {
            const int a = x >= bpp ? cur[x - bpp] : 0;
            const int b = up[x];
            const int c = x >= bpp ? up[x - bpp] : 0;
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            t[x] = std::uint8_t(cur[x] - (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
        }
        int best = 0;
        std::uint64_t best_cost = cost_of(trial[0]);
        for (int f = 1; f < 5; ++f) {
            if (const std::uint64_t cost = cost_of(trial[f]); cost < best_cost) {
                best_cost = cost;
                best = f;
            }
        }
        out[y * (row + 1)] = std::uint8_t(best);
        std::copy(trial[best].begin(), trial[best].end(), out.begin() + std::ptrdiff_t(y * (row + 1) + 1));
    }
    std::vector<std::uint8_t> packed(compressBound(uLong(out.size())));
    uLongf packed_size = uLongf(packed.size());
    if (compress2(packed.data(), &packed_size, out.data(), uLong(out.size()), kRepackLevel) != Z_OK)
        return std::nullopt;
    // At its size: a writer's file keeps every picture's until the file is written again.
    return std::vector<std::uint8_t>(packed.begin(), packed.begin() + std::ptrdiff_t(packed_size));
}

// The parameters of rows behind PNG filters, as both kinds of packed picture are written.
std::string predictor_parms(std::size_t colours, std::size_t bits, std::size_t columns)
{
    return "/DecodeParms << /Predictor 15 /Colors " + std::to_string(colours) + " /BitsPerComponent " +
           std::to_string(bits) + " /Columns " + std::to_string(columns) + " >>";
}

// The dictionary of a marker's stream written again for the PNG's rows: what the library gave
// but the colours and the filter. None when the marker's image is not of the PNG's size.
std::optional<std::string> png_dict(const Value& dict, const render::PlainPng& png)
{
    if (whole(dict.get("/Width")) != png.width || whole(dict.get("/Height")) != png.height)
        return std::nullopt;
    std::string out = "<<";
    for (std::size_t i = 0; i < dict.keys.size(); ++i) {
        const std::string_view key = dict.keys[i];
        if (key == "/Filter" || key == "/DecodeParms" || key == "/ColorSpace" || key == "/BitsPerComponent" ||
            key == "/Decode")
            continue;
        out.append(" ").append(key).append(" ").append(dict.items[i].raw);
    }
    out += " /ColorSpace ";
    if (!png.palette.empty()) {
        // Every index the bit depth allows, those past the file's palette black.
        static constexpr char kHex[] = "0123456789abcdef";
        out += "[/Indexed /DeviceRGB " + std::to_string(png.palette.size() / 3 - 1) + " <";
        for (const std::uint8_t b : png.palette) {
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        out += ">]";
    } else {
        out += png.colours == 3 ? "/DeviceRGB" : "/DeviceGray";
    }
    out += " /BitsPerComponent " + std::to_string(png.bits) + " /Filter /FlateDecode " +
           predictor_parms(png.colours, png.bits, png.width) + " >>";
    return out;
}

}

void PictureRepacker::pack_written(std::vector<std::uint8_t>& bytes)
{
    if (m_failed)
        return;
    try {
        while (true) {
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            // The objects one after another, as the library writes them; a part of one not yet
            // written waits for the next call.
            Parser p(text, m_scanned);
            const std::size_t start = [&] {
                p.skip_space();
                return p.at();
            }();
            const auto number = p.integer();
            const auto generation = p.integer();
            if (!number || !generation || *generation != 0 || !p.keyword("obj"))
                return;
            const std::optional<Value> value = p.value();
            if (!value)
                return;
            if (p.keyword("endobj")) {
                m_scanned = p.at();
                continue;
            }
            if (value->kind != Value::Kind::Dict || !p.keyword("stream"))
                return;
            std::size_t data_start = p.at();
            if (data_start < text.size() && text[data_start] == '\r')
                ++data_start;
            if (data_start >= text.size() || text[data_start] != '\n')
                return;
            ++data_start;
            const Value* length = value->get("/Length");
            if (!length)
                return fail();
            if (length->kind != Value::Kind::Ref) {
                // A length given in the dictionary: the stream is all there once "endobj" is.
                const auto size = whole(length);
                if (!size)
                    return fail();
                if (*size > text.size() - data_start)
                    return;
                Parser end(text, data_start + std::size_t(*size));
                if (!end.keyword("endstream") || !end.keyword("endobj"))
                    return;
                m_scanned = end.at();
                continue;
            }
            // The library writes the length after the stream, as the object that follows it: the
            // stream ends where that object starts and the length it gives agrees.
            const std::string needle = "\nendstream\nendobj\n" + std::to_string(length->ref) + " 0 obj";
            std::optional<std::size_t> data_end;
            std::size_t length_end = 0;
            std::size_t length_start = 0;
            for (std::size_t at = text.find(needle, data_start); at != std::string_view::npos;
                 at = text.find(needle, at + 1)) {
                Parser l(text, at + needle.size());
                const std::optional<Value> size = l.value();
                if (!size || !l.keyword("endobj"))
                    return;  // not written whole yet
                if (whole(&*size) == at - data_start) {
                    data_end = at;
                    length_start = at + needle.size() - (std::to_string(length->ref).size() + 6);
                    length_end = l.at();
                    break;
                }
            }
            if (!data_end)
                return;
            m_offsets[length->ref] = length_start;
            const std::string_view data = text.substr(data_start, *data_end - data_start);
            // The stream's data in pieces: a PNG's image data chunks, or the picture packed again.
            std::vector<std::span<const std::uint8_t>> pieces;
            std::optional<std::vector<std::uint8_t>> packed;
            std::string dict;
            const Value* filter = value->get("/Filter");
            const auto marked = m_pictures && filter && filter->raw == "/DCTDecode"
                                    ? m_pictures->marked_png({reinterpret_cast<const std::uint8_t*>(data.data()),
                                                              data.size()})
                                    : std::nullopt;
            if (marked) {
                std::optional<std::string> png = png_dict(*value, *marked->png);
                if (!png)
                    return fail();  // the marker stays, and the file is refused
                dict = std::move(*png);
                for (const render::ByteRange& chunk : marked->png->idat)
                    pieces.push_back(marked->bytes.subspan(chunk.offset, chunk.length));
            } else {
                const std::optional<Picture> pic = picture_of(*value, data);
                packed = pic ? filtered_rows(*pic) : std::nullopt;
                if (!packed || packed->size() >= data.size()) {
                    m_scanned = length_end;
                    continue;
                }
                dict = "<< " + predictor_parms(pic->colours, 8, pic->columns) + std::string(pic->dict.substr(2));
                pieces.push_back(*packed);
            }
            std::size_t data_size = 0;
            for (const auto& piece : pieces)
                data_size += piece.size();
            // The object and its length written again in their place; what follows moves.
            const std::string head = std::to_string(*number) + " 0 obj\n" + dict + "\nstream\n";
            constexpr std::string_view kStreamEnd = "\nendstream\nendobj\n";
            const std::string tail = std::string(kStreamEnd) + std::to_string(length->ref) + " 0 obj\n   " +
                                     std::to_string(data_size) + "\nendobj";
            const std::size_t written = head.size() + data_size + tail.size();
            const std::size_t old_size = length_end - start;
            // A picture packed again only where that makes the file smaller.
            if (!marked && written >= old_size) {
                m_scanned = length_end;
                continue;
            }
            if (written > old_size)
                bytes.insert(bytes.begin() + std::ptrdiff_t(length_end), written - old_size, 0);
            else
                bytes.erase(bytes.begin() + std::ptrdiff_t(start + written),
                            bytes.begin() + std::ptrdiff_t(length_end));
            std::uint8_t* out = bytes.data() + start;
            out = std::copy(head.begin(), head.end(), out);
            for (const auto& piece : pieces)
                out = std::copy(piece.begin(), piece.end(), out);
            std::copy(tail.begin(), tail.end(), out);
            m_offsets[length->ref] = start + head.size() + data_size + kStreamEnd.size();
            // Offsets the library gives from here on are this much off where their objects are.
            const std::ptrdiff_t now = delta() + std::ptrdiff_t(written) - std::ptrdiff_t(old_size);
            m_shifts.push_back({std::size_t(std::ptrdiff_t(start + written) - now), now});
            m_scanned = start + written;
        }
    } catch (const std::bad_alloc&) {
        // The file stays as it is from here on; what was packed is already in place.
        m_failed = true;
    }
}

void PictureRepacker::fail() { m_failed = true; }

std::size_t PictureRepacker::moved(std::uint32_t number, std::size_t offset) const
{
    if (const auto it = m_offsets.find(number); it != m_offsets.end())
        return it->second;
    // The shifts are in the order of the library's offsets; the last at or before this one counts.
    auto it = std::upper_bound(m_shifts.begin(), m_shifts.end(), offset,
                               [](std::size_t o, const Shift& s) { return o < s.from; });
    return it == m_shifts.begin() ? offset : std::size_t(std::ptrdiff_t(offset) + std::prev(it)->delta);
}

bool PictureRepacker::finish(std::vector<std::uint8_t>& bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const std::span<const std::uint8_t> token = m_pictures ? m_pictures->marker_token()
                                                                : std::span<const std::uint8_t>();
        !token.empty() &&
        text.find(std::string_view(reinterpret_cast<const char*>(token.data()), token.size())) !=
            std::string_view::npos)
        return false;
    if (m_shifts.empty())
        return true;
    // The library's cross-reference table gives where each object was before its pictures were
    // packed; it is written again in place, each entry the same 20 bytes.
    const std::optional<XrefPointer> pointer = xref_pointer(text);
    if (!pointer || pointer->offset > std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max()) - text.size())
        return false;
    const std::ptrdiff_t xref = std::ptrdiff_t(pointer->offset) + delta();
    if (xref < 0 || std::size_t(xref) >= text.size())
        return false;
    const std::size_t startxref = pointer->at;
    const std::size_t at_xref = std::size_t(xref);
    Parser p(text, at_xref);
    if (!p.keyword("xref"))
        return false;
    const auto first = p.integer();
    const auto count = p.integer();
    if (!first || !count || *first != 0)
        return false;
    p.skip_space();
    std::size_t at = p.at();
    if (*count > (text.size() - at) / 20)
        return false;
    for (std::uint64_t n = 0; n < *count; ++n, at += 20) {
        if (text[at + 17] != 'n')
            continue;
        std::uint64_t offset = 0;
        if (std::from_chars(text.data() + at, text.data() + at + 10, offset).ptr != text.data() + at + 10)
            return false;
        char digits[32];
        std::snprintf(digits, sizeof digits, "%010zu", moved(std::uint32_t(n), std::size_t(offset)));
        std::copy(digits, digits + 10, bytes.begin() + std::ptrdiff_t(at));
    }
    const std::string end = "startxref\n" + std::to_string(at_xref) + "\n%%EOF\n";
    bytes.resize(startxref);
    bytes.insert(bytes.end(), end.begin(), end.end());
    return true;
}

}
