/*
 * Adds fonts chosen by the user to a font database, loads them again from their folder and removes
 * them. Incoming bytes are first brought to plain TrueType, OpenType or collection form, then
 * described, made into faces and checked, and only then do faces and a record of them join the
 * shared state. Records are guarded by user_fonts_lock and faces by faces_lock; where both are
 * held, user_fonts_lock is taken first. Adding also writes the file into the user folder when one
 * is set, and a failed write leaves the font usable for the session.
 */
#include "fonts/user_fonts.h"

#include "base/files.h"
#include "base/log.h"
#include "base/try.h"
#include "base/utf8.h"
#include "fonts/font_face.h"
#include "fonts/internal.h"
#include "fonts/names.h"

#include <fmt/format.h>
#include <hb.h>
#include <unicode/uchar.h>
#include <woff2/decode.h>
#include <woff2/output.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

namespace calvera::fonts {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "scribova_fonts::fontdb::user";

// Callers that report a size or a list of families fill in those fields on the returned value.
UserFontError error(UserFontError::Kind kind, std::string text = {})
{
    UserFontError e;
    e.kind = kind;
    e.text = std::move(text);
    return e;
}

// Rounds up, so a file one byte over 50 MiB is reported as 51 and not as 50.
std::uint64_t rounded_mib(std::uint64_t bytes) { return bytes / 1'048'576 + (bytes % 1'048'576 != 0 ? 1 : 0); }

bool is_plain_kind(FontKind kind)
{
    return kind == FontKind::TrueType || kind == FontKind::OpenTypeCff || kind == FontKind::Collection;
}

std::uint32_t be32(std::span<const std::uint8_t> d, std::size_t at) { return detail::read_u32(d, at); }
// Font files are big-endian, so the high byte goes first. The vector must already reach past the
// bytes written, as nothing grows here.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v)
{
    out[at] = static_cast<std::uint8_t>(v >> 8);
    out[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// WOFF 1.0: the tables of an OpenType font, each zlib-compressed or stored, behind a table
// directory of their own. Every length and offset is checked before it is used.
UserFontResult<std::vector<std::uint8_t>> decode_woff(std::span<const std::uint8_t> data)
{
    const auto damaged = [] { return tl::make_unexpected(error(UserFontError::Kind::WebFont, "damaged file")); };
    // A WOFF header takes 44 bytes and each table entry behind it 20, while the rebuilt font has a
    // 12-byte header and 16-byte records.
    if (data.size() < 44)
        return damaged();
    const std::uint32_t flavor = be32(data, 4);
    const std::uint16_t tables = detail::read_u16(data, 12);
    const std::uint64_t sfnt_size = be32(data, 16);
    // The declared size only allows an early refusal. The output grows by the tables' real
    // lengths, which are checked against the same limit one by one below.
    if (sfnt_size > kMaxDecodedFontBytes) {
        UserFontError e = error(UserFontError::Kind::TooLarge);
        e.size = sfnt_size;
        return tl::make_unexpected(e);
    }
    // With 10 tables the file must have at least 44 + 200 = 244 bytes, so every directory entry
    // read below lies inside the data.
    if (tables == 0 || 44 + std::size_t(tables) * 20 > data.size())
        return damaged();
    const std::size_t header = 12 + std::size_t(tables) * 16;
    // Room for the header and all table records is made first, because table data must start
    // behind them. The records are filled in as each table finds its place.
    std::vector<std::uint8_t> out(header, 0);
    put32(out, 0, flavor);
    put16(out, 4, tables);
    std::uint16_t power = 1;
    std::uint16_t log2 = 0;
    // Finds the largest power of two that isn't above the table count, for the search fields of
    // the header. Ten tables give power 8 and log2 3, so the three fields become 128, 3 and 160 -
    // 128 = 32.
    while (power * 2 <= tables) {
        power *= 2;
        ++log2;
    }
    put16(out, 6, static_cast<std::uint16_t>(power * 16));
    put16(out, 8, log2);
    put16(out, 10, static_cast<std::uint16_t>(tables * 16 - power * 16));
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t entry = 44 + i * 20;
        const std::uint32_t tag = be32(data, entry);
        // Held in 64 bits so that the sums in the check below can't wrap around, whatever 32-bit
        // values the file gives.
        const std::uint64_t offset = be32(data, entry + 4);
        const std::uint64_t comp_length = be32(data, entry + 8);
        const std::uint64_t orig_length = be32(data, entry + 12);
        const std::uint32_t checksum = be32(data, entry + 16);
        // Compressed data longer than the original is refused as well, since a table that doesn't
        // shrink is stored as it is. The 3 leaves room for the padding.
        if (offset + comp_length > data.size() || comp_length > orig_length ||
            out.size() + orig_length + 3 > kMaxDecodedFontBytes)
            return damaged();
        const std::size_t at = out.size();
        // Tables start at multiples of four, so a length of 10 takes 12 bytes, the last two zero.
        // The record further down still gets the unpadded length.
        out.resize(at + ((orig_length + 3) & ~std::uint64_t(3)), 0);
        // Equal lengths mark a table that was stored without compression, so its bytes are copied
        // straight over.
        if (comp_length == orig_length) {
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), orig_length, out.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            // Goes in as the space available and comes back as the bytes written. Too much data
            // makes uncompress fail, and too little is caught by comparing the length.
            uLongf length = static_cast<uLongf>(orig_length);
            if (::uncompress(out.data() + at, &length, data.data() + offset, static_cast<uLong>(comp_length)) != Z_OK ||
                length != orig_length)
                return damaged();
        }
        const std::size_t record = 12 + i * 16;
        put32(out, record, tag);
        put32(out, record + 4, checksum);
        put32(out, record + 8, static_cast<std::uint32_t>(at));
        put32(out, record + 12, static_cast<std::uint32_t>(orig_length));
    }
    return out;
}

UserFontResult<std::vector<std::uint8_t>> decode_woff2(std::span<const std::uint8_t> data)
{
    // The size comes from the file's own header, and 0 means that the header couldn't be read.
    const std::size_t size = woff2::ComputeWOFF2FinalSize(data.data(), data.size());
    if (size > kMaxDecodedFontBytes) {
        UserFontError e = error(UserFontError::Kind::TooLarge);
        e.size = size;
        return tl::make_unexpected(e);
    }
    std::string decoded;
    decoded.reserve(std::min<std::size_t>(size, kMaxDecodedFontBytes));
    woff2::WOFF2StringOut out(&decoded);
    // The header's size may be untrue, so the output gets a limit of its own while it is being
    // written.
    out.SetMaxSize(kMaxDecodedFontBytes);
    if (size == 0 || !woff2::ConvertWOFF2ToTTF(data.data(), data.size(), &out))
        return tl::make_unexpected(error(UserFontError::Kind::WebFont, "damaged file"));
    return std::vector<std::uint8_t>(decoded.begin(), decoded.end());
}

// Walks the characters the face lists and stops at the first with a real glyph. A face that maps
// everything to glyph 0 would pass as a font but draw nothing.
bool maps_a_character(const FontFace& face)
{
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face.data.bytes().data()),
                                     static_cast<unsigned>(face.data.bytes().size()), HB_MEMORY_MODE_READONLY, nullptr,
                                     nullptr);
    hb_face_t* hb = hb_face_create(blob, face.index);
    hb_font_t* font = hb_font_create(hb);
    hb_set_t* set = hb_set_create();
    hb_face_collect_unicodes(hb, set);
    bool found = false;
    // This value tells hb_set_next to start before the first element.
    hb_codepoint_t c = HB_SET_VALUE_INVALID;
    while (!found && hb_set_next(set, &c)) {
        hb_codepoint_t glyph = 0;
        found = hb_font_get_nominal_glyph(font, c, &glyph) && glyph != 0;
    }
    hb_set_destroy(set);
    hb_font_destroy(font);
    hb_face_destroy(hb);
    hb_blob_destroy(blob);
    return found;
}

