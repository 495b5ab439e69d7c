/*
 * Checks the path from a picture of text to paragraphs in the document. The first half feeds ready
 * text to the OCR and translation commands, which ocr_session has to register before execute can
 * find them. The second half draws a page of known sentences, decodes it, turns or copies its
 * pixels, runs Tesseract over them and compares words, paragraph order and direction with the
 * sentences it began with. Recognition itself is judged by shares of matching words, not by equal
 * text, and the tests that need Tesseract skip what they can't run when it isn't installed.
 */
#include "engine/cmd/edit/ocr_text.h"

#include "caret_fixtures.h"
#include "doc/story.h"
#include "engine/cmd/file/export.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "ocr/discovery.h"
#include "ocr/large_image.h"
#include "ocr/ocr_job.h"
#include "ocr/tsv_output.h"
#include "render/picture.h"
#include "render/pixmap.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;
using namespace std::chrono_literals;

Session ocr_session(doc::Document document, const doc::Pos& caret)
{
    Session session = session_at(std::move(document), caret);
    // Both commands are added to this session's own table here. A plain session_at doesn't offer
    // edit.ocrText, as the registration test asserts.
    ensure_session_command(session, ocr_text_spec());
    ensure_session_command(session, translate_text_spec());
    return session;
}

std::vector<std::string> body_texts(const Session& session)
{
    std::vector<std::string> texts;
    // A block without a paragraph appears as "<table>", so it still takes its place in the list
    // and the positions match the body's.
    for (const auto& block : session.document.body)
        texts.push_back(block->paragraph() ? block->paragraph()->text() : "<table>");
    return texts;
}

const doc::Paragraph& body_paragraph(const Session& session, std::size_t index)
{
    // The block at `index` must be a paragraph, since the pointer is followed without a check;
    // body_texts is the one that copes with other blocks.
    return *session.document.body[index]->paragraph();
}

TEST(OcrTextCommand, RegisteredOnceInTheSessionsTable)
{
    Session session = session_at(document_of({{""}}), body_pos(0, 0));
    const std::size_t before = session.commands->specs.size();
    ASSERT_EQ(command_spec_by_id(*session.commands, "edit.ocrText"), nullptr);
    ensure_session_command(session, ocr_text_spec());
    // The address is taken after the first registration. If it is still the same after the second,
    // that call found the command present and didn't build another table.
    const auto* table = session.commands.get();
    ensure_session_command(session, ocr_text_spec());
    EXPECT_EQ(session.commands.get(), table);
    EXPECT_EQ(session.commands->specs.size(), before + 1);
    const CommandSpec* spec = command_spec_by_id(*session.commands, "edit.ocrText");
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->label, "Paste");
    EXPECT_TRUE(spec->changes_document);
}

