/*
 * Follows a font the user adds from raw bytes to removal: web fonts are unpacked, a stored name is
 * derived from the given name and the data, the file is written to a folder, and its family can
 * then be resolved until it is removed. The fixtures are built in memory by renaming a built-in
 * face and packing it as WOFF or WOFF2. Tests that use a database call load_user_fonts first,
 * because the folder given there is where add_user_font stores its files.
 */
#include "fonts/user_fonts.h"

#include "../support/temp_folder.h"
#include "fixtures.h"
#include "fonts/names.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>
#include <woff2/encode.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

namespace calvera::fonts {
namespace {

using namespace fixtures;

// The new family name matters: adding the built-in bytes unchanged is refused as already
// available.
std::vector<std::uint8_t> font_named(std::string_view family) { return renamed_font(builtin_bytes(0), family); }

std::vector<std::uint8_t> to_woff2(const std::vector<std::uint8_t>& font)
{
    // The buffer starts at the encoder's upper bound. The encoder reads length as the capacity and
    // overwrites it with the real size, so the unused tail is cut off on return.
    std::string out(woff2::MaxWOFF2CompressedSize(font.data(), font.size()), '\0');
    std::size_t length = out.size();
    EXPECT_TRUE(woff2::ConvertTTFToWOFF2(font.data(), font.size(), reinterpret_cast<std::uint8_t*>(out.data()), &length));
    return {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length)};
}

// WOFF 1.0 by hand: every table deflated, behind the web font's own directory.
std::vector<std::uint8_t> to_woff(const std::vector<std::uint8_t>& font)
{
    // The table count is a big-endian 16-bit value at byte 4. WOFF puts a 44-byte header and 20
    // bytes per table before the data, so with 10 tables the first one starts at 244.
    const std::size_t tables = (std::size_t(font[4]) << 8) | font[5];
    std::vector<std::uint8_t> out(44 + 20 * tables, 0);
    out[0] = 'w', out[1] = 'O', out[2] = 'F', out[3] = 'F';
    put32(out, 4, be32(font, 0));
    put16(out, 12, std::uint16_t(tables));
    put32(out, 16, std::uint32_t(font.size()));
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t rec = 12 + 16 * i;
        const std::uint32_t offset = be32(font, rec + 8);
        const std::uint32_t length = be32(font, rec + 12);
        // compress needs room for the worst case, and replaces packed_length with the size it
        // really used.
        uLongf packed_length = compressBound(length);
        std::vector<std::uint8_t> packed(packed_length);
        compress(packed.data(), &packed_length, font.data() + offset, length);
        // A table that doesn't shrink is stored raw. Equal packed and original lengths in its
        // directory entry tell the reader not to inflate it.
        const bool smaller = packed_length < length;
        const std::size_t at = out.size();
        if (smaller)
            out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed_length));
        else
            out.insert(out.end(), font.begin() + offset, font.begin() + offset + length);
        // Tables start on four-byte boundaries. The padding comes after the offset was taken and
        // isn't counted in the recorded lengths.
        while (out.size() % 4)
            out.push_back(0);
        const std::size_t entry = 44 + 20 * i;
        put32(out, entry, be32(font, rec));
        put32(out, entry + 4, std::uint32_t(at));
        put32(out, entry + 8, smaller ? std::uint32_t(packed_length) : length);
        put32(out, entry + 12, length);
        // The checksum is the second field of a plain font's table record but the last one of a
        // WOFF entry.
        put32(out, entry + 16, be32(font, rec + 4));
    }
    // The total length is known only once the last table and its padding are in place.
    put32(out, 8, std::uint32_t(out.size()));
    return out;
}

std::string message_of(const UserFontResult<std::vector<std::uint8_t>>& result)
{
    // Success becomes "ok", so an input that is wrongly accepted shows up as a text mismatch
    // instead of reading an error that isn't there.
    return result ? std::string("ok") : result.error().message();
}

TEST(UserFonts, WhatCanBeAddedAndWhatIsRefused)
{
    const std::vector<std::uint8_t> font = font_named("Fixture Sans");
    for (const auto& web : {to_woff2(font), to_woff(font)}) {
        const auto plain = normalize_font_data(web);
        ASSERT_TRUE(plain) << plain.error().message();
        EXPECT_EQ(sniff_font_kind(*plain), FontKind::TrueType);
        const auto faces = describe_faces(*plain, 0);
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0].family, "Fixture Sans");
        EXPECT_TRUE(face_from(*plain)) << "the unpacked font opens";
    }

    // Half the file is gone while the header still declares the full length.
    std::vector<std::uint8_t> damaged = to_woff(font);
    damaged.resize(damaged.size() / 2);
    // One byte over the limit, with a real font signature in front, so that size alone is the
    // reason for refusal. The message rounds up, hence 51 MB.
    std::vector<std::uint8_t> too_big(kMaxUserFontBytes + 1, 0);
    std::copy_n(font.begin(), 4, too_big.begin());
    // The outer flavour is copied from the inner file and so reads wOFF. If the inner flavour is
    // 0x00010000, its bytes 4 and 5 give a table count of 1, and that table's offset and length
    // come from zeroed header fields, which leaves one empty table.
    std::vector<std::uint8_t> woff_of_woff = to_woff(to_woff(font));
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {{}, "the font file is empty"},
        {{'O', 'T', 'T'}, "not a font file (TrueType, OpenType, TTC, WOFF or WOFF2)"},
        {too_big, "the font file is too large (51 MB; at most 50 MB)"},
        {damaged, "the web font couldn't be read: damaged file"},
        {woff_of_woff, "the web font couldn't be read: it doesn't hold a TrueType or OpenType font"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(message_of(normalize_font_data(bytes)), expected);
}