// Bytes that aren't valid UTF-8 are replaced, since the result is used as a display name and in
// log lines.
std::string last_component(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    return base::utf8::decode_lossy(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool same_face(const std::string& family_a, const std::string& style_a, const std::string& family_b,
               const std::string& style_b)
{
    return base::equals_ignore_ascii_case(family_a, family_b) && base::equals_ignore_ascii_case(style_a, style_b);
}

// Compares without regard to case, so "Font.ttf" and "font.ttf" can't both be record names. When
// "Lato.ttf" is taken, the next tries are "Lato-2.ttf", "Lato-3.ttf" and so on.
std::string unique_file_name(const std::vector<UserFontRecord>& records, const std::string& name)
{
    const auto taken = [&](const std::string& candidate) {
        return std::any_of(records.begin(), records.end(),
                           [&](const UserFontRecord& r) { return base::equals_ignore_ascii_case(r.file, candidate); });
    };
    if (!taken(name))
        return name;
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (int n = 2; n <= 9999; ++n) {
        std::string candidate = fmt::format("{}-{}.{}", stem, n, ext);
        if (!taken(candidate))
            return candidate;
    }
    return fmt::format("{}-x.{}", stem, ext);
}

// The core of adding and loading: the file's faces join the database, and a record of them the
// user fonts.
UserFontResult<UserFontRecord> add_font_bytes(FontDb& db, std::string_view name, std::vector<std::uint8_t> bytes,
                                              std::optional<std::string> path)
{
    FontDb::State& s = db.state();
    {
        // Held only for the count, so that other threads can read the records during the parsing
        // that follows.
        std::shared_lock lock(s.user_fonts_lock);
        if (s.user_records.size() >= kMaxAddedFonts)
            return tl::make_unexpected(error(UserFontError::Kind::TooMany));
    }
    const std::span<const std::uint8_t> view(bytes);
    if (bytes.size() < 12)
        return tl::make_unexpected(error(UserFontError::Kind::Unreadable, "not a valid OpenType file"));
    std::uint32_t count = 1;
    if (sniff_font_kind(view) == FontKind::Collection) {
        count = be32(view, 8);
        // A collection whose offset table doesn't fit gets no faces, and so ends in the error for
        // a font without a named face.
        if (12 + std::uint64_t(count) * 4 > bytes.size())
            count = 0;
    } else if (count_faces(view) == 0) {
        return tl::make_unexpected(error(UserFontError::Kind::Unreadable, "not a valid OpenType file"));
    }
    std::vector<FaceDescription> descriptions;
    // Stops as soon as the limit has been passed, so a collection that declares a huge number of
    // faces isn't walked to its end. Going past it is what lets the check below tell "too many"
    // from "exactly full".
    for (std::uint32_t i = 0; i < count && descriptions.size() <= kMaxFacesPerUserFont; ++i)
        for (auto& d : describe_faces(view, i))
            descriptions.push_back(std::move(d));
    if (descriptions.empty())
        return tl::make_unexpected(error(UserFontError::Kind::Unreadable, "no face with a family name"));
    if (descriptions.size() > kMaxFacesPerUserFont)
        return tl::make_unexpected(
            error(UserFontError::Kind::Unreadable, fmt::format("more than {} faces", kMaxFacesPerUserFont)));
    const std::string stored = user_font_file_name(name, view);
    // Moved into shared ownership, so the faces made from this file share one block of bytes.
    const auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    const FontData data = FontData::from_shared(shared);
    // Faces are made and checked before any lock is taken for writing. One bad face refuses the
    // whole file, and since nothing has been added by then, there is nothing to undo.
    std::vector<FaceRef> made;
    for (const FaceDescription& d : descriptions) {
        const std::string display = d.family + " " + d.style;
        auto face = make_face(data, d.index, d.family, d.style, d.legacy_family, d.variations);
        if (!face)
            return tl::make_unexpected(error(UserFontError::Kind::Unreadable, fmt::format("{} doesn't parse", display)));
        if (!maps_a_character(*face))
            return tl::make_unexpected(
                error(UserFontError::Kind::Unreadable, fmt::format("{} maps no characters", display)));
        made.push_back(std::move(face));
    }
    UserFontRecord record;
    {
        // The file name is chosen and the record stored under the same lock, so two additions
        // can't pick the same name.
        std::unique_lock user_lock(s.user_fonts_lock);
        record.file = unique_file_name(s.user_records, stored);
        record.path = std::move(path);
        {
            std::unique_lock faces_lock(s.faces_lock);
            for (const FaceRef& face : made) {
                // Faces added earlier in this loop are part of the comparison too, so a file that
                // holds the same family and style twice adds it once.
                const bool present = std::any_of(s.faces.begin(), s.faces.end(), [&](const FaceRef& f) {
                    return same_face(f->family, f->style, face->family, face->style);
                });
                if (present)
                    continue;
                s.faces.push_back(face);
                // The record lists just the faces this file brought in. Faces that were already
                // there belong to something else and must survive the removal of this font.
                record.faces.emplace_back(face->family, face->style);
                record.ids.push_back(face->id);
            }
        }
        // Nothing new came from the file. The names for the message are collected here, and
        // neighbouring faces of one family give a single entry.
        if (record.ids.empty()) {
            UserFontError e = error(UserFontError::Kind::AlreadyAvailable);
            for (const FaceRef& face : made)
                if (e.families.empty() || e.families.back() != face->family)
                    e.families.push_back(face->family);
            return tl::make_unexpected(e);
        }
        s.user_records.push_back(record);
    }
    // Called after both locks are released and only when faces were really added.
    fonts_changed(db);
    return record;
}

// Finds the record by its list of face ids, as the file name is the very thing that changes. If
// the record has been removed in the meantime, nothing matches and nothing happens.
void rename_record(FontDb& db, const std::vector<std::uint32_t>& ids, const std::string& file,
                   const std::optional<std::string>& path)
{
    FontDb::State& s = db.state();
    std::unique_lock lock(s.user_fonts_lock);
    for (UserFontRecord& r : s.user_records)
        if (r.ids == ids) {
            r.file = file;
            r.path = path;
        }
}

}

FontKind sniff_font_kind(std::span<const std::uint8_t> data)
{
    if (data.size() < 4)
        return FontKind::Unknown;
    const std::string_view tag(reinterpret_cast<const char*>(data.data()), 4);
    // The length is given because the tag begins with a zero byte, at which a plain string literal
    // would be taken to end.
    if (tag == std::string_view("\0\1\0\0", 4) || tag == "true" || tag == "typ1")
        return FontKind::TrueType;
    if (tag == "OTTO")
        return FontKind::OpenTypeCff;
    if (tag == "ttcf")
        return FontKind::Collection;
    if (tag == "wOFF")
        return FontKind::Woff;
    if (tag == "wOF2")
        return FontKind::Woff2;
    return FontKind::Unknown;
}

std::string UserFontError::message() const
{
    switch (kind) {
    case Kind::Empty:
        return "the font file is empty";
    case Kind::TooLarge:
        return fmt::format("the font file is too large ({} MB; at most {} MB)", rounded_mib(size), 50);
    case Kind::NotAFont:
        return "not a font file (TrueType, OpenType, TTC, WOFF or WOFF2)";
    case Kind::WebFont:
        return fmt::format("the web font couldn't be read: {}", text);
    case Kind::Unreadable:
        return fmt::format("the font couldn't be read: {}", text);
    case Kind::AlreadyAvailable:
        return fmt::format("already available: {}", fmt::join(families, ", "));
    case Kind::TooMany:
        return fmt::format("too many added fonts (at most {}); remove some first", kMaxAddedFonts);
    case Kind::NotAdded:
        return fmt::format("{} isn't a font you added", text);
    }
    return {};
}

// Plain fonts are copied unchanged and web fonts unpacked. Empty and oversized input is turned
// away before the type is looked at, so the decoders see neither.
UserFontResult<std::vector<std::uint8_t>> normalize_font_data(std::span<const std::uint8_t> data)
{
    if (data.empty())
        return tl::make_unexpected(error(UserFontError::Kind::Empty));
    if (data.size() > kMaxUserFontBytes) {
        UserFontError e = error(UserFontError::Kind::TooLarge);
        e.size = data.size();
        return tl::make_unexpected(e);
    }
    const FontKind kind = sniff_font_kind(data);
    if (is_plain_kind(kind))
        return std::vector<std::uint8_t>(data.begin(), data.end());
    if (kind == FontKind::Woff || kind == FontKind::Woff2) {
        auto decoded = kind == FontKind::Woff ? decode_woff(data) : decode_woff2(data);
        if (!decoded)
            return decoded;
        // The type tag inside a web font is copied from its header, so it may name something that
        // isn't a plain font, even another web font.
        if (!is_plain_kind(sniff_font_kind(*decoded)))
            return tl::make_unexpected(
                error(UserFontError::Kind::WebFont, "it doesn't hold a TrueType or OpenType font"));
        return decoded;
    }
    return tl::make_unexpected(error(UserFontError::Kind::NotAFont));
}

// Builds the name from the stem of the given name and the type of the data, so "C:\Fonts\My
// Font.woff2" with unpacked TrueType data becomes "My Font.ttf".
std::string user_font_file_name(std::string_view name, std::span<const std::uint8_t> data)
{
    // Both kinds of slash count, as the name may come from another system.
    const auto slash = name.find_last_of("/\\");
    std::string_view part = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const auto dot = part.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? part : part.substr(0, dot);
    std::string safe;
    std::size_t taken = 0;
    // Counts characters, not bytes, so a long name in a non-Latin script is cut at 64 characters
    // and not in the middle of one.
    for (std::size_t i = 0; i < stem.size() && taken < 64; ++taken) {
        const auto decoded = base::utf8::decode(stem, i);
        i += decoded.length;
        const char32_t c = decoded.scalar;
        // Letters and digits of any script stay, and anything else but space, "-" and "_" turns
        // into "_". This covers dots too: the stem ".hidden" becomes "_hidden", which isn't a
        // hidden file.
        const bool keep = (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) ||
                          (c >= 0x80 && (u_isalpha(static_cast<UChar32>(c)) ||
                                         u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
                                         u_isdigit(static_cast<UChar32>(c)) ||
                                         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE)) ||
                          c == ' ' || c == '-' || c == '_';
        if (keep)
            base::utf8::append(safe, c);
        else
            safe += '_';
    }
    std::string trimmed(base::trim_whitespace(safe));
    // An empty stem becomes "font", and "-x" becomes "font-x", so that no name starts with a dash.
    if (trimmed.empty() || trimmed.front() == '-')
        trimmed = "font" + trimmed;
    const FontKind kind = sniff_font_kind(data);
    const std::string_view ext = kind == FontKind::Collection ? "ttc" : kind == FontKind::OpenTypeCff ? "otf" : "ttf";
    return trimmed + "." + std::string(ext);
}

// Gives the full path of the written file, whose name may differ from the one asked for, or the
// system's error text. The folder is created when it doesn't exist.
tl::expected<std::string, std::string> store_user_font_file(const std::string& folder, std::string_view file_name,
                                                            std::span<const std::uint8_t> data)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return tl::make_unexpected(ec.message());
    const auto exists = [&](const std::string& name) {
        struct stat info {};
        return ::stat((folder + "/" + name).c_str(), &info) == 0;
    };
    std::string final_name(file_name);
    // A file already in the folder isn't replaced; the new one gets the next free number from 2
    // up. Records alone can't tell, because the folder may hold files that weren't loaded.
    if (exists(final_name)) {
        const auto dot = final_name.rfind('.');
        const std::string stem = dot == std::string::npos ? final_name : final_name.substr(0, dot);
        const std::string ext = dot == std::string::npos ? std::string() : final_name.substr(dot + 1);
        std::string chosen = fmt::format("{}-x.{}", stem, ext);
        for (int n = 2; n <= 9999; ++n) {
            std::string candidate = fmt::format("{}-{}.{}", stem, n, ext);
            if (!exists(candidate)) {
                chosen = std::move(candidate);
                break;
            }
        }
        final_name = std::move(chosen);
    }
    // Written under a temporary name in the same folder, then renamed, so the final name doesn't
    // show a half-written font. A leftover ends in ".part", which font_files_in passes over.
    const std::string temp = folder + "/." + final_name + ".part";
    // O_NOFOLLOW makes the open fail if a symbolic link sits at the temporary name, so the write
    // can't land in the file it points to.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return tl::make_unexpected(std::string(std::strerror(errno)));
    const bool written = base::write_all(fd, data);
    // Kept before close, which may change errno.
    const int saved = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        return tl::make_unexpected(std::string(std::strerror(saved)));
    }
    const std::string target = folder + "/" + final_name;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return tl::make_unexpected(std::string(std::strerror(err)));
    }
    return target;
}