TEST(OcrTextCommand, LinesBecomeParagraphsInTheirScriptsDirection)
{
    struct Case {
        std::string name;
        std::string existing;  // the paragraph the caret stands at the end of
        std::string text;
        std::vector<std::string> body;
    };
    // Each line becomes a paragraph and one empty paragraph follows the last. An empty paragraph
    // at the caret is used up by the first line, while a non-empty one stays and the text starts
    // below it. "\r\n" counts as one break, and "one\n" holds two lines, "one" and an empty one,
    // so with the closing paragraph it gives three.
    const Case cases[] = {
        {"mixed line ends", "", "one\r\ntwo\rthree", {"one", "two", "three", ""}},
        {"at a non-empty paragraph", "before", "one", {"before", "one", ""}},
        {"ends with a line feed", "", "one\n", {"one", "", ""}},
        {"empty text", "", "", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = ocr_session(document_of({{c.existing}}), body_pos(0, c.existing.size()));
        auto got = execute(session, "edit.ocrText", json::Value::object({{"text", c.text}}));
        ASSERT_TRUE(got.has_value()) << got.error().message();
        EXPECT_EQ(body_texts(session), c.body);
    }

    Session session = ocr_session(document_of({{""}}), body_pos(0, 0));
    const std::string arabic = "\u0627\u0644\u0643\u062A\u0627\u0628 \u0627\u0644\u062C\u062F\u064A\u062F";
    auto got = execute(session, "edit.ocrText", json::Value::object({{"text", arabic + "\nA new book"}}));
    ASSERT_TRUE(got.has_value());
    // The command counts the lines it was given, 2 here, and leaves the empty paragraph that
    // closes the insertion out of the number.
    EXPECT_EQ(got->get("paragraphs")->as_u64(), 2u);
    const doc::Paragraph& rtl = body_paragraph(session, 0);
    EXPECT_EQ(rtl.text(), arabic);
    EXPECT_EQ(rtl.props().bidi, true);
    EXPECT_EQ(doc::char_props_at(rtl, 0).lang, base::OptStr("ar-SA"));
    // Direction and language are chosen for each paragraph from its own text, so the English line
    // isn't drawn into the direction of the Arabic one above it.
    const doc::Paragraph& ltr = body_paragraph(session, 1);
    EXPECT_NE(ltr.props().bidi, true);
    EXPECT_EQ(doc::char_props_at(ltr, 0).lang, base::OptStr("en-US"));
}

TEST(OcrTextCommand, TextOfASelectedPictureGoesAfterIt)
{
    auto with_picture = paragraph({"ab"});
    // The picture goes between the two letters, so it covers offsets 1 to 4, which is the range
    // selected below, and "b" is there to show what happens to the text behind it.
    MUST(doc::insert_object_in_paragraph(with_picture, 1, doc::InlineObject{doc::InlineObject::Image{}}, {}));
    doc::Document document = document_of({{""}});
    document.body[0] = doc::Block(with_picture);
    Session session = ocr_session(std::move(document), body_pos(0, 0));
    session.selection = {body_pos(0, 1), body_pos(0, 4)};
    ASSERT_TRUE(execute(session, "edit.ocrText", json::Value::object({{"text", "read"}, {"picture", true}})).has_value());
    // The picture stays; the text follows it on its own line.
    const std::vector<std::string> body = body_texts(session);
    ASSERT_EQ(body.size(), 3u);
    // The three bytes are U+FFFC in UTF-8, the character that holds the picture's place. The
    // paragraph is split behind it, "b" moves into a paragraph of its own, and no empty one is
    // added.
    EXPECT_EQ(body[0], "a\xEF\xBF\xBC");
    EXPECT_EQ(body[1], "read");
    EXPECT_EQ(body[2], "b");
}

TEST(OcrTextCommand, RefusalsChangeNothing)
{
    Session session = ocr_session(document_of({{"kept"}}), body_pos(0, 4));
    // 2,048 line feeds make 2,049 lines, one too many. The accepted call at the end uses 2,047 for
    // exactly 2,048 lines.
    std::string lines(2048, '\n');
    struct Case {
        json::Value params;
        std::string message;
    };
    const Case cases[] = {
        {json::Value::object(), "text is required"},
        {json::Value::object({{"text", 3}}), "text is required"},
        {json::Value::object({{"text", std::string(1'000'001, 'a')}}), "OCR text exceeds the insertion limit"},
        {json::Value::object({{"text", lines}}), "OCR paragraph count is invalid"},
    };
    // The cases share one session, so a refusal that left something behind would also show in the
    // cases after it.
    for (const Case& c : cases) {
        auto got = execute(session, "edit.ocrText", c.params);
        ASSERT_FALSE(got.has_value());
        EXPECT_NE(got.error().message().find(c.message), std::string::npos) << got.error().message();
        EXPECT_EQ(body_texts(session), std::vector<std::string>{"kept"});
    }
    // 2,048 lines are accepted.
    EXPECT_TRUE(execute(session, "edit.ocrText", json::Value::object({{"text", std::string(2047, '\n')}})).has_value());
}

TEST(TranslateTextCommand, ReplacesOrFollowsTheSelection)
{
    // The word "world" is selected, offsets 6 to 11. The refusals come first, and the body
    // compared after the next call shows that they added nothing.
    Session session = ocr_session(document_of({{"hello world"}}), body_pos(0, 0));
    session.selection = {body_pos(0, 6), body_pos(0, 11)};
    for (const json::Value& bad : {json::Value::object({{"text", "   "}}),
                                   json::Value::object({{"text", std::string(1'000'001, 'a')}}), json::Value::object()}) {
        auto got = execute(session, "edit.translateText", bad);
        ASSERT_FALSE(got.has_value());
        EXPECT_NE(got.error().message().find("translation text is invalid"), std::string::npos);
    }
    // With `insert` the translation goes into a paragraph below and the selected text stays.
    // Unlike the OCR command, no empty paragraph closes it.
    auto after = execute(session, "edit.translateText", json::Value::object({{"text", "monde"}, {"insert", true}}));
    ASSERT_TRUE(after.has_value()) << after.error().message();
    EXPECT_EQ(body_texts(session), (std::vector<std::string>{"hello world", "monde"}));

    // The range is set afresh, so that the replacement doesn't depend on where the insertion left
    // the selection.
    session.selection = {body_pos(0, 6), body_pos(0, 11)};
    ASSERT_TRUE(execute(session, "edit.translateText", json::Value::object({{"text", "earth"}})).has_value());
    EXPECT_EQ(body_texts(session)[0], "hello earth");
}

// --- Recognition of our own pages --------------------------------------------------------------

const std::vector<std::string> kEnglish = {
    "The quick brown fox jumps over the lazy dog near the river bank.",
    "Every document holds paragraphs of text that readers expect to find again after scanning.",
    "Recognition turns the printed page back into words with their boxes and confidences.",
};
const std::vector<std::string> kArabic = {
    "\u0630\u0647\u0628 \u0627\u0644\u0637\u0627\u0644\u0628 \u0625\u0644\u0649 \u0627\u0644\u0645\u062F\u0631\u0633\u0629 "
    "\u0641\u064A \u0627\u0644\u0635\u0628\u0627\u062D \u0627\u0644\u0628\u0627\u0643\u0631",
    "\u0642\u0631\u0623\u062A \u0627\u0644\u0643\u062A\u0627\u0628 \u0627\u0644\u062C\u062F\u064A\u062F \u0641\u064A "
    "\u0627\u0644\u0645\u0643\u062A\u0628\u0629 \u0627\u0644\u0639\u0627\u0645\u0629",
};

doc::Document test_page()
{
    std::vector<Para> paras;
    for (const std::string& p : kEnglish)
        paras.push_back({p, false});
    for (const std::string& p : kArabic)
        paras.push_back({p, true});
    doc::Document document = document_of(paras);
    // Text at a size a scanned letter page has.
    for (auto& block : document.body) {
        auto edit = block.make_mut().paragraph()->edit();
        for (auto& run : edit.runs())
            run.props.make_mut().size = 14;
        // The paragraph mark has a size of its own, apart from the runs, so it is set as well.
        edit.mark().size = 14;
    }
    return document;
}

std::vector<std::uint8_t> decode_rgba(const std::vector<std::uint8_t>& png, std::uint32_t& w, std::uint32_t& h)
{
    auto decoded = render::decode_picture(png, {});
    EXPECT_TRUE(decoded.has_value());
    w = decoded->width;
    h = decoded->height;
    return std::move(decoded->rgba);
}

// As a scanner would give it back: turned by `degrees` and scaled, on white.
std::vector<std::uint8_t> rotate_and_scale(const std::vector<std::uint8_t>& src, std::uint32_t w, std::uint32_t h,
                                           double degrees, double scale, std::uint32_t& ow, std::uint32_t& oh)
{
    // The result is just large enough for the turned page, which holds for turns from 0 to 90
    // degrees, where sine and cosine aren't negative. A page of 2550 × 3300 turned by 2 degrees at
    // scale 0.9 needs 2398 × 3049 pixels.
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    ow = static_cast<std::uint32_t>(std::ceil(scale * (w * c + h * s)));
    oh = static_cast<std::uint32_t>(std::ceil(scale * (w * s + h * c)));
    // All bytes start at 255, opaque white. Pixels the page doesn't reach stay that way, and the
    // alpha byte is never written again because the loop below sets three channels only.
    std::vector<std::uint8_t> out(std::size_t{ow} * oh * 4, 255);
    const double cx = w / 2.0, cy = h / 2.0, ocx = ow / 2.0, ocy = oh / 2.0;
    // Goes over the pixels of the result and looks up where each came from. Going the other way,
    // from source to result, could leave gaps between the turned pixels.
    for (std::uint32_t y = 0; y < oh; ++y) {
        for (std::uint32_t x = 0; x < ow; ++x) {
            // Undoes the steps in reverse: measure from the centre of the result, divide the scale
            // out, turn back, then add the centre of the source.
            const double dx = (x - ocx) / scale, dy = (y - ocy) / scale;
            const double sx = c * dx + s * dy + cx, sy = -s * dx + c * dy + cy;
            // The last column and row are left out too, because the blend below reads the
            // neighbours at x0 + 1 and y0 + 1. Negative positions have to go before the casts to
            // unsigned.
            if (sx < 0 || sy < 0 || sx >= w - 1 || sy >= h - 1)
                continue;
            const auto x0 = static_cast<std::uint32_t>(sx), y0 = static_cast<std::uint32_t>(sy);
            const double fx = sx - x0, fy = sy - y0;
            for (int ch = 0; ch < 3; ++ch) {
                const auto at = [&](std::uint32_t xx, std::uint32_t yy) {
                    const std::uint8_t* p = &src[(std::size_t{yy} * w + xx) * 4];
                    return (p[ch] * p[3] + 255.0 * (255 - p[3])) / 255.0;  // over white
                };
                // Blends the four neighbours by nearness. With fx = 0.25 and fy = 0.5 the weights
                // are 0.375, 0.125, 0.375 and 0.125; they add up to 1, so the value stays within a
                // byte.
                const double v = at(x0, y0) * (1 - fx) * (1 - fy) + at(x0 + 1, y0) * fx * (1 - fy) +
                                 at(x0, y0 + 1) * (1 - fx) * fy + at(x0 + 1, y0 + 1) * fx * fy;
                out[(std::size_t{y} * ow + x) * 4 + ch] = static_cast<std::uint8_t>(std::lround(v));
            }
        }
    }
    return out;
}

std::map<std::string, int> word_bag(std::string_view text)
{
    std::map<std::string, int> bag;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find_first_of(" \n\t", start);
        // Words are compared by their match key, not by their letters as written, so both sides of
        // a comparison have to go through this function. Pieces whose key is empty are dropped.
        const std::string key = ocr::match_key(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (!key.empty())
            ++bag[key];
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return bag;
}

// The share of the page's words the recognised text holds, counted with their repeats.
double overlap(const std::vector<std::string>& page, std::string_view recognised)
{
    std::map<std::string, int> found = word_bag(recognised);
    int total = 0, hits = 0;
    for (const std::string& p : page) {
        for (const auto& [word, count] : word_bag(p)) {
            total += count;
            // Each recognised word can be used up once. If a word stands in two paragraphs of the
            // page and was read only once, the first takes it and the second finds 0, which gives
            // 1 hit out of 2. Extra words in the recognised text don't lower the share.
            const int seen = std::min(count, found[word]);
            hits += seen;
            found[word] -= seen;
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(hits) / total;
}

std::vector<std::uint8_t> rendered_page_png()
{
    Session page = session_at(test_page(), body_pos(0, 0));
    // The page is measured in points, 72 to the inch, so a scale of 300/72 gives 300 pixels to the
    // inch.
    auto picture = session_page_picture(page, 0, 300.0f / 72.0f);
    EXPECT_TRUE(picture.has_value());
    return picture ? picture->png : std::vector<std::uint8_t>{};
}

bool tesseract_installed()
{
    // Both checks must pass: the Arabic data in the system folder and an engine that is found with
    // the best pack for both languages. The tests skip on false, so a machine without them doesn't
    // report a failure.
    return std::filesystem::exists("/usr/share/tesseract-ocr/5/tessdata/ara.traineddata") &&
           ocr::find_ocr_engine(ocr::TessdataPack::Best, ocr::OcrLanguages::ArabicAndEnglish, std::nullopt).has_value();
}

TEST(TextFromImage, OurOwnPageTurnedAndScaledComesBackAsItsParagraphs)
{
    if (!tesseract_installed())
        GTEST_SKIP() << "tesseract-ocr with its Arabic and English data is not installed";
    std::uint32_t w = 0, h = 0;
    const auto rgba = decode_rgba(rendered_page_png(), w, h);
    ASSERT_GT(w, 2000u) << "a page at 300 dpi";
    std::uint32_t ow = 0, oh = 0;
    render::Pixmap scan;
    scan.data = rotate_and_scale(rgba, w, h, 2.0, 0.9, ow, oh);
    scan.width = ow;
    scan.height = oh;
    // The scan is encoded again because the path under test begins with an encoded picture and
    // does its own decoding.
    const std::vector<std::uint8_t> png = render::encode_png(scan);

    // The job's path with the large-picture budget: what this test measures is how well a turned,
    // scaled page is read, and on a machine busy with other tests the best pack can take longer
    // than the small-picture budget of a job.
    ocr::CancelFlag cancel{false};
    auto image = ocr::prepare_ocr_image(ocr::EncodedPicture{png}, ocr_picture_decoder());
    ASSERT_TRUE(image) << image.error();
    // Pack and languages come from default preferences, and the time limit replaces the job's
    // usual one. All three are set on the prepared image before recognition starts, since the
    // recogniser is given nothing else that carries them.
    image->pack = ocr::pack_for(ocr::OcrPrefs{});
    image->languages = ocr::languages_for(ocr::OcrPrefs{});
    image->time_limit = std::chrono::nanoseconds(ocr::kLargePictureTimeLimit);
    auto engine = ocr::check_ocr_engine(ocr::OcrPrefs{});
    ASSERT_TRUE(engine);
    ocr::OcrProgress progress;
    auto recognised = ocr::recognise_large_image(*engine, *image, ocr::LargeImageMode::Automatic, cancel, progress);
    ASSERT_TRUE(recognised) << ocr::ocr_error_message(recognised.error());
    const ocr::OcrText& text = *recognised;
    EXPECT_GE(overlap(kEnglish, text.text), 0.95) << text.text;
    EXPECT_GE(overlap(kArabic, text.text), 0.85) << text.text;

    // Inserted: paragraphs in the page's order, Arabic ones right to left.
    Session session = ocr_session(document_of({{""}}), body_pos(0, 0));
    ASSERT_TRUE(execute(session, "edit.ocrText", json::Value::object({{"text", text.text}})).has_value());
    std::vector<std::string> firsts;
    // The first word of each paragraph serves as its mark. It is turned into a match key because
    // word_bag holds keys, not the words as written.
    for (const std::string& p : kEnglish)
        firsts.push_back(ocr::match_key(p.substr(0, p.find(' '))));
    for (const std::string& p : kArabic)
        firsts.push_back(ocr::match_key(p.substr(0, p.find(' '))));
    std::size_t next = 0;
    std::size_t arabic_paragraphs = 0;
    for (std::size_t i = 0; i < session.document.body.size(); ++i) {
        const doc::Paragraph& p = body_paragraph(session, i);
        // A mark is looked for only after those before it were found, and one paragraph can move
        // `next` on by one at most. A missing, swapped or merged paragraph therefore leaves `next`
        // short of the end.
        if (next < firsts.size() && word_bag(p.text()).contains(firsts[next]))
            ++next;
        // Each paragraph is judged by its own text. The empty one that closes the insertion has no
        // script to judge and is passed over.
        if (ocr::is_mostly_arabic(p.text())) {
            ++arabic_paragraphs;
            EXPECT_EQ(p.props().bidi, true) << p.text();
            EXPECT_EQ(doc::char_props_at(p, 0).lang, base::OptStr("ar-SA"));
        } else if (!p.text().empty()) {
            EXPECT_NE(p.props().bidi, true) << p.text();
        }
    }
    EXPECT_EQ(next, firsts.size()) << "every paragraph found, in order";
    // At least, not exactly: a paragraph that comes back in several pieces still counts as long as
    // each piece has the right direction.
    EXPECT_GE(arabic_paragraphs, kArabic.size());
}

TEST(TextFromImage, ALargePictureIsRecognisedInParts)
{
    if (!tesseract_installed())
        GTEST_SKIP() << "tesseract-ocr with its Arabic and English data is not installed";
    std::uint32_t w = 0, h = 0;
    const auto page = decode_rgba(rendered_page_png(), w, h);
    ocr::OcrImage image;
    image.width = 12'000;
    image.height = 9'000;
    image.time_limit = 600s;
    image.languages = ocr::OcrLanguages::English;
    // 12,000 × 9,000 pixels of four bytes are 432 MB, filled with white so that only the copied
    // text has anything to read.
    image.pixels.assign(std::size_t{image.width} * image.height * 4, 255);
    // The page's text block (its top third) twice, far apart, so parts cut through text.
    const std::uint32_t rows = std::min<std::uint32_t>(h / 3, 1500);
    for (const std::uint32_t at_y : {1000u, 5200u}) {
        for (std::uint32_t y = 0; y < rows; ++y)
            std::copy_n(&page[std::size_t{y} * w * 4], std::size_t{w} * 4,
                        &image.pixels[(std::size_t{at_y + y} * image.width + 3000) * 4]);
    }
    auto engine = ocr::find_ocr_engine(ocr::TessdataPack::Best, ocr::OcrLanguages::English, std::nullopt);
    ASSERT_TRUE(engine.has_value());
    ocr::CancelFlag cancel{false};
    ocr::OcrProgress progress;
    auto got = ocr::recognise_large_image(*engine, image, ocr::LargeImageMode::InParts, cancel, progress);
    ASSERT_TRUE(got.has_value()) << ocr::ocr_error_message(got.error());
    EXPECT_EQ(progress.total.load(), 10u);
    EXPECT_EQ(progress.done.load(), 10u);
    // The page is expected twice. Since overlap counts repeats, reading just one of the two blocks
    // would give no more than half.
    std::vector<std::string> twice = kEnglish;
    twice.insert(twice.end(), kEnglish.begin(), kEnglish.end());
    EXPECT_GE(overlap(twice, got->text), 0.95) << got->text;
    // Line positions must be given in the whole picture, not within a part: the first text was
    // copied in at row 1,000, so no line may start above it, with 10 pixels to spare.
    for (const ocr::OcrLine& line : got->lines)
        EXPECT_GE(line.top, 1000u - 10u);
}

TEST(TextFromImage, FailuresGiveTheirTextAndLeaveTheDocument)
{
    Session session = ocr_session(document_of({{"kept"}}), body_pos(0, 4));
    const doc::Document before = session.document;
    ocr::CancelFlag cancel{false};
    const std::vector<std::uint8_t> png = rendered_page_png();

    struct Case {
        std::string name;
        ocr::OcrSource source;
        ocr::OcrPrefs prefs;
        bool cancelled;
        std::string message;
    };
    ocr::OcrPrefs missing_engine;
    missing_engine.engine_path = "/nonexistent/tesseract";
    std::vector<std::uint8_t> corrupt = png;
    // A third of the file is kept, so the picture has a beginning but its pixel data is cut off.
    corrupt.resize(corrupt.size() / 3);
    const Case cases[] = {
        {"corrupt picture", ocr::EncodedPicture{corrupt}, {}, false, "The selected image pixels are invalid."},
        {"missing tesseract", ocr::EncodedPicture{png}, missing_engine, false,
         "The OCR engine is missing. Get language packs to set up Tesseract 5 and the selected languages."},
        {"cancelled job", ocr::EncodedPicture{png}, {}, true, "Text recognition cancelled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto job = ocr::spawn_ocr_worker(c.source, c.prefs, ocr_picture_decoder());
        ASSERT_TRUE(job.has_value());
        // The flag is set after the worker has started, so the job may already be under way when
        // it sees it. The answer has to be the same wherever that happens.
        if (c.cancelled)
            job->cancel->store(true);
        std::optional<ocr::OcrAnswer> answer;
        // Polls up to 60,000 times with 5 ms between, which is at least 300 seconds, so a worker
        // that never answers fails the test instead of hanging it.
        for (int i = 0; i < 60'000 && !answer; ++i) {
            answer = ocr::poll_ocr_result(*job);
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(answer.has_value());
        // An answer that holds a string is a failure with its message for the user; recognised
        // text would come as the other kind.
        ASSERT_TRUE(std::holds_alternative<std::string>(*answer));
        EXPECT_EQ(std::get<std::string>(*answer), c.message);
        EXPECT_EQ(session.document, before);
    }

    // Language data that does not hold the set asked for.
    if (!tesseract_installed())
        GTEST_SKIP() << "tesseract-ocr is not installed";
    // An empty folder given as the data folder makes a present engine fail for want of its
    // languages. The cases above have run by now, so a skip leaves out only this part.
    testing_support::TempFolder empty;
    ocr::OcrEngine no_data{"/usr/bin/tesseract", empty.path(), ocr::TessdataPack::System};
    ocr::OcrImage image;
    image.width = 20;
    image.height = 10;
    image.time_limit = 30s;
    // 20 × 10 pixels × 4 bytes = 800; the buffer has to match the width and height set above.
    image.pixels.assign(800, 255);
    ocr::OcrProgress progress;
    auto got = ocr::recognise_large_image(no_data, image, ocr::LargeImageMode::Automatic, cancel, progress);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(ocr::ocr_error_message(got.error()), "The selected OCR language packs are unavailable. Get language packs.");
    EXPECT_EQ(session.document, before);
}

}
}