TEST(UserFonts, StoredFileNames)
{
    const std::vector<std::uint8_t> truetype = builtin_bytes(0);
    // Four signature bytes are enough here, since the extension is chosen from the start of the
    // data.
    const std::vector<std::uint8_t> cff = {'O', 'T', 'T', 'O'};
    const std::vector<std::uint8_t> collection = {'t', 't', 'c', 'f'};
    EXPECT_EQ(user_font_file_name("C:\\Fonts\\My Font!.TTF", truetype), "My Font_.ttf");
    EXPECT_EQ(user_font_file_name("../../x.otf", cff), "x.otf");
    // Nothing is left before the dot, so the stem falls back to "font"; a leading dash, as in the
    // next case, gets "font" put in front of it.
    EXPECT_EQ(user_font_file_name(".hidden", truetype), "font.ttf");
    EXPECT_EQ(user_font_file_name("-bold.ttf", collection), "font-bold.ttc");
    EXPECT_EQ(user_font_file_name("  spaced  .ttf", truetype), "spaced.ttf");
    // The limit of 64 applies to the stem; the extension is added afterwards.
    EXPECT_EQ(user_font_file_name(std::string(100, 'a') + ".ttf", truetype), std::string(64, 'a') + ".ttf");
    EXPECT_EQ(user_font_file_name("Title.woff2", cff), "Title.otf") << "the extension follows the data";
    EXPECT_TRUE(is_font_file_name("x.WOFF2"));
    EXPECT_TRUE(is_font_file_name(".ttf"));
    for (std::string_view name : {"ttf", "x.", "x.woff2.bak"})
        EXPECT_FALSE(is_font_file_name(name)) << name;
}

TEST(UserFonts, AddedFontsServeAtOnceAndGoAgain)
{
    testing_support::TempFolder folder;
    auto db = open_font_db({});
    // The test doesn't create this subfolder. Loading it reports no fonts, yet it becomes the
    // place where the added file lands.
    EXPECT_TRUE(load_user_fonts(*db, folder / "fonts").loaded.empty());
    EXPECT_FALSE(family_installed(*db, "Fixture Sans"));

    auto added = add_user_font(*db, "My Font!.woff2", to_woff2(font_named("Fixture Sans")));
    ASSERT_TRUE(added) << added.error().message();
    EXPECT_EQ(added->record.file, "My Font_.ttf");
    EXPECT_EQ(added->record.path, folder / "fonts/My Font_.ttf");
    EXPECT_TRUE(std::filesystem::exists(folder / "fonts/My Font_.ttf"));
    EXPECT_EQ(unique_family_names(added->record), std::vector<std::string>{"Fixture Sans"});
    EXPECT_TRUE(family_installed(*db, "Fixture Sans"));
    EXPECT_EQ(resolve_family(*db, "Fixture Sans", false, false).face->family, "Fixture Sans");

    // Duplicates are recognised by family, not by file name, and built-in families count too.
    auto again = add_user_font(*db, "copy.ttf", font_named("Fixture Sans"));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "already available: Fixture Sans");
    auto builtin = add_user_font(*db, "builtin.ttf", builtin_bytes(0));
    ASSERT_FALSE(builtin);
    EXPECT_EQ(builtin.error().message(), "already available: Source Sans 3");

    // The family is matched without regard to case, and the stored file goes together with the
    // record.
    auto removed = remove_user_font(*db, "fixture sans");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder / "fonts/My Font_.ttf"));
    EXPECT_FALSE(family_installed(*db, "Fixture Sans"));
    EXPECT_EQ(remove_user_font(*db, "Fixture Sans").error().message(), "Fixture Sans isn't a font you added");
    EXPECT_EQ(remove_user_font(*db, "Source Sans 3").error().message(), "Source Sans 3 isn't a font you added");
}

TEST(UserFonts, TheFolderIsLoadedAtStartAndBadFilesSkipped)
{
    testing_support::TempFolder folder;
    const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the folder is loaded.
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("b-good.ttf", font_named("Folder Serif"));
    // The signature is valid but the table count is zero, so the file gets as far as being parsed
    // and is then reported as skipped.
    write("a-bad.otf", {'O', 'T', 'T', 'O', 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3});
    // A valid web font, yet it appears neither as loaded nor as skipped: packed files in the
    // folder are passed over silently.
    write("ignored.woff", to_woff(font_named("Never Loaded")));
    write("notes.txt", {'x'});
    auto db = open_font_db({});
    const UserFontReport report = load_user_fonts(*db, folder.path());
    ASSERT_EQ(report.loaded.size(), 1u);
    EXPECT_EQ(report.loaded[0].file, "b-good.ttf");
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].first, "a-bad.otf");
    EXPECT_TRUE(report.skipped[0].second.starts_with("the font couldn't be read: ")) << report.skipped[0].second;
    EXPECT_TRUE(family_installed(*db, "Folder Serif"));
    EXPECT_FALSE(family_installed(*db, "Never Loaded"));
    EXPECT_EQ(user_font_records(*db).size(), 1u);
    EXPECT_EQ(user_fonts_folder(*db), folder.path());
}

TEST(UserFonts, StoringNeverReplacesAFileOfTheSameName)
{
    testing_support::TempFolder folder;
    // Storing doesn't look at the content, so three arbitrary bytes will do.
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    EXPECT_EQ(*store_user_font_file(folder.path(), "A.ttf", bytes), folder / "A.ttf");
    EXPECT_EQ(*store_user_font_file(folder.path(), "A.ttf", bytes), folder / "A-2.ttf");
    EXPECT_EQ(*store_user_font_file(folder.path(), "A.ttf", bytes), folder / "A-3.ttf");
    // A-2.ttf comes first because '-' sorts before '.'.
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"A-2.ttf", "A-3.ttf", "A.ttf"}));
}

}
}