// Accepts web fonts as well, unlike font_files_in. A name that ends in its dot has no extension
// and is refused.
bool is_font_file_name(std::string_view name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size())
        return false;
    const std::string ext = base::to_ascii_lower(name.substr(dot + 1));
    return ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc" || ext == "woff" || ext == "woff2";
}

// Lists by extension only and in no fixed order; the contents are checked on loading. Web fonts
// are left out, as the files stored here have been unpacked. An error, such as a folder that
// doesn't exist, ends the walk with whatever has been found.
std::vector<std::string> font_files_in(const std::string& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0 || !base::utf8::is_valid(name))
            continue;
        const std::string ext = base::to_ascii_lower(std::string_view(name).substr(dot + 1));
        if (ext != "ttf" && ext != "otf" && ext != "ttc" && ext != "otc")
            continue;
        std::error_code status_error;
        if (fs::is_regular_file(it->path(), status_error))
            out.push_back(it->path().string());
    }
    return out;
}

// Names that differ only in letter case count as one, and the spelling met first is kept.
std::vector<std::string> unique_family_names(const UserFontRecord& record)
{
    std::vector<std::string> out;
    // A plain name rather than a structured binding: clang 14 cannot capture a binding in a lambda.
    for (const auto& face : record.faces) {
        const std::string& family = face.first;
        if (std::none_of(out.begin(), out.end(),
                         [&](const std::string& f) { return base::equals_ignore_ascii_case(f, family); }))
            out.push_back(family);
    }
    return out;
}

