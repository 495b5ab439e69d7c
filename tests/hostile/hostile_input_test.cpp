// Hostile input as it reaches the program: each attack class is a small file handed to the command
// line in a child process under a memory limit, which must end in a clean result or one line of
// error, within the memory the reader's budget allows, and with a warning for each damaged part.

#include <gtest/gtest.h>

#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "test_paths.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer by a macro, Clang through __has_feature. The latter is asked in a
// nested #if because a compiler that lacks it could not parse the call in the same condition.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The allowance every open may take whatever the input, on top of a few times the input's size.
// The sanitizer's shadow memory and quarantine make everything about three times larger.
constexpr long kFixedAllowanceMib = 1024;
constexpr long kSanitizerFactor = 3;
// The cast comes before the shift because 2048 << 20 is 2^31, one more than a 32-bit int can hold.
constexpr rlim_t kAddressLimitBytes = rlim_t{2048} << 20;
// The processor time every run may take, all its threads together; the sanitizer's checks make
// everything a few times slower. A run past it ends by SIGXCPU.
constexpr rlim_t kCpuBudgetSeconds = 120;
// 120 seconds in a plain build, 360 with the sanitizer.
constexpr rlim_t kCpuBudget = kAddressSanitizer ? rlim_t(kSanitizerFactor) * kCpuBudgetSeconds : kCpuBudgetSeconds;

// The programs' settings folder for every run, so that the log file a run keeps lands here and
// not among the user's own settings; removed when the suite ends.
std::string config_home()
{
    // Made at the first call and then kept, so the process id in it stays that of the process that
    // called first. run_limited therefore calls this before it forks; a first call in the child
    // would name a folder that TearDown never removes.
    static const std::string folder = testing::TempDir() + "calvera-hostile-config-" + std::to_string(::getpid());
    return folder;
}

// Removes the settings folder once, after the last test. The overload with an error code keeps a
// folder that was never created from ending the run in an exception.
class ConfigFolder final : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(config_home(), ignored);
    }
};
// The initializer does the work: it registers the environment before main starts the tests.
// GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kConfigFolder = ::testing::AddGlobalTestEnvironment(new ConfigFolder);

// What a child left behind. The exit code stays -1 when the child could not be started or waited
// for, and is 128 plus the signal number when a signal ended it, so neither can pass for a code
// the program returned on purpose in these tests.
struct ChildRun {
    int exit_code = -1;
    std::string err;
    long peak_mib = 0;
};

