/*
 * Prepares what the export tests draw and checks the files they get back. HarfBuzz shapes text
 * into positioned glyph runs, exported bytes go to temporary files, and qpdf, pdffonts and
 * pdftotext read those files through run_tool. A test hands its bytes to keep, passes the returned
 * path to the checks, and TearDown removes what was kept. A path from temp_pdf or tagged_pdf_file
 * is not on that list, so its caller removes it.
 */
#include "pdf_export_fixtures.h"

#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/page_driver.h"

namespace pdf_export_fixtures {

// The run points at `face`, so the face must outlive it. Guessing the segment properties fills in
// script and language; the direction is set afterwards so that the caller's choice replaces the
// guessed one.
paint::Glyphs shaped_run(const fonts::FontFace& face, std::string_view text, float x, float y, float size,
                         hb_direction_t direction)
{
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.data(), int(text.size()), 0, int(text.size()));
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_direction(buf, direction);
    hb_shape(fonts::face_hb_font(face), buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    paint::Glyphs run;
    run.face = &face;
    run.size = size;
    run.text = std::string(text);
    const double scale = size / face.units_per_em;
    double pen = x;
    for (unsigned i = 0; i < n; ++i) {
        // HarfBuzz offsets point up while y grows down the page, so the y offset is subtracted.
        // Offsets move this glyph alone; the pen moves by the advance.
        run.glyphs.push_back({info[i].codepoint, float(pen + pos[i].x_offset * scale), float(y - pos[i].y_offset * scale)});
        pen += pos[i].x_advance * scale;
    }
    // Cluster ends: the next larger cluster start in logical order, or the text's end.
    for (unsigned i = 0; i < n; ++i) {
        // Clusters at 0 and 2 in a text of 3 bytes get the ends 2 and 3. Searching the whole run
        // works for right-to-left text too, where cluster starts fall along the visual order.
        std::uint32_t end = std::uint32_t(text.size());
        for (unsigned k = 0; k < n; ++k) {
            if (info[k].cluster > info[i].cluster)
                end = std::min(end, info[k].cluster);
        }
        run.clusters.push_back({info[i].cluster, end, 0, 0});
    }
    hb_buffer_destroy(buf);
    return run;
}

std::string temp_pdf(const std::vector<std::uint8_t>& bytes, std::string_view name)
{
    // The process id keeps test processes running at the same time apart; a name used twice in one
    // process overwrites the earlier file.
    const auto path = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + std::string(name));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

std::string tagged_pdf_file(const doc::Document& document, std::string_view name)
{
    layout::LayoutContext context;
    layout::DocLayout laid_out;
    layout::layout_document(laid_out, document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    PdfOptions options;
    options.tagged = true;
    auto out = write_pdf(document, laid_out, options);
    EXPECT_TRUE(out);
    return out ? temp_pdf(out->bytes, name) : std::string();
}

std::string strip_controls_and_space(std::string text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // In UTF-8 these controls are the bytes E2 80 AA to E2 80 AE, so three bytes go at once.
        if (i + 2 < text.size() && (unsigned char)text[i] == 0xE2 && (unsigned char)text[i + 1] == 0x80 &&
            (unsigned char)text[i + 2] >= 0xAA && (unsigned char)text[i + 2] <= 0xAE) {
            i += 3;
            continue;
        }
        // Line and page ends leave no space behind: `one` and `two` on separate lines become
        // `onetwo`.
        if (text[i] != '\n' && text[i] != '\f')
            out += text[i];
        ++i;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

void PdfFiles::TearDown()
{
    for (const auto& f : m_files)
        std::filesystem::remove(f);
}

std::string PdfFiles::keep(const std::vector<std::uint8_t>& bytes, std::string_view name)
{
    m_files.push_back(temp_pdf(bytes, name));
    return m_files.back();
}

void PdfFiles::expect_sound(const std::string& path)
{
    auto check = run_tool({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    auto fonts = run_tool({"pdffonts", path});
    ASSERT_EQ(fonts.status, 0);
    std::istringstream lines(fonts.out);
    std::string line;
    int listed = 0;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (n < 2 || line.empty())
            continue;
        ++listed;
        // name type encoding emb sub uni: the face is embedded and subset.
        EXPECT_NE(line.find('+'), std::string::npos) << line;
        EXPECT_NE(line.find(" yes yes "), std::string::npos) << line;
    }
    // With no font listed the loop checks nothing, so an empty list has to fail here.
    EXPECT_GT(listed, 0);
}

std::string PdfFiles::text_of(const std::string& path, int page)
{
    std::vector<std::string> args = {"pdftotext", "-enc", "UTF-8"};
    if (page > 0) {
        args.insert(args.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    }
    args.insert(args.end(), {path, "-"});
    auto r = run_tool(args);
    EXPECT_EQ(r.status, 0);
    return strip_controls_and_space(r.out);
}

}
