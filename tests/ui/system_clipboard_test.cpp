// The clipboard's rules apart from the window system: reading rich text, picking types, file
// lists, and what a paste takes from the clipboard and a copy leaves there (with stand-in readers).

#include "doc/construct.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "render/picture.h"
#include "support/temp_folder.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/system/clipboard.h"
#include "ui/system/clipboard_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::ui {
namespace {

// Checks the clipboard code without a window system. The first tests call the helpers for RTF,
// type choice, file lists and error texts directly; the later ones run paste and copy through an
// AppState whose clipboard hooks read from and write to the global g_clip. stand_in_state()
// empties g_clip and installs the hooks, so a test calls it first and fills in the clipboard's
// contents afterwards. The hooks look at g_clip when they are called, so a test can change the
// contents between two commands.
TEST(ClipboardRtf, KeepsOnlyRtfAndDropsTrailingNuls)
{
    struct Case {
        std::string_view bytes;
        // No value means that the bytes are refused as RTF.
        std::optional<std::string_view> text;
    };
    using namespace std::string_view_literals;
    // The sv suffix on the first case is needed: built from a plain character pointer, the view
    // would end at the first NUL and the trailing ones would never be tested.
    const Case cases[] = {
        {"{\\rtf1 a}\0\0"sv, "{\\rtf1 a}"},
        {"  \n{\\rtf1 b}", "  \n{\\rtf1 b}"},  // the leading white space stays
        {"\xC2\xA0{\\rtf1 c}", "\xC2\xA0{\\rtf1 c}"},
        {"{\\rtf1 \xFF}", "{\\rtf1 \xEF\xBF\xBD}"},  // invalid bytes become U+FFFD
        {"x{\\rtf1}", std::nullopt},
        {"{\\rt", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto got = rtf_from_bytes(c.bytes);
        // Asserted before the texts are compared, so that c.text is dereferenced only when it
        // holds a value.
        ASSERT_EQ(got.has_value(), c.text.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.text);
        }
    }
}

TEST(ClipboardTypes, PreferenceWinsOverTheOrderOfTheOffer)
{
    const std::vector<std::string> offered = {"TARGETS", "image/bmp", "text/plain", "image/png"};
    // image/bmp comes first in the offer, yet image/png is chosen, because the order of
    // kPictureTypes decides.
    EXPECT_EQ(preferred_type(kPictureTypes, offered), "image/png");
    const std::vector<std::string> rich = {"text/richtext"};
    EXPECT_EQ(preferred_type(kRichTextTypes, rich), "text/richtext");
    // The offer has text/plain but no rich type, and plain text doesn't stand in for one.
    EXPECT_EQ(preferred_type(kRichTextTypes, offered), std::nullopt);
}

TEST(ClipboardTypes, FileListsGiveLocalPaths)
{
    // Eight lines, ended by CRLF or LF, of which two survive. Dropped are the comment, the foreign
    // host, the https address, the broken escape %zz, the escaped NUL and the bare path without a
    // scheme.
    const std::string list = "# copied\r\nfile:///home/u/My%20Pictures/a.png\r\nfile://localhost/srv/pictures/b.jpg\n"
                             "file://other-host/c.png\nhttps://example.com/d.png\nfile:///bad%zzname\n"
                             "file:///nul%00.png\n/plain/path.png\n";
    // The escape %20 is decoded to a space, the host localhost counts as this machine, and the
    // order of the list is kept.
    EXPECT_EQ(uri_list_paths(list), (std::vector<std::string>{"/home/u/My Pictures/a.png", "/srv/pictures/b.jpg"}));
}

TEST(ClipboardFormats, DescribeWhatCannotBePasted)
{
    struct Case {
        std::vector<std::string> offered;
        std::string text;
    };
    // Names such as TARGETS, TIMESTAMP and those starting with chromium/ are left out, so an offer
    // of nothing else reads as empty. "image/tiff " is trimmed and then dropped as a duplicate.
    // Six names at most are written out: nine give six "and 3 more". A name of 70 characters is
    // cut to 60.
    const Case cases[] = {
        {{}, "the clipboard is empty"},
        {{"TARGETS", "TIMESTAMP", "chromium/x-source-url", " ", "SAVE_TARGETS"}, "the clipboard is empty"},
        {{"application/x-qt-image", "image/tiff", "image/tiff ", "chromium/"},
         "nothing on the clipboard can be pasted here (it holds image/tiff)"},
        {{"a", "b", "c", "d", "e", "f", "g", "h", "i"},
         "nothing on the clipboard can be pasted here (it holds a, b, c, d, e, f and 3 more)"},
        {{std::string(70, 'x')}, "nothing on the clipboard can be pasted here (it holds " + std::string(60, 'x') + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe_clipboard_formats(c.offered), c.text);
    }
}

TEST(ClipboardPictures, PictureFilesAndPastedFileLists)
{
    // The extension is compared without regard to case, and a bare file name will do as well as a
    // full path.
    for (std::string_view path : {"/a/b.PNG", "c.jpeg", "/x/y.emf", "/p/q.WebP"})
        EXPECT_TRUE(is_picture_file(path)) << path;
    // "/a/.png" is refused because nothing stands before the dot, and "/a/png" because it has no
    // dot at all.
    for (std::string_view path : {"/a/.png", "/a/b.pdf", "/a/b", "/a/..", "/a/png"})
        EXPECT_FALSE(is_picture_file(path)) << path;

    // File addresses and absolute paths may be mixed, unlike in uri_list_paths, which drops bare
    // paths. Comments and blank lines don't count against the list.
    EXPECT_TRUE(paste_picture_wanted("file:///srv/pictures/A.PNG\n# comment\n\n/srv/pictures/b.jpg\n"));
    EXPECT_FALSE(paste_picture_wanted("tmp/a.png"));  // relative
    // One entry that is no picture spoils the whole list; a list without entries, as below, isn't
    // wanted either.
    EXPECT_FALSE(paste_picture_wanted("/srv/pictures/a.png\n/srv/pictures/b.pdf"));
    EXPECT_FALSE(paste_picture_wanted("# only a comment\n"));
    std::string twenty, twenty_one;
    // The first twenty lines go to one string and the line for i = 20 to the other. Joined
    // afterwards they make 21 entries, one more than is accepted.
    for (int i = 0; i < 21; ++i)
        (i < 20 ? twenty : twenty_one) += "/p/" + std::to_string(i) + ".png\n";
    twenty_one = twenty + twenty_one;
    EXPECT_TRUE(paste_picture_wanted(twenty));
    EXPECT_FALSE(paste_picture_wanted(twenty_one));
    // The padding alone is as long as the limit, so the nine characters of the first line push the
    // text over it.
    EXPECT_FALSE(paste_picture_wanted("/p/a.png\n" + std::string(kPictureListTextLimit, ' ')));
}

// The stand-in clipboard: what its readers give, and what the writer was handed.
struct StandIn {
    // A field without a value stands for a format that the clipboard doesn't have.
    std::optional<std::string> text, html, rtf, model;
    ClipboardPicture picture = ClipboardNothing{};
    std::vector<std::string> formats;
    // Grows by one for each write, so its size tells how many copies reached the clipboard.
    std::vector<ClipboardContent> put;
};
// Global because the hooks are lambdas without captures. There is one for all states: making a
// second state also empties what the first one was reading.
StandIn g_clip;

// Builds a state with a new document and the full command table, and points its clipboard at an
// emptied g_clip.
AppState stand_in_state()
{
    g_clip = StandIn{};
    AppState state{engine::session_with_commands(
        doc::new_document(), std::make_shared<const engine::CommandTable>(engine::command_table_new()))};
    ClipboardHooks& h = state.canvas->clipboard;
    // Drops whatever hooks the canvas came with, so that only the ones set below are in use.
    h = ClipboardHooks{};
    h.available = [] { return true; };
    h.text = [] { return g_clip.text; };
    h.html = [] { return g_clip.html; };
    h.rtf = [] { return g_clip.rtf; };
    h.model = [] { return g_clip.model; };
    h.picture = [] { return g_clip.picture; };
    h.formats = [] { return g_clip.formats; };
    // Keeps a copy of what was written and reports success.
    h.put_content = [](const ClipboardContent& c) {
        g_clip.put.push_back(c);
        return true;
    };
    return state;
}

// Each step hands over a set of parameters and compares what fill_paste_arguments made of them.
// The whole JSON text is compared where possible, so a format taken by mistake fails the test just
// as a missing one does.
TEST(ClipboardCommands, PastesTakeTheClipboardsFormatsTheyLack)
{
    AppState state = stand_in_state();
    g_clip.text = "plain";
    g_clip.html = "<p>rich</p>";
    g_clip.rtf = "{\\rtf1 r}";
    g_clip.model = "{}";
    g_clip.picture = ClipboardEncoded{"image/png", "PNG"};

    json::Value params = json::Value::object();
    EXPECT_FALSE(fill_paste_arguments(state, "edit.paste", params));
    // The picture is left out here although the clipboard has one, since text and rich forms are
    // there to paste.
    EXPECT_EQ(params.to_compact(), R"({"html":"<p>rich</p>","model":"{}","rtf":"{\\rtf1 r}","text":"plain"})");

    params = json::Value::object();
    EXPECT_FALSE(fill_paste_arguments(state, "edit.pasteText", params));
    EXPECT_EQ(params.to_compact(), R"({"text":"plain"})");

    // Special takes no model (its "formatted" is this program's own copy) but the picture.
    params = json::Value::object();
    EXPECT_FALSE(fill_paste_arguments(state, "edit.pasteSpecial", params));
    // The picture travels inside JSON, so its bytes are Base64: the three bytes "PNG" become
    // "UE5H".
    EXPECT_EQ(params.to_compact(), R"({"html":"<p>rich</p>","picture":"UE5H","rtf":"{\\rtf1 r}","text":"plain"})");

    // Given HTML: no RTF or model from the clipboard, but still its text.
    params = json::Value::object({{"html", "<p>given</p>"}});
    EXPECT_FALSE(fill_paste_arguments(state, "edit.pasteMerge", params));
    EXPECT_EQ(params.to_compact(), R"({"html":"<p>given</p>","text":"plain"})");

    // Blank HTML is not taken; other commands are left alone.
    g_clip.html = " \n";
    params = json::Value::object({{"text", "t"}});
    EXPECT_FALSE(fill_paste_arguments(state, "edit.paste", params));
    // The key must be absent altogether, not present with an empty value.
    EXPECT_EQ(params.get("html"), nullptr);
    params = json::Value::object();
    EXPECT_FALSE(fill_paste_arguments(state, "edit.copy", params));
    EXPECT_EQ(params.to_compact(), "{}");
}

TEST(ClipboardCommands, APictureAloneOnTheClipboardIsInserted)
{
    AppState state = stand_in_state();
    const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                                 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
                                 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // Built with an explicit length, because the picture holds zero bytes that would otherwise end
    // the string.
    g_clip.picture = ClipboardEncoded{"image/png", std::string(reinterpret_cast<const char*>(png), sizeof png)};
    // The clipboard has no text, HTML, RTF or model here, so the paste falls to the picture.
    const TabResult pasted = dispatch_command(state, "edit.paste", json::Value::object());
    ASSERT_TRUE(pasted) << pasted.error();
    EXPECT_TRUE(pasted->get("media")) << pasted->to_compact();
    EXPECT_EQ(state.session.document.media->size(), 1U);

    // A file list with no picture in it is not a picture paste: the paste goes on and finds nothing.
    g_clip.picture = ClipboardFiles{{"/srv/pictures/a.pdf"}};
    // Needed for the error text only: the message names these types, without TARGETS.
    g_clip.formats = {"TARGETS", "text/uri-list"};
    const TabResult nothing = dispatch_command(state, "edit.paste", json::Value::object());
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error(), "nothing on the clipboard can be pasted here (it holds text/uri-list)");