// The font is usable as soon as add_font_bytes returns; storing it comes second. Failing to store
// isn't an error but a warning in the result, and the record then has no path.
UserFontResult<AddedFont> add_user_font(FontDb& db, std::string_view name, std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> plain = TRY(normalize_font_data(bytes));
    // add_font_bytes takes over the decoded bytes, so a copy is kept to write to disk.
    const std::vector<std::uint8_t> copy = plain;
    UserFontRecord record = TRY(add_font_bytes(db, name, std::move(plain), std::nullopt));
    AddedFont added{record, std::nullopt};
    const auto folder = user_fonts_folder(db);
    if (!folder)
        return added;
    auto stored = store_user_font_file(*folder, record.file, copy);
    if (stored) {
        added.record.file = last_component(*stored);
        added.record.path = *stored;
    } else {
        base::log::warn(kLogTarget, fmt::format("couldn't store the font {} in {}: {}", record.file, *folder, stored.error()));
        added.warning = fmt::format("added for this session only: couldn't store it in {}: {}", *folder, stored.error());
    }
    // Brings the shared record in line with the file on disk, whose name may have gained a number.
    // Removal later relies on this path to delete the file.
    rename_record(db, added.record.ids, added.record.file, added.record.path);
    return added;
}

// Loads each font in the folder by itself: one that fails is logged and listed as skipped, and the
// rest still load.
UserFontReport load_user_fonts(FontDb& db, const std::string& folder)
{
    {
        // Set before anything is read, so fonts added later are stored here even if the folder is
        // empty or doesn't exist yet.
        std::unique_lock lock(db.state().user_fonts_lock);
        db.state().user_folder = folder;
    }
    UserFontReport report;
    std::vector<std::string> paths = font_files_in(folder);
    // The order matters because the first file to bring a family and style keeps it. Sorting makes
    // that the same file on each start.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) { return fs::path(a) < fs::path(b); });
    for (const std::string& path : paths) {
        const std::string name = last_component(path);
        const auto result = [&]() -> UserFontResult<UserFontRecord> {
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0)
                return tl::make_unexpected(error(UserFontError::Kind::Unreadable, std::strerror(errno)));
            // Tells the user the real size of a file that is too large, without reading it. The
            // read below has the same limit, in case the file grows in between.
            if (static_cast<std::uint64_t>(info.st_size) > kMaxUserFontBytes) {
                UserFontError e = error(UserFontError::Kind::TooLarge);
                e.size = static_cast<std::uint64_t>(info.st_size);
                return tl::make_unexpected(e);
            }
            auto bytes = base::read_file_limited(path, kMaxUserFontBytes, "font file");
            if (!bytes)
                return tl::make_unexpected(error(UserFontError::Kind::Unreadable, bytes.error().message()));
            std::vector<std::uint8_t> plain = TRY(normalize_font_data(*bytes));
            return add_font_bytes(db, name, std::move(plain), path);
        }();
        if (result) {
            // add_font_bytes makes up a tidy name for its record, but this file already has one on
            // disk, so that name is put back in the record and in the report.
            rename_record(db, result->ids, name, path);
            UserFontRecord loaded = *result;
            loaded.file = name;
            report.loaded.push_back(std::move(loaded));
        } else {
            base::log::warn(kLogTarget, fmt::format("skipped the user font {}: {}", name, result.error().message()));
            report.skipped.emplace_back(name, result.error().message());
        }
    }
    return report;
}

