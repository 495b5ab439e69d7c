/*
 * Builds picture headers, drawing records and BLIPs byte by byte and checks what the picture code
 * turns them into: a media name, a size in points, bytes and a charge against the budget. The
 * helpers nest, with record() framing what blip(), metafile() and fbse_with() produce, and picf()
 * putting a header before a body for the data stream. A MediaState carries the media list, the
 * amount used and the budget from one call to the next, so the order of calls decides the image
 * numbers and which picture no longer fits. The last two tests also switch the picture-bytes mode
 * through a scope object and compare names and charges under each mode.
 */
#include "doc_builder.h"

#include "docbin/media.h"
#include "docbin/read_doc.h"
#include "doc/block.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace calvera::docbin {
namespace {

using test::ByteVec;
using test::put16;
using test::put32;
using test::set16;
using test::set32;

// The PNG and JPEG samples are a signature with a few filler bytes, not images that could be
// decoded. Tests that accept them show that the kind is told from the leading bytes and that the
// rest is passed through.
const ByteVec kPng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4};
const ByteVec kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 9, 9, 9};

// A picture header of 68 bytes with the goal size in twips and the scale in thousandths, then the body.
ByteVec picf(std::uint16_t mm, std::int16_t dxa, std::int16_t dya, std::uint16_t mx, std::uint16_t my,
             const ByteVec& body, std::uint16_t header = 68)
{
    // The body starts at byte 68 whatever `header` says, so a test can declare a wrong header size
    // without moving the picture.
    ByteVec out(68, 0);
    // The first field counts header and body together: 80 for the 12-byte PNG sample.
    set32(out, 0, static_cast<std::uint32_t>(68 + body.size()));
    set16(out, 4, header);
    set16(out, 6, mm);
    set16(out, 28, static_cast<std::uint16_t>(dxa));
    set16(out, 30, static_cast<std::uint16_t>(dya));
    set16(out, 32, mx);
    set16(out, 34, my);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// An 8-byte record header (version and instance, type, length) and the content. The length leaves
// out the header itself, so nested records add up without correction.
ByteVec record(std::uint16_t ver_inst, std::uint16_t type, const ByteVec& content)
{
    ByteVec out;
    put16(out, ver_inst);
    put16(out, type);
    put32(out, static_cast<std::uint32_t>(content.size()));
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// A 2 x 1 pixel 24-bit DIB.
ByteVec dib()
{
    ByteVec d(40, 0);
    set32(d, 0, 40);
    set32(d, 4, 2);
    set32(d, 8, 1);
    set16(d, 12, 1);
    set16(d, 14, 24);
    // Pixels are stored blue, green, red: one red and one green. The two pixels take 6 bytes, and
    // two zeros pad the row to the multiple of 4 that a DIB needs.
    const ByteVec pixels = {0, 0, 255, 0, 255, 0, 0, 0};
    d.insert(d.end(), pixels.begin(), pixels.end());
    return d;
}

// A raster BLIP: 16 identifier bytes and one tag byte come before the picture, so its signature is
// 17 bytes into the content.
ByteVec blip(std::uint16_t type, const ByteVec& picture)
{
    ByteVec content(16, 0x11);
    content.push_back(0xFF);
    content.insert(content.end(), picture.begin(), picture.end());
    return record(0, type, content);
}

// A store entry with its own record header: 36 fixed bytes, left at zero, then the embedded BLIP.
// The later tests need the same content without the record header and build it themselves.
ByteVec fbse_with(const ByteVec& embedded)
{
    ByteVec content(36, 0);
    content.insert(content.end(), embedded.begin(), embedded.end());
    return record(2, 0xF007, content);
}

// A metafile BLIP record of `type`, deflated or stored, with its declared inflated size.
ByteVec metafile(std::uint16_t type, bool deflate, std::uint32_t declared,
                 const std::string& text = "metafile payload metafile payload")
{
    ByteVec payload(text.begin(), text.end());
    ByteVec stored = payload;
    if (deflate) {
        // compress() needs room for its worst case, and `len` goes in as the capacity and comes
        // out as the length written. The resize drops the unused tail, which would otherwise be
        // counted in the stored size.
        stored.assign(compressBound(static_cast<uLong>(payload.size())), 0);
        uLongf len = static_cast<uLongf>(stored.size());
        compress(stored.data(), &len, payload.data(), static_cast<uLong>(payload.size()));
        stored.resize(len);
    }
    ByteVec content(16, 0);
    ByteVec header(34, 0);
    set32(header, 0, declared);
    // The stored size is that of the bytes that follow, deflated or not, while `declared` is
    // whatever the caller wants to claim, 0 included.
    set32(header, 28, static_cast<std::uint32_t>(stored.size()));
    header[32] = deflate ? 0 : 0xFE;
    content.insert(content.end(), header.begin(), header.end());
    content.insert(content.end(), stored.begin(), stored.end());
    return record(0, type, content);
}

TEST(Pictures, DataStreamPictures)
{
    struct Case {
        std::string name;
        ByteVec data;
        std::optional<std::string> ext;
        float w;
        float h;
    };
    // Twelve filler bytes put the JPEG signature away from the start of the body, so the reader
    // has to look further in to find it.
    const ByteVec twelve_then_jpeg = [] {
        ByteVec v(12, 0x55);
        v.insert(v.end(), kJpeg.begin(), kJpeg.end());
        return v;
    }();
    // Sizes come from twips at 20 to the point, times the scale over 1000: 2880 twips at 500 is
    // 144 * 0.5 = 72. A scale of 0 counts as unscaled, so 1440 twips stay 72. In the scaled case
    // 20 twips are 1 point: 60000 gives 60, and 5 would give 0.005, which is raised to 1.
    const Case cases[] = {
        {"png after the header", picf(8, 1440, 720, 0, 0, kPng), "png", 72, 36},
        {"jpeg twelve bytes in", picf(8, 1440, 720, 0, 0, twelve_then_jpeg), "jpeg", 72, 36},
        {"no raster signature", picf(8, 1440, 720, 0, 0, ByteVec(40, 0x01)), std::nullopt, 0, 0},
        {"scaled up, and down to the lower limit", picf(8, 20, 20, 60000, 5, kPng), "png", 60, 1},
        {"header size out of range", picf(8, 400, 400, 1000, 1000, kPng, 300), "png", 20, 20},
        {"officeart dib", picf(100, 2880, 1440, 500, 0,
                               [] {
                                   // The shape's property 0x0104 holds 1, the one-based number of
                                   // the BLIP it shows, and the store entry after the shape
                                   // supplies that BLIP. Its DIB is expected to come out as a PNG.
                                   ByteVec art = record(0x0F, 0xF004, record(0x13, 0xF00B, [] {
                                                            ByteVec fopt;
                                                            put16(fopt, 0x0104);
                                                            put32(fopt, 1);
                                                            return fopt;
                                                        }()));
                                   ByteVec store = fbse_with(blip(0xF01F, dib()));
                                   art.insert(art.end(), store.begin(), store.end());
                                   return art;
                               }()),
         "png", 72, 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case, so numbering restarts and an accepted picture is image1.
        MediaState state;
        auto picture = read_data_picture(state, c.data, 0);
        if (!c.ext) {
            EXPECT_FALSE(picture.has_value());
            continue;
        }
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->media, "image1." + *c.ext);
        EXPECT_FLOAT_EQ(picture->w, c.w);
        EXPECT_FLOAT_EQ(picture->h, c.h);
        ASSERT_EQ(state.media.size(), 1u);
        // Four signature bytes are compared and no more, because the PNG made from the DIB shares
        // just its signature with the sample.
        if (*c.ext == "png") {
            const auto& bytes = *state.media[0].second;
            EXPECT_TRUE(std::equal(kPng.begin(), kPng.begin() + 4, bytes.begin()));
        }
        // The same position again gives the same picture without a second media item.
        auto again = read_data_picture(state, c.data, 0);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->media, picture->media);
        EXPECT_EQ(state.media.size(), 1u);
    }
}

TEST(Pictures, BlipKinds)
{
    struct Case {
        std::string name;
        ByteVec record;
        std::optional<std::string> ext;
        bool cant_draw;
    };
    ByteVec bad_dib = dib();
    // A header size of 130 is more than the 48 bytes the whole DIB has, so it must be refused.
    set32(bad_dib, 0, 130);
    // Both metafiles that declare a size of 0 must still decode. The PICT declares 33, the true
    // length of the default text, and is the one kind here marked as impossible to draw.
    const Case cases[] = {
        {"png", blip(0xF01E, kPng), "png", false},
        {"jpeg", blip(0xF01D, kJpeg), "jpeg", false},
        {"dib", blip(0xF01F, dib()), "png", false},
        {"dib with a bad header", blip(0xF01F, bad_dib), std::nullopt, false},
        {"deflated emf without size", metafile(0xF01A, true, 0), "emf", false},
        {"stored wmf", metafile(0xF01B, false, 0), "wmf", false},
        {"pict", metafile(0xF01C, true, 33), "pict", true},
        {"unknown", record(0, 0xF0FF, ByteVec(40, 0)), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = art_records(c.record, 1);
        ASSERT_EQ(records.size(), 1u);
        auto decoded = decode_blip(records[0], kMediaBudget);
        if (!c.ext) {
            EXPECT_FALSE(decoded.has_value());
            continue;
        }
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->ext, *c.ext);
        EXPECT_EQ(decoded->cant_draw, c.cant_draw);
        EXPECT_FALSE(decoded->bytes.empty());
    }
}

TEST(Pictures, BudgetStopsLaterPictures)
{
    MediaState state;
    // The first 15 bytes leave 5, so the second picture is refused. Its bytes equal the first
    // one's, yet it is not taken as a repeat.
    state.budget = 20;
    EXPECT_TRUE(add_media(state, ByteVec(15, 1), "png", false).has_value());
    EXPECT_FALSE(add_media(state, ByteVec(15, 1), "png", false).has_value());
    EXPECT_EQ(state.media.size(), 1u);
}

TEST(Pictures, PictureCharacterBecomesAnImage)
{
    test::DocBuilder b;
    b.text = u"a\x01z\r";
    b.ccp_text = 4;
    // Sixteen bytes of padding put the picture at a position other than 0, so the test fails if
    // the location in the run's property is ignored.
    b.data_stream = ByteVec(16, 0);
    const ByteVec picture = picf(8, 1440, 1440, 0, 0, kPng);
    b.data_stream.insert(b.data_stream.end(), picture.begin(), picture.end());
    ByteVec location;
    put32(location, 16);
    // The run covers character 1 alone, the 0x01 between the letters. Its property gives the
    // picture's position in the data stream, and the character is read back as U+FFFC with an
    // image object.
    b.char_runs = {{1, 2, test::sprm(0x6A03, location)}};
    auto read = read_doc(b.build(), std::nullopt);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    const doc::Paragraph& p = *read->body[0]->paragraph();
    EXPECT_EQ(p.text(), "a\uFFFCz");
    ASSERT_EQ(p.objects().size(), 1u);
    const auto& image = std::get<doc::InlineObject::Image>(p.objects()[0].value);
    EXPECT_EQ(image.media, "image1.png");
    EXPECT_EQ(image.w, 72.0f);
    EXPECT_TRUE(read->media->contains("image1.png"));
}

// Left out, the pictures are the same ones under the same names, and the budget runs out at the
// same picture: only their bytes are not held.
TEST(Pictures, LeftOutBytesKeepNamesAndBudget)
{
    ByteVec broken = metafile(0xF01A, true, 0, std::string(3000, 'x'));
    // The record length and the stored size still count the four bytes cut off. They are the
    // checksum that ends a zlib stream, so inflating cannot finish properly.
    broken.resize(broken.size() - 4);  // the deflate stream loses its end
    // The store's entries as the drawing group gives them: each FBSE's content, its BLIP embedded.
    const auto entry = [](const ByteVec& embedded) {
        ByteVec content(36, 0);
        content.insert(content.end(), embedded.begin(), embedded.end());
        return content;
    };
    const std::vector<ByteVec> store = {
        entry(blip(0xF01E, kPng)),
        entry(metafile(0xF01A, true, 0, std::string(5000, 'e'))),
        entry(broken),
        entry(metafile(0xF01B, false, 0)),
        entry(blip(0xF01F, dib())),
        entry(metafile(0xF01B, false, 0, std::string(6000, 'f'))),  // more than the budget left
        entry(metafile(0xF01A, true, 0, std::string(6000, 'g'))),   // inflated up to the budget left
        entry(blip(0xF01D, kJpeg)),                                  // nothing left for it
    };
    std::vector<ByteSpan> spans(store.begin(), store.end());
    const ByteVec data = picf(8, 1440, 720, 0, 0, kPng);

    struct Outcome {
        std::vector<std::optional<std::string>> names;
        std::vector<std::uint64_t> sizes;
        std::uint64_t used = 0;
    };
    const auto read_all = [&](PictureBytes bytes) {
        // The mode holds until the lambda returns. The check after both calls confirms that it has
        // gone back to Kept.
        PictureBytesScope scope(bytes);
        EXPECT_EQ(current_picture_bytes(), bytes);
        MediaState state;
        state.budget = 9000;
        Outcome out;
        // BLIP numbers are one-based, so the loop runs from 1 up to and including the count.
        for (std::uint32_t i = 1; i <= spans.size(); ++i)
            out.names.push_back(media_for_blip(state, i, spans, {}));
        // The data stream picture comes last, when the store has used up the budget, so it gets no
        // name either.
        auto picture = read_data_picture(state, data, 0);
        out.names.push_back(picture ? std::optional(picture->media) : std::nullopt);
        for (const auto& [name, held] : state.media) {
            EXPECT_TRUE(held) << name;  // a picture that is there is never a missing one
            out.sizes.push_back(held ? held->size() : 0);
        }
        out.used = state.used;
        return out;
    };
    const Outcome kept = read_all(PictureBytes::Kept);
    const Outcome left_out = read_all(PictureBytes::LeftOut);
    EXPECT_EQ(current_picture_bytes(), PictureBytes::Kept);

    // Eight store entries and then the data picture. A refused picture takes no number: the third
    // entry fails, so the fourth is image3. The charges run 12, 5012, 5045, then the converted
    // PNG; 6000 stored bytes no longer fit, and the deflated 6000 is cut at 9000.
    const std::vector<std::optional<std::string>> names = {"image1.png", "image2.emf",  std::nullopt,
                                                           "image3.wmf", "image4.png",  std::nullopt,
                                                           "image5.emf", std::nullopt, std::nullopt};
    EXPECT_EQ(kept.names, names);
    EXPECT_EQ(left_out.names, names);
    EXPECT_EQ(kept.used, 9000u);
    EXPECT_EQ(left_out.used, kept.used);
    ASSERT_EQ(kept.sizes.size(), 5u);
    EXPECT_EQ(kept.sizes[1], 5000u);
    // The sizes are 0 although the pointers are set and 9000 was charged: the budget follows the
    // picture's size, not the bytes held.
    EXPECT_EQ(left_out.sizes, std::vector<std::uint64_t>(5, 0));
}

// Unread, a picture is what the file declares: a compressed one is not inflated, so its declared
// size counts against the budget and a stream damaged after its header still names a picture; a
// stream that does not even start as one is dropped, as it is when read.
TEST(Pictures, UnreadPicturesTakeTheirDeclaredSizes)
{
    const auto entry = [](const ByteVec& embedded) {
        ByteVec content(36, 0);
        content.insert(content.end(), embedded.begin(), embedded.end());
        return content;
    };
    // The stream starts after the record header (8), the BLIP's identifier (16) and its header (34).
    constexpr std::size_t kStreamAt = 8 + 16 + 34;
    ByteVec broken = metafile(0xF01A, true, 3000, std::string(3000, 'x'));
    // The same cut as in the test above, where the picture is dropped. Here it keeps its name and
    // is charged the declared 3000, because the stream is not inflated.
    broken.resize(broken.size() - 4);
    ByteVec not_deflate = metafile(0xF01A, true, 100, std::string(100, 'n'));
    // A zlib stream opens with two bytes that, read as one big-endian number, divide by 31. 0x7878
    // leaves 26, so this is refused from its start alone.
    not_deflate[kStreamAt] = 'x';
    not_deflate[kStreamAt + 1] = 'x';
    const ByteVec undeclared = metafile(0xF01A, true, 0, std::string(400, 'u'));
    // With no declared size to go by, the length of the deflated stream is what gets charged.
    const std::uint64_t undeclared_stored = undeclared.size() - kStreamAt;

    struct Case {
        ByteVec blip;
        std::optional<std::string> name;
        std::uint64_t size;  // what it takes of the budget
    };
    // Before the sixth emf the charges are 12 + 5000 + 3000 + 62 = 8062 plus the small undeclared
    // stream, where 62 is the DIB's 48 bytes and 14 more. Under 1000 remain, so the declared 6000
    // takes all of it and the JPEG finds nothing.
    const std::vector<Case> cases = {
        {blip(0xF01E, kPng), "image1.png", kPng.size()},
        {metafile(0xF01A, true, 5000, std::string(5000, 'e')), "image2.emf", 5000},
        {broken, "image3.emf", 3000},
        {not_deflate, std::nullopt, 0},
        {blip(0xF01F, dib()), "image4.png", dib().size() + 14},  // the bitmap's size stands in for its PNG's
        {undeclared, "image5.emf", undeclared_stored},
        {metafile(0xF01A, true, 6000, std::string(6000, 'g')), "image6.emf", 0},  // up to the budget left
        {blip(0xF01D, kJpeg), std::nullopt, 0},                                  // nothing left for it
    };
    std::vector<ByteVec> store;
    for (const Case& c : cases)
        store.push_back(entry(c.blip));
    const std::vector<ByteSpan> spans(store.begin(), store.end());

    PictureBytesScope scope(PictureBytes::Unread);
    MediaState state;
    state.budget = 9000;
    for (std::uint32_t i = 1; i <= cases.size(); ++i) {
        const Case& c = cases[i - 1];
        SCOPED_TRACE(i);
        const std::uint64_t before = state.used;
        EXPECT_EQ(media_for_blip(state, i, spans, {}), c.name);
        // What this picture takes depends on how well zlib packed the undeclared stream, so the
        // total is checked and the 0 in its case is not used.
        if (c.name == "image6.emf")
            EXPECT_EQ(state.used, state.budget);
        else
            EXPECT_EQ(state.used - before, c.size);
    }
    ASSERT_EQ(state.media.size(), 6u);
    // The pointer must be set even with no bytes behind it, which tells an unread picture from a
    // missing one.
    for (const auto& [name, held] : state.media) {
        ASSERT_TRUE(held) << name;
        EXPECT_TRUE(held->empty()) << name;
    }
}

}
}