// Runs the program on the arguments with its standard error in a file; under the address-space
// limit unless the sanitizer, which reserves terabytes of address space, is in the build.
ChildRun run_limited(const std::vector<std::string>& args, const std::string& err_path, const std::string& in_path = {},
                     const std::string& out_path = {})
{
    const std::string config = config_home();  // named by this process, not by the child
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!kAddressSanitizer) {
            // The limits are set in the child and survive the exec, so they bind the program under
            // test and leave the test runner alone. Soft and hard limits are equal, so the program
            // can't raise its own.
            const rlimit limit{kAddressLimitBytes, kAddressLimitBytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        const rlimit cpu{kCpuBudget, kCpuBudget};
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        // The descriptors are opened close-on-exec, but the copies dup2 makes on 0, 1 and 2 are
        // not, so the program starts with the standard three and none of these extras.
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int out = out_path.empty() ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                                         : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int in = ::open(in_path.empty() ? "/dev/null" : in_path.c_str(), O_RDONLY | O_CLOEXEC);
        // 120 stands for a failed set-up and 121, below, for a failed exec. The tests expect 0, 1,
        // 3 or 7, so a broken harness can't look like a result. _exit skips the parent's exit
        // handlers and buffered output, which the child inherited.
        if (err < 0 || out < 0 || in < 0 || ::dup2(err, 2) < 0 || ::dup2(out, 1) < 0 || ::dup2(in, 0) < 0)
            ::_exit(120);
        // The strings must outlive the argument array, which only points into them. They are
        // writable copies because execv takes char* rather than const char*, and the array has to
        // end in a null pointer.
        std::vector<std::string> owned = {CALVERA_CLI_PATH};
        owned.insert(owned.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : owned)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(CALVERA_CLI_PATH, argv.data());
        ::_exit(121);
    }
    ChildRun run;
    int status = 0;
    rusage usage{};
    // wait4 instead of waitpid because it also returns the resource usage of this one child; the
    // usage of children taken as a group would mix in the peaks of earlier runs.
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return run;
    // A child killed by signal 9, for example, is reported as 137.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Linux reports the peak resident size in KiB, so this division gives MiB.
    run.peak_mib = usage.ru_maxrss / 1024;
    std::ifstream in(err_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.err = text.str();
    return run;
}

// One file of a test archive. Set stored when the test has to find or damage the text in the
// finished archive: deflated data would no longer contain it as written.
struct Entry {
    std::string name;
    std::string data;
    bool stored = false;
};

// Builds the archive in a growing memory buffer and reads it back as a string. Errors from the zip
// library are not reported, so callers pass entries with valid, distinct names.
std::string zip_of(const std::vector<Entry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // Closing the archive gives up its reference to the buffer; this extra one keeps the buffer
    // alive so that the result can be read from it afterwards.
    zip_source_keep(buffer);
    for (const auto& entry : entries) {
        // The source only points at the entry's data, with no copy, and the data is read when the
        // archive is closed. The entries must therefore stay unchanged until zip_close returns.
        const auto index = zip_file_add(archive, entry.name.c_str(),
                                        zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0), 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    zip_close(archive);
    std::string out;
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    // The buffer has been sought to its end, so the position is the archive's size; the next call
    // goes back to the start for the read.
    out.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
const std::string kPackageRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
const std::string kNumberingRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "numbering\" Target=\"numbering.xml\"/></Relationships>";

// The body goes in unescaped, so a case can pass broken XML such as a bare ampersand. The prologue
// comes before the root element, the only place where a document type with entities may stand.
std::string document_xml(const std::string& body, std::string_view prologue = "")
{
    return std::string(prologue) + "<w:document " + std::string(kW) + "><w:body>" + body + "</w:body></w:document>";
}

// A minimal docx: the relationship that names the main part, then that part, then the extra
// entries in the order given. Without an entry in word/_rels/document.xml.rels, an extra part has
// nothing that points to it.
std::string package(const std::string& body, std::vector<Entry> extra = {})
{
    std::vector<Entry> entries = {{"_rels/.rels", kPackageRels}, {"word/document.xml", document_xml(body)}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    return zip_of(entries);
}

std::string repeated(std::string_view piece, std::size_t count)
{
    std::string out;
    // Reserving the full size first avoids repeated regrowth and copying, which counts for results
    // of up to 64 MiB.
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// The openings come first and then as many closings, so depth 2 around x gives open open x close
// close. The pieces must match, since nothing checks that the result is well formed.
std::string nested(std::string_view open, std::string_view close, std::size_t depth, std::string_view inner)
{
    return repeated(open, depth) + std::string(inner) + repeated(close, depth);
}

// Patches the uncompressed size of the named entry in its local header and the central directory.
std::string declaring(std::string zip, std::string_view name, std::uint32_t size)
{
    // The bound leaves room for the 46 fixed bytes of a central directory entry, which keeps the
    // compare positions below and the patched bytes inside the string.
    for (std::size_t i = 0; i + 46 < zip.size(); ++i) {
        const bool local = zip.compare(i, 4, "PK\x03\x04") == 0 && zip.compare(i + 30, name.size(), name) == 0;
        // The name is compared as well as the signature, at offset 30 in a local header and 46 in
        // a central one, so other entries keep their sizes. It is a prefix match: an entry whose
        // name merely begins with this one would be patched too.
        const bool central = zip.compare(i, 4, "PK\x01\x02") == 0 && zip.compare(i + 46, name.size(), name) == 0;
        if (!local && !central)
            continue;
        // The uncompressed size sits at offset 22 of a local header and 24 of a central one, low
        // byte first: 1000 becomes E8 03 00 00. Both copies are changed so that they agree with
        // each other and only the data contradicts them.
        const std::size_t at = i + (local ? 22 : 24);
        for (int b = 0; b < 4; ++b)
            zip[at + b] = static_cast<char>(size >> (8 * b));
    }
    return zip;
}

// Flips a byte of a stored entry's data so that its checksum fails.
std::string damaged(std::string zip, std::string_view inside)
{
    // Searches the raw archive, so the entry must be stored and the text should occur first in the
    // part meant. If the text isn't found, the archive comes back whole. Flipping the lowest bit
    // of the first byte, such as "<" to "=", keeps every length and offset as it was.
    const auto at = zip.find(inside);
    if (at != std::string::npos)
        zip[at] = static_cast<char>(zip[at] ^ 1);
    return zip;
}

// For the info command, Opens means exit code 0 and Refused means exit code 1 with a single line
// of error.
enum class Expect { Opens, Refused };

// One row of the attack table. The name also becomes the test's name, so it may hold only letters,
// digits, spaces and hyphens, and must stay unique once the last two turn into underscores. With
// Opens, an empty err_contains means that standard error isn't checked.
struct Attack {
    std::string name;
    std::string file_name;
    std::function<std::string()> bytes;  // made only by the test that runs it
    Expect expect;
    std::string err_contains;  // a piece of the one line (refused) or of a warning line (opens)
};

// One decimal list, numId 1, which kListItem refers to. The damaged numbering case searches for
// the abstractNumId attribute with the value 0, so that text has to stay in here.
const std::string kNumbering =
    "<w:numbering " + std::string(kW) +
    "><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/></w:lvl>"
    "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";
const std::string kListItem =
    "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";

// A relationships part with a single entry; the type is only the last segment of the
// relationship's address, such as styles or footnotes.
std::string relationships(std::string_view type, std::string_view target)
{
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
           std::string(type) + "\" Target=\"" + std::string(target) + "\"/></Relationships>";
}

// Counts from 1, so ten thousand and ten styles are named S1 to S10010 and the ids past a limit
// can be worked out from their numbers.
std::string numbered(std::string_view before, std::string_view after, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += std::string(before) + std::to_string(i + 1) + std::string(after);
    return out;
}

// Searched for word for word in the program's output. The docx cases expect the docx prefix; the
// html, markdown and rtf cases expect the two texts without it.
const std::string kRowsDropped = "warning: docx: a table has more than 32767 rows; the rest are dropped";
const std::string kCellsDropped = "warning: docx: a table row has more than 63 cells; the rest are dropped";
const std::string kFlowRowsDropped = "warning: a table has more than 32767 rows; the rest are dropped";
const std::string kFlowCellsDropped = "warning: a table row has more than 63 cells; the rest are dropped";

const std::vector<Attack>& attacks()
{
    // Built at the first call and kept, so the number of tests and the lookup by index see the
    // same table. The rows hold functions, not bytes, so the table itself stays small.
    static const std::vector<Attack> all = {
        {"lying size", "lying.docx",
         [] {
             // The part inflates to a little over 64 MiB while both headers say 1000 bytes, so a
             // reader that trusted the header would exceed its budget. The next row is the
             // opposite case: a tiny part declares 300 MiB, that is 300 * 1048576 = 314572800
             // bytes, and is refused on the number alone.
             return declaring(package("<w:p><w:r><w:t>" + repeated("a", 64 << 20) + "</w:t></w:r></w:p>"),
                              "word/document.xml", 1000);
         },
         Expect::Refused, "inflates past the 1000 bytes its header declares"},
        {"declared size", "declared.docx", [] { return declaring(package("<w:p/>"), "word/document.xml", 300u << 20); },
         Expect::Refused, "declares 314572800 bytes"},
        {"entity expansion", "laughs.docx",
         [] {
             // Each level multiplies by 100: a is 100 characters, b 10,000 and c 1,000,000, so the
             // three uses of c in the body stand for 3,000,000 characters out of about 700 in the
             // declarations.
             const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"" +
                                        repeated("x", 100) + "\"><!ENTITY b \"" + repeated("&a;", 100) +
                                        "\"><!ENTITY c \"" + repeated("&b;", 100) + "\">]>";
             return zip_of({{"_rels/.rels", kPackageRels},
                            {"word/document.xml", document_xml("<w:p><w:r><w:t>&c;&c;&c;</w:t></w:r></w:p>", laughs)}});
         },
         Expect::Opens, ""},
        {"nested tables", "tables.docx",
         [] { return package(nested("<w:tbl><w:tr><w:tc>", "</w:tc></w:tr></w:tbl>", 2000, "<w:p/>")); },
         Expect::Refused, "XML nesting too deep"},
        {"nested controls", "controls.docx",
         [] { return package(nested("<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", 120, "<w:p/>")); },
         Expect::Opens, ""},
        {"nested links", "links.docx",
         [] {
             // The links lie inside one paragraph, 250 deep, and must open. The nested tables
             // above reach 2000 levels of three elements each and are refused for their depth.
             return package("<w:p>" + nested("<w:hyperlink>", "</w:hyperlink>", 250, "<w:r><w:t>x</w:t></w:r>") +
                            "</w:p>");
         },
         Expect::Opens, ""},
        {"empty paragraphs", "paragraphs.docx", [] { return package(repeated("<w:p/>", 1'100'000)); }, Expect::Refused,
         "paragraphs, runs and table cells"},
        {"runs", "runs.docx",
         [] {
             // Bold and plain runs take turns, so neighbours never have the same formatting.
             // 520,000 pairs make 1,040,000 runs in one paragraph.
             return package("<w:p>" +
                            repeated("<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>", 520'000) +
                            "</w:p>");
         },
         Expect::Refused, "limit exceeded"},
        {"cells", "cells.docx",
         // A table reads at most 32767 rows of 63 cells; cells of every row count.
         [] {
             // 12,000 rows of 50 cells stay within both table limits, so nothing is dropped first.
             // They make 600,000 cells with a paragraph in each, 1,200,000 items in all, and the
             // error names the budget that counts the two together.
             return package("<w:tbl>" + repeated("<w:tr>" + repeated("<w:tc><w:p/></w:tc>", 50) + "</w:tr>", 12'000) +
                            "</w:tbl>");
         },
         Expect::Refused, "paragraphs, runs and table cells"},
        {"list items", "list.docx",
         [] {
             // 520,000 items of a paragraph and a run each make 1,040,000 counted together. The
             // numbering part is present, so these are real list items.
             return package(repeated(kListItem, 520'000),
                            {{"word/_rels/document.xml.rels", kNumberingRels}, {"word/numbering.xml", kNumbering}});
         },
         Expect::Refused, "limit exceeded"},
        {"huge single line", "line.txt", [] { return repeated("abcdefghij", 2'000'000); }, Expect::Opens, ""},
        {"line ends", "ends.txt", [] { return std::string(2'000'000, '\n'); }, Expect::Refused,
         "more than 1000000 lines"},
        {"damaged numbering", "numbering.docx",
         [] {
             // The numbering entry is the one marked as stored, since damaged() has to find its
             // text in the archive. A part the document can do without costs a warning, not the
             // document.
             return damaged(package(kListItem, {{"word/_rels/document.xml.rels", kNumberingRels},
                                                {"word/numbering.xml", kNumbering, true}}),
                            "abstractNumId=\"0\"");
         },
         Expect::Opens, "warning: docx: zip entry word/numbering.xml unreadable: invalid Zip archive: Invalid checksum"},
        {"malformed styles", "styles.docx",
         [] {
             // The bare ampersand makes the styles part malformed while the main part is sound, so
             // the file opens and the warning names the part it ignored.
             return package("<w:p/>", {{"word/_rels/document.xml.rels",
                                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                        "relationships\"><Relationship Id=\"rId1\" Type=\"http://"
                                        "schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                                        "Target=\"styles.xml\"/></Relationships>"},
                                       {"word/styles.xml", "<w:styles " + std::string(kW) + "><w:style>a & b</w:style></w:styles>"}});
         },
         Expect::Opens, "warning: docx: ignoring unreadable styles: malformed XML: word/styles.xml: "},
        // What a fixed limit cuts opens, and says what it cut.
        {"rows past the limit", "rows.docx",
         [] { return package("<w:tbl>" + repeated("<w:tr><w:tc><w:p/></w:tc></w:tr>", 32'800) + "</w:tbl>"); },
         Expect::Opens, kRowsDropped},
        {"cells past the limit", "row.docx",
         [] { return package("<w:tbl><w:tr>" + repeated("<w:tc><w:p/></w:tc>", 70) + "</w:tr></w:tbl>"); },
         Expect::Opens, kCellsDropped},
        {"notes past the limit", "notes.docx",
         [] {
             // Ten notes more than the limit of 50,000, with ids from 1 to 50010.
             return package("<w:p/>", {{"word/_rels/document.xml.rels", relationships("footnotes", "footnotes.xml")},
                                       {"word/footnotes.xml", "<w:footnotes " + std::string(kW) + ">" +
                                                                  numbered("<w:footnote w:id=\"", "\"><w:p/></w:footnote>",
                                                                           50'010) +
                                                                  "</w:footnotes>"}});
         },
         Expect::Opens, "warning: docx: more than 50000 notes; the rest are dropped"},
        {"styles past the limit", "sheet.docx",
         [] {
             // Ten styles more than the limit of 10,000; S10001 to S10010 are the ones dropped.
             return package("<w:p/>", {{"word/_rels/document.xml.rels", relationships("styles", "styles.xml")},
                                       {"word/styles.xml", "<w:styles " + std::string(kW) + ">" +
                                                               numbered("<w:style w:type=\"paragraph\" w:styleId=\"S",
                                                                        "\"/>", 10'010) +
                                                               "</w:styles>"}});
         },
         Expect::Opens, "warning: docx: more than 10000 styles; the rest are dropped"},
        // Paragraphs that name a dropped style lose its formatting, and the warning counts them.
        {"paragraphs of styles past the limit", "named.docx",
         [] {
             // Three paragraphs name S10005, and one holds a run that names S10007: four that lose
             // a style. The paragraph with S12 lies within the limit and must not be counted, so
             // the warning has to say 4.
             return package(repeated("<w:p><w:pPr><w:pStyle w:val=\"S10005\"/></w:pPr></w:p>", 3) +
                                "<w:p><w:pPr><w:pStyle w:val=\"S12\"/></w:pPr></w:p>" +
                                "<w:p><w:r><w:rPr><w:rStyle w:val=\"S10007\"/></w:rPr><w:t>a</w:t></w:r></w:p>",
                            {{"word/_rels/document.xml.rels", relationships("styles", "styles.xml")},
                             {"word/styles.xml", "<w:styles " + std::string(kW) + ">" +
                                                     numbered("<w:style w:type=\"paragraph\" w:styleId=\"S", "\"/>",
                                                              10'010) +
                                                     "</w:styles>"}});
         },
         Expect::Opens, "warning: docx: 4 paragraphs name styles past the first 10000; they are shown without them"},
        {"html rows past the limit", "rows.html",
         [] { return "<table>" + repeated("<tr><td>a</td></tr>", 32'800) + "</table>"; }, Expect::Opens,
         kFlowRowsDropped},
        {"html cells past the limit", "row.html", [] { return "<table><tr>" + repeated("<td>a</td>", 70) + "</tr></table>"; },
         Expect::Opens, kFlowCellsDropped},
        {"markdown rows past the limit", "rows.md", [] { return "| a |\n|---|\n" + repeated("| b |\n", 32'800); },
         Expect::Opens, kFlowRowsDropped},
        {"markdown cells past the limit", "row.md",
         [] { return "|" + repeated(" a |", 70) + "\n|" + repeated("---|", 70) + "\n|" + repeated(" b |", 70) + "\n"; },
         Expect::Opens, kFlowCellsDropped},
        {"rtf cells past the limit", "row.rtf",
         [] { return "{\\rtf1\\ansi \\trowd" + numbered("\\cellx", "00", 70) + " " + repeated("a\\cell ", 70) + "\\row}"; },
         Expect::Opens, kFlowCellsDropped},
        {"rtf rows past the limit", "rows.rtf",
         [] { return "{\\rtf1\\ansi " + repeated("\\trowd\\cellx1000 a\\cell\\row\n", 32'800) + "}"; }, Expect::Opens,
         kFlowRowsDropped},
        // A JSON file that is no document is refused, not opened blank to be saved over.
        {"json object", "settings.json", [] { return std::string(R"({"name":"package","version":"1.0.0"})"); },
         Expect::Refused, "missing field `body`"},
        {"json array", "list.json", [] { return std::string("[]"); }, Expect::Refused, "missing field `body`"},
    };
    return all;
}

// One test per attack, so that a runner taking tests in parallel runs the slow ones side by side.
class HostileInput : public ::testing::TestWithParam<std::size_t> {};

// Writes one attack to a file, runs the info command on it in a child, and compares exit code,
// error output and peak memory with the row. The checks don't end the test when they fail, so the
// files are still removed at the end.
TEST_P(HostileInput, EndsCleanlyWithinTheBudget)
{
    if (kAddressSanitizer)
        std::fprintf(stderr, "address sanitizer in the build: no address-space limit, peak memory checked instead\n");
    const Attack& attack = attacks().at(GetParam());
    SCOPED_TRACE(attack.name);
    // The process id keeps two suites on one machine from writing each other's files.
    const std::string path =
        testing::TempDir() + "calvera-hostile-" + std::to_string(::getpid()) + "-" + attack.file_name;
    const std::string bytes = attack.bytes();
    {
        // The inner scope closes the stream, so the whole file is on disk before the child opens
        // it.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    const ChildRun run = run_limited({"info", path}, path + ".err");
    // Eight MiB for each whole MiB of input on top of the fixed part: the 20,000,000 bytes of the
    // huge line count as 19 MiB, which allows 1024 + 152 = 1176 MiB. Measured on the file as
    // written, so a small archive that inflates gets only the fixed part.
    long allowed = kFixedAllowanceMib + 8 * static_cast<long>(bytes.size() >> 20);
    if (kAddressSanitizer)
        allowed *= kSanitizerFactor;
    EXPECT_LE(run.peak_mib, allowed) << "of " << bytes.size() << " bytes";
    if (attack.expect == Expect::Opens) {
        EXPECT_EQ(run.exit_code, 0) << run.err;
        if (!attack.err_contains.empty()) {
            EXPECT_NE(run.err.find(attack.err_contains), std::string::npos) << run.err;
        }
    } else {
        EXPECT_EQ(run.exit_code, 1) << run.err;
        // The first line end must be the last character, which rules out a second line. Empty
        // output would satisfy this comparison, as npos equals 0 - 1, and is left to the next
        // check, which no refusal row leaves blank.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_NE(run.err.find(attack.err_contains), std::string::npos) << run.err;
    }
    std::remove(path.c_str());
    std::remove((path + ".err").c_str());
}

// The parameter is an index, not the row itself, so GoogleTest doesn't copy or print a row. A new
// row in the table gets its own test with no change here.
INSTANTIATE_TEST_SUITE_P(Attacks, HostileInput, ::testing::Range<std::size_t>(0, attacks().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in the name
                             // of a parameterized test.
                             for (char c : attacks().at(info.param).name)
                                 name += (c == ' ' || c == '-') ? '_' : c;
                             return name;
                         });

// Compares the whole of standard error, so one line more or less fails the test. The convert
// command ends in code 3 for input it can't read, where info ends in 1, and in 0 when it leaves
// out a damaged side part and still writes its output.
TEST(DamagedInput, ConvertNamesThePartAndKeepsToItsExitCodes)
{
    const std::string dir = testing::TempDir();
    const std::string numbering =
        "<w:numbering " + std::string(kW) + "><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>";
    struct Case {
        std::string name;
        std::string bytes;
        int exit_code;
        std::vector<std::string> lines;  // standard error, line by line
    };
    // The checksum rows mark their damaged part as stored, so that damaged() can find it. The
    // legacy document is the eight-byte signature plus 504 zeros, exactly one 512-byte header,
    // which is recognized as a compound file and then fails on its block sizes.
    const Case cases[] = {
        {"main part checksum.docx",
         damaged(zip_of({{"_rels/.rels", kPackageRels}, {"word/document.xml", document_xml("<w:p/>"), true}}), "<w:body>"),
         3,
         {"calvera-cli: input: not a valid zip package: part word/document.xml is damaged: invalid Zip archive: Invalid "
          "checksum"}},
        {"unbound root.docx",
         zip_of({{"word/document.xml", "<x:document " + std::string(kW) + "><w:body/></x:document>"}}), 3,
         {"calvera-cli: input: malformed XML: word/document.xml: the root element's prefix is not bound to a namespace"}},
        {"not well-formed.docx", zip_of({{"word/document.xml", document_xml("<w:p>a & b</w:p>")}}), 3,
         {"calvera-cli: input: malformed XML: word/document.xml: an ampersand in text does not begin a complete "
          "reference"}},
        {"legacy.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'), 3,
         {"calvera-cli: input: not a Word document (compound file): Unreasonable block sizes"}},
        {"damaged numbering.docx",
         damaged(package("<w:p/>", {{"word/_rels/document.xml.rels", kNumberingRels}, {"word/numbering.xml", numbering, true}}),
                 "abstractNumId w:val"),
         0,
         {"calvera-cli: warning: docx: zip entry word/numbering.xml unreadable: invalid Zip archive: Invalid checksum",
          "wrote " + dir + "calvera-converted.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + c.name;
        {
            std::ofstream out(path, std::ios::binary);
            out << c.bytes;
        }
        const ChildRun run = run_limited({"convert", path, dir + "calvera-converted.txt"}, path + ".err");
        EXPECT_EQ(run.exit_code, c.exit_code);
        std::string expected;
        for (const auto& line : c.lines)
            expected += line + "\n";
        EXPECT_EQ(run.err, expected);
        std::remove(path.c_str());
        std::remove((path + ".err").c_str());
    }
    std::remove((dir + "calvera-converted.txt").c_str());
}

// Paragraphs of ideographs drawn at random, nearly every one a glyph of its own: long enough that
// the PDF is drawn by several writers at once, each meeting glyphs the others meet as well.
std::vector<std::string> ideograph_paragraphs()
{
    // A fixed seed, so repeated runs of one build draw the same text and a failure can be
    // repeated.
    std::mt19937 random(11);
    std::uniform_int_distribution<std::uint32_t> ideograph(0x4E00, 0x9FFF);
    std::uniform_int_distribution<std::size_t> length(50, 400);
    std::vector<std::string> paragraphs(750);
    for (auto& text : paragraphs) {
        for (std::size_t n = length(random); n > 0; --n) {
            // Every value in this range takes three bytes in UTF-8, so one pattern is enough:
            // U+4E00 becomes E4 B8 80. A wider range would need the other lengths and would have
            // to avoid the surrogates.
            const std::uint32_t c = ideograph(random);
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return paragraphs;
}

TEST(HostileOutput, ManyDistinctIdeographsExportToPdf)
{
    const std::vector<std::string> paragraphs = ideograph_paragraphs();
    std::string text;
    std::string body;
    for (const auto& paragraph : paragraphs) {
        text += paragraph + "\n";
        body += "<w:p><w:r><w:t>" + paragraph + "</w:t></w:r></w:p>";
    }
    const std::string dir = testing::TempDir() + "calvera-hostile-" + std::to_string(::getpid()) + "-";
    // The same paragraphs go in as plain text and as a docx, so two readers feed the same drawing
    // work.
    for (const auto& [name, bytes] : {std::pair{std::string("ideographs.txt"), text},
                                      std::pair{std::string("ideographs.docx"), package(body)}}) {
        SCOPED_TRACE(name);
        const std::string path = dir + name;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the child starts.
        std::ofstream(path, std::ios::binary) << bytes;
        const std::string pdf = path + ".pdf";
        // Under the processor budget and the test's own time-out: writers that wait on each other
        // for good would end in neither.
        const ChildRun run = run_limited({"convert", path, pdf}, path + ".err");
        EXPECT_EQ(run.exit_code, 0) << run.err;
        // An exact match, so a warning printed beside the success line fails the test too.
        EXPECT_EQ(run.err, "wrote " + pdf + "\n");
        std::ifstream written(pdf, std::ios::binary);
        std::string head(5, '\0');
        written.read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-");
        for (const std::string& file : {path, pdf, path + ".err"})
            std::remove(file.c_str());
    }
}

// Twenty million characters in one paragraph: laid out a window of text at a time, it converts to
// PDF and to text under the address-space limit, its peak within what an open of the file may take.
TEST(HostileOutput, AHugeParagraphConvertsWithinTheBudget)
{
    const std::string path = testing::TempDir() + "calvera-hostile-" + std::to_string(::getpid()) + "-paragraph.txt";
    const std::string text = repeated("abcdefghij", 2'000'000);
    std::ofstream(path, std::ios::binary) << text;
    // The same allowance as for opening: 1024 + 8 * 19 = 1176 MiB without the sanitizer.
    long allowed = kFixedAllowanceMib + 8 * static_cast<long>(text.size() >> 20);
    if (kAddressSanitizer)
        allowed *= kSanitizerFactor;
    for (const std::string extension : {".pdf", ".txt"}) {
        SCOPED_TRACE(extension);
        const std::string out = path + extension;
        const ChildRun run = run_limited({"convert", path, out}, path + ".err");
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.err, "wrote " + out + "\n");
        EXPECT_LE(run.peak_mib, allowed);
        std::ifstream written(out, std::ios::binary);
        std::string head(5, '\0');
        written.read(head.data(), 5);
        // The text output must begin with the input's first five letters, the PDF with its
        // signature.
        EXPECT_EQ(head, extension == ".pdf" ? "%PDF-" : "abcde");
        std::remove(out.c_str());
    }
    std::remove(path.c_str());
    std::remove((path + ".err").c_str());
}

// A damaged compound file makes the compound-file library complain, once per block it cannot
// find; none of that may reach standard error beside the one line of the failure.
TEST(DamagedInput, ALegacyDocumentFailsInOneLine)
{
    const std::string corpus = std::string(CALVERA_CORPUS_DIR) + "/doc/poi__Bug47731.doc";
    std::ifstream source(corpus, std::ios::binary);
    if (!source)
        GTEST_SKIP() << "no test corpus at " << corpus;
    std::string bytes((std::istreambuf_iterator<char>(source)), {});
    // Makes sure that the cut below really removes something; otherwise a shorter file would pass
    // through whole and the expected failure would not come.
    ASSERT_GT(bytes.size(), 20'000u);
    const std::string dir = testing::TempDir();
    const std::string path = dir + "calvera-hostile-" + std::to_string(::getpid()) + "-cut.doc";
    std::ofstream(path, std::ios::binary) << bytes.substr(0, 20'000);
    const ChildRun failed = run_limited({"convert", path, dir + "calvera-cut.txt"}, path + ".err");
    EXPECT_EQ(failed.exit_code, 3);
    EXPECT_EQ(failed.err.find('\n'), failed.err.size() - 1) << "one line: " << failed.err;
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // beginning of the line.
    EXPECT_EQ(failed.err.rfind("calvera-cli: input: ", 0), 0u) << failed.err;
    // A document whose reader notes what it passed over converts with nothing on standard error
    // but the line that says so: the notes go to the log.
    const ChildRun whole = run_limited({"convert", std::string(CALVERA_CORPUS_DIR) + "/doc/poi__watermark.doc",
                                        dir + "calvera-cut.txt"},
                                       path + ".err");
    EXPECT_EQ(whole.exit_code, 0);
    EXPECT_EQ(whole.err, "wrote " + dir + "calvera-cut.txt\n");
    // run_limited points XDG_CONFIG_HOME at this folder, so the child's log lands here. The folder
    // serves the runs of the whole process, so the check looks for the message anywhere in the
    // log.
    std::ifstream log(config_home() + "/calvera/logs/calvera-cli.log");
    const std::string logged((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(logged.find(" WARN  [main] scribova_docbin::media: docbin: picture at CP "), std::string::npos) << logged;
    for (const std::string& file : {path, path + ".err", dir + "calvera-cut.txt"})
        std::remove(file.c_str());
}

TEST(DamagedInput, TheAutomationServerShowsWhatTheReaderLeftOut)
{
    const std::string dir = testing::TempDir();
    const std::string path = dir + "calvera-mcp-damaged.docx";
    {
        const std::string styles = "<w:styles " + std::string(kW) + "><w:style>a & b</w:style></w:styles>";
        std::ofstream out(path, std::ios::binary);
        out << package("<w:p/>", {{"word/_rels/document.xml.rels",
                                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                   "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                   "2006/relationships/styles\" Target=\"styles.xml\"/></Relationships>"},
                                  {"word/styles.xml", styles}});
    }
    {
        // The request is one JSON object on one line. The server reads it from the file as its
        // standard input and must end with code 0 when the file runs out.
        std::ofstream in(path + ".in");
        in << R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"open_document","arguments":{"path":")"
           << path << "\"}}}\n";
    }
    const ChildRun run = run_limited({"mcp"}, path + ".err", path + ".in", path + ".out");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::ifstream answer(path + ".out");
    std::stringstream text;
    text << answer.rdbuf();
    // Looks in the answer on standard output, not in standard error: a client of the server sees
    // only the answer, so the warning has to travel in it.
    EXPECT_NE(text.str().find("warnings"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("ignoring unreadable styles: malformed XML: word/styles.xml"), std::string::npos)
        << text.str();
    for (const char* suffix : {"", ".in", ".out", ".err"})
        std::remove((path + suffix).c_str());
}

// Runs a checking tool with its arguments as a vector, no shell in between; its exit status.
int run_checker(const std::vector<std::string>& args)
{
    // A tool that isn't installed makes the exec fail and gives 121, so the calling test fails
    // instead of passing unchecked. A failed fork or wait, or a tool killed by a signal, gives -1.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0)
            ::_exit(120);
        std::vector<std::string> owned = args;
        std::vector<char*> argv;
        for (auto& a : owned)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(121);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Characters that the PDF writer's own library refuses as they stand: noncharacters in the text,
// in a heading that becomes an outline entry and in the title, and a bookmark name holding a NUL,
// quotes, a backslash and a parenthesis. Each export must still end in a sound file.
TEST(HostileExport, CharactersThePdfLibraryRefusesStillMakeASoundFile)
{
    const std::string dir = testing::TempDir() + "calvera-hostile-" + std::to_string(::getpid()) + "-";
    // Like kPackageRels, with a second relationship to the core properties, through which the
    // title and the author are found.
    const std::string core_rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"word/document.xml\"/><Relationship Id=\"rId2\" Type=\"http://"
        "schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
        "Target=\"docProps/core.xml\"/></Relationships>";
    // The title holds U+FDD0 and the author is nothing but U+1FFFF, both written as UTF-8 bytes.
    const std::string core =
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>A \xef\xb7\x90 title</dc:title>"
        "<dc:creator>\xf0\x9f\xbf\xbf</dc:creator></cp:coreProperties>";
    // U+FDD0 and U+1FFFF may stand in XML; U+FFFF and NUL reach the model through the other readers.
    const std::string heading = "<w:p><w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr><w:bookmarkStart w:id=\"1\" "
                                "w:name=\"it's\\)\"/><w:r><w:t>Head \xef\xb7\x90 and \xf0\x9f\xbf\xbf</w:t></w:r>"
                                "<w:bookmarkEnd w:id=\"1\"/></w:p><w:p><w:hyperlink w:anchor=\"it's\\)\"><w:r>"
                                "<w:t>back \xf0\x9f\xbf\xbf</w:t></w:r></w:hyperlink></w:p>";
    // A raw string, so the backslashes reach the JSON parser, which turns the escapes into a, NUL,
    // b, a quote, a backslash, a parenthesis and a double quote.
    const std::string nul_name = R"("a\u0000b'\\)\"")";
    // The two U+FFFC characters hold the places of the two objects, the start and end of the
    // bookmark. Run lengths count UTF-8 bytes: 3 + 5 + 3 + 2 + 3 = 16 for the first paragraph, 4
    // for "link". The link target is "#" and the bookmark's name, so the two must be kept the
    // same.
    const std::string json =
        R"({"body": [{"kind": "para", "text": "\ufffcHead \uffff x\ufffc", "runs": [{"len": 16}], )"
        R"("props": {"outlineLevel": 0}, "objects": [{"type": "bookmarkStart", "name": )" + nul_name +
        R"(}, {"type": "bookmarkEnd", "name": )" + nul_name +
        R"(}]}, {"kind": "para", "text": "link", "runs": [{"len": 4, "props": {"link": "#a\u0000b'\\)\""}}]}]})";
    struct Case {
        std::string file_name;
        std::string bytes;
    };
    const Case cases[] = {
        {"noncharacters.docx",
         zip_of({{"_rels/.rels", core_rels}, {"word/document.xml", document_xml(heading)}, {"docProps/core.xml", core}})},
        {"noncharacters.txt", "text \xef\xbf\xbf and \xef\xbf\xbe and \xf0\x9f\xbf\xbf end\n"},
        {"bookmark.json", json},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file_name);
        const std::string path = dir + c.file_name;
        const std::string out = path + ".pdf";
        {
            std::ofstream file(path, std::ios::binary);
            file << c.bytes;
        }
        const ChildRun run = run_limited({"convert", path, out}, path + ".err");
        EXPECT_EQ(run.exit_code, 0) << run.err;
        // qpdf returns 0 only when it finds neither errors nor warnings in the file's structure.
        // That says nothing about the text, which is why pdftotext extracts it next.
        EXPECT_EQ(run_checker({"qpdf", "--check", out}), 0);
        EXPECT_EQ(run_checker({"pdftotext", out, path + ".txt"}), 0);
        std::ifstream text(path + ".txt", std::ios::binary);
        std::stringstream extracted;
        extracted << text.rdbuf();
        // What the file could not hold reads as the replacement character, and the rest as it was.
        EXPECT_NE(extracted.str().find("\xef\xbf\xbd"), std::string::npos) << extracted.str();
        for (const char* suffix : {"", ".pdf", ".err", ".txt"})
            std::remove((path + suffix).c_str());
    }
}

TEST(DamagedInput, ASaveOverACutDocumentSaysWhatWasCut)
{
    const std::string dir = testing::TempDir();
    const std::string path = dir + "calvera-mcp-cut-" + std::to_string(::getpid()) + ".docx";
    const std::string copy = dir + "calvera-mcp-cut-" + std::to_string(::getpid()) + "-copy.docx";
    std::ofstream(path, std::ios::binary) << package("<w:tbl><w:tr>" + repeated("<w:tc><w:p/></w:tc>", 70) + "</w:tr></w:tbl>");
    {
        std::ofstream in(path + ".in");
        // Appends one request per line, as the server reads them. The arguments must already be a
        // JSON object, since they are inserted as they stand.
        const auto call = [&](int id, std::string_view tool, const std::string& arguments) {
            in << R"({"jsonrpc":"2.0","id":)" << id << R"(,"method":"tools/call","params":{"name":")" << tool
               << R"(","arguments":)" << arguments << "}}\n";
        };
        // The order is the test: open, save over the source, save to a copy, then save with no
        // path again. That last one goes to the copy, because the save before it made the copy the
        // document's file.
        call(1, "open_document", R"({"path":")" + path + "\"}");
        call(2, "save_document", "{}");
        call(3, "save_document", R"({"path":")" + copy + "\"}");
        call(4, "save_document", "{}");
    }
    const ChildRun run = run_limited({"mcp"}, path + ".err", path + ".in", path + ".out");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::ifstream answer(path + ".out");
    std::vector<std::string> lines;
    for (std::string line; std::getline(answer, line);)
        lines.push_back(line);
    // Must stop the test when it fails, because the checks below index the four answers, which are
    // expected in the order of the requests.
    ASSERT_EQ(lines.size(), 4u);
    const std::string cut = "a table row has more than 63 cells; the rest are dropped";
    // The open says it, and so does the save that writes over the file it came from; a save to
    // another file, and the saves of that file after it, cut nothing.
    EXPECT_NE(lines[0].find(cut), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(cut), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].find(cut), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].find(cut), std::string::npos) << lines[3];
    for (const std::string& file : {path, copy, path + ".in", path + ".out", path + ".err"})
        std::remove(file.c_str());
}

TEST(OutOfMemory, EndsInOneLineAndTheInternalCode)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer aborts on allocation failure and ignores the address-space limit";
    // Under a limit far below what opening needs, the allocation fails inside the reader.
    const std::string path = testing::TempDir() + "calvera-hostile-" + std::to_string(::getpid()) + "-oom.docx";
    {
        std::ofstream out(path, std::ios::binary);
        // 400,000 short paragraphs make a small archive, since repeated text deflates well, but a
        // large document in memory.
        out << package(repeated("<w:p><w:r><w:t>some words in a paragraph</w:t></w:r></w:p>", 400'000));
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // 160 MiB of address space must let the program start and still be too little for the
        // document. run_limited sets a fixed 2 GiB and so can't be used here; this child is set up
        // by hand.
        const rlimit limit{rlim_t{160} << 20, rlim_t{160} << 20};
        ::setrlimit(RLIMIT_AS, &limit);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const int err = ::open((path + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(null, 1);
        ::dup2(err, 2);
        // execv wants writable strings, hence an array and not a pointer to a literal, and a copy
        // of the path.
        char info[] = "info";
        std::string owned = path;
        char* argv[] = {const_cast<char*>(CALVERA_CLI_PATH), info, owned.data(), nullptr};
        ::execv(CALVERA_CLI_PATH, argv);
        ::_exit(121);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit status has a meaning only after a normal exit, so a child ended by a signal, as an
    // uncaught exception would end it, stops the test here with the signal's number.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // 7 is the code for internal failures, kept apart from the 1 and 3 that the other tests expect
    // for bad input.
    EXPECT_EQ(WEXITSTATUS(status), 7);
    std::ifstream in(path + ".err");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "calvera-cli: internal: out of memory\n");
    std::remove(path.c_str());
    std::remove((path + ".err").c_str());
}

}

namespace {

// Peak resident memory a long plain text may take on its way to PDF. Pages are laid out, drawn and
// written a few at a time, so the peak is the program and a window of pages, not a whole layout
// (which took over three times as much for this text, growing with every page).
constexpr long kLongTextPeakMib = 400;
// Has its own figure, 3.5 times the plain one, and doesn't use kSanitizerFactor.
constexpr long kLongTextPeakMibSanitized = 1400;
constexpr int kLongTextParagraphs = 100'000;

// Shows that memory doesn't follow the length of the text: the bound is a constant, unlike the
// allowances above that grow with the input. Raising the paragraph count should need no change to
// it.
TEST(HostileExport, AHundredThousandParagraphsBecomePdfWithinAFixedBudget)
{
    const std::string path =
        testing::TempDir() + "calvera-hostile-" + std::to_string(::getpid()) + "-long.txt";
    {
        std::ofstream out(path, std::ios::binary);
        // Seeded, and used through the remainder below rather than a distribution, whose results
        // differ between standard libraries, so the text is the same everywhere.
        std::mt19937 random(7);
        const char* const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
        for (int p = 0; p < kLongTextParagraphs; ++p) {
            // Five words to a paragraph, with a space before each but the first, so no line begins
            // or ends in a blank.
            for (int w = 0; w < 5; ++w)
                out << (w > 0 ? " " : "") << words[random() % std::size(words)];
            out << '\n';
        }
    }
    const std::string pdf = path + ".pdf";
    const ChildRun run = run_limited({"convert", path, pdf}, path + ".err");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "wrote " + pdf + "\n");
    EXPECT_LE(run.peak_mib, kAddressSanitizer ? kLongTextPeakMibSanitized : kLongTextPeakMib);
    // The pages are written a few at a time, so the structure of the finished file is checked as
    // well as its size in memory.
    EXPECT_EQ(run_checker({"qpdf", "--check", pdf}), 0);
    for (const std::string& file : {path, pdf, path + ".err"})
        std::remove(file.c_str());
}

}