    // A reader's failure is reported with its own reason after a fixed beginning, rather than as a
    // clipboard with nothing to paste.
    g_clip.picture = ClipboardFailed{"no answer"};
    const TabResult failed = dispatch_command(state, "edit.paste", json::Value::object());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "the picture on the clipboard couldn't be read: no answer");
}

TEST(ClipboardCommands, ACopyLeavesEveryFormatOnTheClipboard)
{
    AppState state = stand_in_state();
    // Text and selection are set up by running the engine directly on the session. The copy goes
    // through dispatch_command, the path on which the clipboard hooks are called.
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "Copied نص"}})));
    ASSERT_TRUE(engine::execute(state.session, "select.all", json::Value::object()));
    ASSERT_TRUE(dispatch_command(state, "edit.copy", json::Value::object()));
    ASSERT_EQ(g_clip.put.size(), 1U);
    // A copy, not a reference: stand_in_state() is called again below and empties g_clip,
    // including this entry.
    const ClipboardContent put = g_clip.put[0];
    EXPECT_EQ(put.text, "Copied نص");
    EXPECT_NE(put.html.find("Copied"), std::string::npos);
    EXPECT_TRUE(put.rtf.starts_with("{\\rtf"));
    EXPECT_NE(put.model.find("\"body\""), std::string::npos);

    // A copy of nothing leaves the clipboard as it was.
    ASSERT_TRUE(engine::execute(state.session, "select.collapse", json::Value::object()));
    ASSERT_TRUE(dispatch_command(state, "edit.copy", json::Value::object()));
    // The command succeeds with a collapsed selection but writes nothing, so the count stays at
    // one and the earlier copy is kept.
    EXPECT_EQ(g_clip.put.size(), 1U);

    // Our own form pasted into another document gives the same blocks.
    AppState other = stand_in_state();
    g_clip.model = put.model;
    g_clip.text = put.text;
    ASSERT_TRUE(dispatch_command(other, "edit.paste", json::Value::object()));
    // The pointers are dereferenced so that the blocks are compared by content; the two documents
    // hold separate objects.
    EXPECT_EQ(*other.session.document.body[0], *state.session.document.body[0]);
}