UserFontResult<std::vector<UserFontRecord>> remove_user_font(FontDb& db, std::string_view family)
{
    FontDb::State& s = db.state();
    std::vector<UserFontRecord> removed;
    {
        // Same lock order as in add_font_bytes; the opposite order could leave two threads waiting
        // for each other.
        std::unique_lock user_lock(s.user_fonts_lock);
        std::set<std::uint32_t> named;
        {
            std::shared_lock faces_lock(s.faces_lock);
            // Records hold only the main family name, so the faces are searched for their second
            // name too, and their ids lead back to the records.
            for (const FaceRef& face : s.faces)
                if (base::equals_ignore_ascii_case(face->family, family) ||
                    base::equals_ignore_ascii_case(face->legacy_family, family))
                    named.insert(face->id);
        }
        std::vector<UserFontRecord> kept;
        // A record goes as a whole. If one file brought the families "A" and "B", removing "A"
        // takes "B" along, because both live in the file that is about to be deleted.
        for (UserFontRecord& record : s.user_records) {
            const bool matches =
                std::any_of(record.faces.begin(), record.faces.end(),
                            [&](const auto& face) { return base::equals_ignore_ascii_case(face.first, family); }) ||
                std::any_of(record.ids.begin(), record.ids.end(), [&](std::uint32_t id) { return named.contains(id); });
            (matches ? removed : kept).push_back(std::move(record));
        }
        s.user_records = std::move(kept);
    }
    // Covers families that exist but weren't added by the user; nothing has been changed at this
    // point.
    if (removed.empty())
        return tl::make_unexpected(error(UserFontError::Kind::NotAdded, std::string(family)));
    std::set<std::uint32_t> gone;
    for (const UserFontRecord& record : removed)
        gone.insert(record.ids.begin(), record.ids.end());
    {
        std::unique_lock faces_lock(s.faces_lock);
        // Goes by id and not by name, so a face of the same family from another source stays.
        std::erase_if(s.faces, [&](const FaceRef& face) { return gone.contains(face->id); });
    }
    for (const UserFontRecord& record : removed) {
        // A font added for the session only has no path and nothing to delete. A file that is
        // already gone is fine, and any other failure is logged while the font still leaves the
        // database.
        if (record.path && ::unlink(record.path->c_str()) != 0 && errno != ENOENT)
            base::log::warn(kLogTarget, fmt::format("couldn't delete the font file {}: {}", *record.path, std::strerror(errno)));
    }
    fonts_changed(db);
    return removed;
}

std::optional<std::string> user_fonts_folder(const FontDb& db)
{
    std::shared_lock lock(db.state().user_fonts_lock);
    return db.state().user_folder;
}

// Returns a copy made under the lock, so the caller can go through it while fonts are added or
// removed.
std::vector<UserFontRecord> user_font_records(const FontDb& db)
{
    std::shared_lock lock(db.state().user_fonts_lock);
    return db.state().user_records;
}

// Joins loaded faces with catalogued ones. The set drops exact repeats and sorts by byte value, so
// upper-case names come before lower-case ones and spellings that differ in case stay separate.
std::vector<std::string> known_families(FontDb& db)
{
    std::set<std::string> families;
    for (const FaceRef& face : all_faces(db))
        families.insert(face->family);
    for (const CatalogEntry& entry : catalog_entries(db))
        families.insert(entry.family);
    return {families.begin(), families.end()};
}

}
