// Opening HTML from disk: pictures come only from the file's own folder and below, through
// canonical paths, within a budget; the open path gives the document with them fitted to the page.

#include "engine/io/html_open.h"

#include "base/read_limits.h"
#include "engine/file_access.h"
#include "engine/io/open_save.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;

// A PNG header is all the reader looks at: 1200 x 600 pixels.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x04\xB0\0\0\x02\x58\x08\x02\0\0\0", 29) +
                         std::string(4, '\0');

class HtmlFolder : public testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::path(testing::TempDir()) / ("calvera-html-open-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "page" / "images");
        fs::create_directories(m_root / "page" / "sub");
        write(m_root / "page" / "images" / "a b.png", kPng);
        write(m_root / "page" / "pic.png", kPng);
        write(m_root / "outside.png", kPng);
        fs::create_symlink(m_root / "outside.png", m_root / "page" / "link.png");
    }
    void TearDown() override { fs::remove_all(m_root); }

    static void write(const fs::path& path, std::string_view bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path html_path() const { return m_root / "page" / "index.html"; }

    fs::path m_root;
    // The folder rule is the reader's own: no automation policy installed by an earlier test in the
    // same process may stand in for it.
    FileAccessScope m_unrestricted{nullptr};
};

TEST_F(HtmlFolder, loads_only_pictures_inside_the_folder)
{
    struct Case {
        std::string_view source;
        bool loads;
    };
    const Case cases[] = {
        {"images/a%20b.png?v=2#top", true},
        {"pic.png", true},
        {"sub/../pic.png", true},
        {"./pic.png", true},
        {"../outside.png", false},
        {"link.png", false},  // a link that leads out of the folder
        {"https://example.org/pic.png", false},
        {"data:image/png;base64,AAAA", false},
        {"file:///etc/hosts", false},
        {"/etc/hosts", false},
        {"#pic.png", false},
        {"?pic.png", false},
        {"missing.png", false},
        {"images", false},  // a folder is no picture
        {"%FF.png", false},
    };
    LocalPictureLoader loader(html_path().string());
    for (const Case& c : cases) {
        const base::Bytes bytes = loader.load(c.source);
        EXPECT_EQ(bytes != nullptr, c.loads) << c.source;
        if (bytes) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), kPng) << c.source;
        }
    }
}

TEST_F(HtmlFolder, repeated_pictures_are_read_once_and_count_against_the_budget)
{
    // 20 MiB, sparse: the first 51 uses fit in the 1 GiB budget.
    const fs::path big = m_root / "page" / "big.png";
    write(big, kPng);
    fs::resize_file(big, 20u << 20);
    LocalPictureLoader loader(html_path().string());
    base::Bytes first = loader.load("big.png");
    ASSERT_TRUE(first);
    for (int use = 2; use <= 51; ++use) {
        const base::Bytes again = loader.load("big.png");
        ASSERT_EQ(again, first) << "use " << use;
    }
    EXPECT_FALSE(loader.load("big.png"));
    EXPECT_EQ(loader.budget(), 0u);
    EXPECT_FALSE(loader.load("pic.png")) << "a spent budget refuses every further picture";
}

TEST_F(HtmlFolder, opening_the_file_brings_its_pictures_fitted_to_the_page)
{
    write(html_path(), "<p>before <img src='images/a%20b.png' alt=one> <img src='../outside.png' alt=two></p>");
    const auto opened = open_document_path(html_path().string());
    ASSERT_TRUE(opened) << opened.error().text();
    const doc::Document& document = opened->document;
    ASSERT_EQ(document.body.size(), 1u);
    const doc::Paragraph& paragraph = *document.body[0]->paragraph();
    ASSERT_EQ(paragraph.objects().size(), 1u);
    EXPECT_NE(paragraph.text().find("two"), std::string::npos) << "a refused picture shows its alternative text";
    const auto& image = std::get<doc::InlineObject::Image>(paragraph.objects()[0].value);
    const float text_width = document.lastSection.pageW - document.lastSection.marginLeft -
                             document.lastSection.marginRight - document.lastSection.gutter;
    EXPECT_LE(image.w, text_width);
    EXPECT_NEAR(image.h, image.w / 2, 0.5);

    // From a folder that is gone the file still opens, without pictures.
    LocalPictureLoader gone((m_root / "no-such-folder" / "index.html").string());
    EXPECT_FALSE(gone.load("pic.png"));
}

// An HTML file one byte over the bound on a read's text is refused before any of it is decoded,
// as HTML given as bytes is; the zero pages of an untouched anonymous mapping cost nothing.
TEST_F(HtmlFolder, a_file_past_the_read_bound_is_refused_unread)
{
    const std::size_t size = base::kMaxReadTextBytes + 1;
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(mapped), size);
    const auto from_folder = open_html_path(html_path().string(), bytes, Locale{});
    const auto from_bytes = open_document_bytes("index.html", bytes);
    ::munmap(mapped, size);
    ASSERT_FALSE(from_folder);
    ASSERT_FALSE(from_bytes);
    EXPECT_EQ(from_folder.error().text(), "limit exceeded: the text has more than 268435456 bytes");
    EXPECT_EQ(from_folder.error().text(), from_bytes.error().text());
}

}
}