TEST(ClipboardPixels, PixelsBecomeAPngOfTheSamePixelsOrAreRefused)
{
    // Two by one: opaque red, then half-transparent blue, straight alpha.
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 128};
    const tl::expected<std::string, std::string> png = pixels_to_png(2, 1, rgba);
    ASSERT_TRUE(png) << png.error();
    const auto decoded = render::decode_picture(
        std::span(reinterpret_cast<const std::uint8_t*>(png->data()), png->size()), render::DecodeLimits{});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 2U);
    EXPECT_EQ(decoded->height, 1U);
    // Equal byte for byte, so colour isn't multiplied by alpha on the way: the blue of 255 at
    // alpha 128 comes back as 255.
    EXPECT_EQ(decoded->rgba, rgba);

    struct Case {
        // bytes is the length of the buffer passed in, given apart from the dimensions so that the
        // two can disagree.
        std::size_t width, height, bytes;
        std::string error;
    };
    // 16001 × 10 is few pixels with a buffer that fits, so it is the side that is too long. 8000 ×
    // 7000 has shorter sides but 56 million pixels in total. The largest size_t times 3 would
    // overflow, and must still be refused as too large. The empty buffers of these two show that
    // dimensions are judged before the byte count. 2 × 2 needs 16 bytes, so 15 and 12 are damage.
    const Case cases[] = {
        {0, 5, 0, "the clipboard picture is empty"},
        {16001, 10, 16001 * 10 * 4, "the clipboard picture is too large to paste (16001 \u00D7 10 pixels)"},
        {8000, 7000, 0, "the clipboard picture is too large to paste (8000 \u00D7 7000 pixels)"},
        {std::numeric_limits<std::size_t>::max(), 3, 0,
         "the clipboard picture is too large to paste (" + std::to_string(std::numeric_limits<std::size_t>::max()) +
             " \u00D7 3 pixels)"},
        {2, 2, 15, "the clipboard picture is damaged (its size doesn't match its pixels)"},
        {2, 2, 12, "the clipboard picture is damaged (its size doesn't match its pixels)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const std::vector<std::uint8_t> bytes(c.bytes, 0x7f);
        const auto refused = pixels_to_png(c.width, c.height, bytes);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), c.error);
    }
}

TEST(ClipboardPixels, PixelsArePastedAsAPictureAndRefusedPixelsInsertNothing)
{
    AppState state = stand_in_state();
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "ab"}})));
    g_clip.picture = ClipboardPixels{1, 1, {10, 20, 30, 255}};
    const TabResult pasted = dispatch_command(state, "edit.paste", json::Value::object());
    ASSERT_TRUE(pasted) << pasted.error();
    EXPECT_TRUE(pasted->get("media")) << pasted->to_compact();
    ASSERT_EQ(state.session.document.media->size(), 1U);
    // The pasted picture is selected: its U+FFFC after "ab".
    EXPECT_EQ(state.session.selection.anchor.off, 2U);
    EXPECT_EQ(state.session.selection.focus.off, 5U);

    // 3 × 3 pixels need 36 bytes and only three are given. The paste must fail before anything is
    // added, so the media count below is still one.
    g_clip.picture = ClipboardPixels{3, 3, {1, 2, 3}};
    const TabResult damaged = dispatch_command(state, "edit.paste", json::Value::object());
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error(), "the clipboard picture is damaged (its size doesn't match its pixels)");
    EXPECT_EQ(state.session.document.media->size(), 1U);
}

TEST(ClipboardPixels, PasteSpecialTakesThePictureAsAFilesBytes)
{
    AppState state = stand_in_state();
    testing_support::TempFolder temp;
    const std::string pdf = temp / "notes.pdf";
    const std::string jpeg = temp / "Photo.JPG";
    const std::string png = temp / "second.png";
    std::ofstream(pdf) << "%PDF";
    std::ofstream(jpeg) << "JPEG bytes";
    std::ofstream(png) << "PNG bytes";

    // The first picture file of the list, later ones untried; none when the first is unreadable.
    g_clip.picture = ClipboardFiles{{pdf, jpeg, png}};
    // The PDF is passed over and Photo.JPG is taken despite its capitals. The file's bytes come
    // back as they are, undecoded, which is why plain words can serve as a picture here.
    EXPECT_EQ(clipboard_picture_bytes(state), "JPEG bytes");
    g_clip.picture = ClipboardFiles{{pdf, temp / "gone.png", png}};
    // gone.png was never written. It is the first picture by name, so the search ends with it and
    // second.png isn't used in its place.
    EXPECT_EQ(clipboard_picture_bytes(state), std::nullopt);
    g_clip.picture = ClipboardFiles{{pdf}};
    EXPECT_EQ(clipboard_picture_bytes(state), std::nullopt);

    g_clip.picture = ClipboardPixels{1, 1, {0, 0, 0, 255}};
    const std::optional<std::string> encoded = clipboard_picture_bytes(state);
    ASSERT_TRUE(encoded);
    // Raw pixels have no file behind them, so they are encoded first; the result starts with the
    // PNG signature.
    EXPECT_TRUE(encoded->starts_with("\x89PNG"));
    g_clip.picture = ClipboardPixels{1, 1, {}};
    // One pixel needs four bytes and none are given. The refusal appears here as no value, without
    // the error text that a plain paste reports.
    EXPECT_EQ(clipboard_picture_bytes(state), std::nullopt);
}

}
}
