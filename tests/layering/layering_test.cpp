// The shape of the tree, checked on its sources: dependencies point one way, errors cannot be
// dropped silently, and the model's bounds have one home.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>
#include "test_paths.h"

namespace {

namespace stdfs = std::filesystem;

const stdfs::path kRoot = CALVERA_SOURCE_DIR;

// The module graph, lowest first; a module may include only modules of a lower rank than its own.
// Modules of one rank are siblings and stay apart. Modules not written yet already have their
// place, so that they are checked from their first file on.
const std::map<std::string, int, std::less<>> kRanks = {
    {"base", 0},
    // The ZIP reader: the document formats and the pack installers both unpack archives.
    {"zip", 1},
    {"json", 1},
    // The pinned downloads and archive installs every kind of pack goes through.
    {"packs", 2},
    {"doc", 2},
    {"xml", 3},
    {"jsonform", 3},
    {"fonts", 3},
    {"formats", 4},
    {"docx", 4},
    {"docbin", 4},
    {"proof", 4},
    // The components under norvel/, named by their first folder there.
    {"engines", 4},
    {"docstore", 4},
    {"ocr", 4},
    {"translate", 4},
    {"ai-config", 4},
    {"templates", 4},
    {"feedback", 4},
    {"icons", 4},
    {"layout", 5},
    {"metafile", 6},
    // The PDF writer draws through the rasteriser's cairo painter, so it sits above it.
    {"render", 7},
    {"pdf", 8},
    {"engine", 9},
    {"mcp", 10},
    {"zotero", 10},
    {"ui", 10},
};
constexpr int kAppRank = 11;

std::string read_text(const stdfs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool is_source(const stdfs::path& path)
{
    const auto extension = path.extension();
    return extension == ".h" || extension == ".cpp" || extension == ".inc";
}

std::vector<stdfs::path> sources_under(const stdfs::path& folder)
{
    std::vector<stdfs::path> out;
    if (!stdfs::is_directory(folder))
        return out;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && is_source(entry.path()))
            out.push_back(entry.path());
    }
    return out;
}

// The quoted includes of a file, with their line numbers.
std::vector<std::pair<int, std::string>> quoted_includes(const std::string& text)
{
    std::vector<std::pair<int, std::string>> out;
    std::stringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::string_view rest(line);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        if (!rest.starts_with("#include \""))
            continue;
        rest.remove_prefix(10);
        const auto end = rest.find('"');
        if (end != std::string_view::npos)
            out.emplace_back(number, std::string(rest.substr(0, end)));
    }
    return out;
}

std::string first_component(std::string_view include)
{
    return std::string(include.substr(0, include.find('/')));
}

// Checks one file that belongs to a module of rank `rank` (named `module`, empty for programs).
void check_includes(const stdfs::path& file, std::string_view module, int rank, std::vector<std::string>& faults)
{
    for (const auto& [line, include] : quoted_includes(read_text(file))) {
        // A program's own headers sit beside its sources.
        if (stdfs::exists(file.parent_path() / include))
            continue;
        const std::string target = first_component(include);
        const std::string where = stdfs::relative(file, kRoot).string() + ":" + std::to_string(line) + ": ";
        const auto found = kRanks.find(target);
        if (found == kRanks.end()) {
            faults.push_back(where + "\"" + include + "\" names no module of the graph");
            continue;
        }
        if (target == module)
            continue;
        if (found->second >= rank)
            faults.push_back(where + std::string(module.empty() ? "the program" : module) + " may not include " +
                             target);
    }
}

TEST(Layering, ModulesIncludeOnlyTheModulesBelowThem)
{
    ASSERT_TRUE(stdfs::is_directory(kRoot / "src"));
    std::vector<std::string> faults;
    for (const auto& entry : stdfs::directory_iterator(kRoot / "src")) {
        if (!entry.is_directory())
            continue;
        const std::string module = entry.path().filename().string();
        const auto found = kRanks.find(module);
        if (found == kRanks.end()) {
            faults.push_back("src/" + module + " has no place in the module graph");
            continue;
        }
        for (const auto& file : sources_under(entry.path()))
            check_includes(file, module, found->second, faults);
    }
    if (stdfs::is_directory(kRoot / "norvel")) {
        for (const auto& entry : stdfs::directory_iterator(kRoot / "norvel")) {
            if (!entry.is_directory())
                continue;
            const std::string component = entry.path().filename().string();
            const auto found = kRanks.find(component);
            if (found == kRanks.end()) {
                faults.push_back("norvel/" + component + " has no place in the module graph");
                continue;
            }
            for (const auto& file : sources_under(entry.path()))
                check_includes(file, component, found->second, faults);
        }
    }
    for (const auto& file : sources_under(kRoot / "apps"))
        check_includes(file, "", kAppRank, faults);
    EXPECT_EQ(faults, std::vector<std::string>{});
}

TEST(Layering, TheCheckCatchesAnUpwardInclude)
{
    const stdfs::path folder = stdfs::path(testing::TempDir()) / "calvera-layering";
    stdfs::create_directories(folder);
    const stdfs::path file = folder / "upward.cpp";
    std::ofstream(file) << "#include \"doc/document.h\"\n#include \"engine/session.h\"\n#include \"nowhere/x.h\"\n";
    std::vector<std::string> faults;
    check_includes(file, "doc", kRanks.at("doc"), faults);
    ASSERT_EQ(faults.size(), 2U);
    EXPECT_NE(faults[0].find("doc may not include engine"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("names no module"), std::string::npos) << faults[1];
    faults.clear();
    // Siblings stay apart too.
    check_includes(file, "formats", kRanks.at("formats"), faults);
    EXPECT_EQ(faults.size(), 2U);
    stdfs::remove_all(folder);
}

bool is_word_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A quote inside a number (6'488'064) separates digits and opens no character literal; one after
// a prefix such as u8 does.
bool is_digit_separator(const std::string& text, std::size_t at)
{
    std::size_t start = at;
    while (start > 0 && (is_word_char(text[start - 1]) || text[start - 1] == '.' || text[start - 1] == '\''))
        --start;
    return start < at && is_digit(text[start]);
}

// Text with comments and string literals blanked out, lines kept.
std::string code_only(const std::string& text)
{
    std::string out = text;
    for (std::size_t i = 0; i < out.size();) {
        if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n')
                out[i++] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            const auto end = out.find("*/", i + 2);
            const auto stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i) {
                if (out[i] != '\n')
                    out[i] = ' ';
            }
        } else if (out.compare(i, 3, "R\"(") == 0) {
            const auto end = out.find(")\"", i + 3);
            const auto stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i) {
                if (out[i] != '\n')
                    out[i] = ' ';
            }
        } else if (out[i] == '\'' && is_digit_separator(out, i)) {
            ++i;
        } else if (out[i] == '"' || out[i] == '\'') {
            const char quote = out[i++];
            while (i < out.size() && out[i] != quote && out[i] != '\n') {
                if (out[i] == '\\' && i + 1 < out.size())
                    out[i++] = ' ';
                out[i++] = ' ';
            }
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

// A declaration or definition that begins a line with a result type ("Result<...>",
// "FileResult<...>", "tl::expected<...>", qualified or not, after any specifiers) followed by a
// function name: the name, or none.
std::optional<std::string> result_function(std::string_view line, bool& has_attribute)
{
    has_attribute = false;
    auto skip_space = [&] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
    };
    skip_space();
    if (line.starts_with("[[nodiscard]]")) {
        has_attribute = true;
        line.remove_prefix(13);
        skip_space();
    }
    for (bool again = true; again;) {
        again = false;
        for (std::string_view word : {"static ", "inline ", "virtual ", "constexpr ", "friend ", "extern "}) {
            if (line.starts_with(word)) {
                line.remove_prefix(word.size());
                skip_space();
                again = true;
            }
        }
    }
    // The type: qualified names, then the template's angle brackets.
    std::size_t at = 0;
    std::string_view last_name;
    while (true) {
        const std::size_t start = at;
        while (at < line.size() && is_word_char(line[at]))
            ++at;
        if (at == start)
            return std::nullopt;
        last_name = line.substr(start, at - start);
        if (line.substr(at, 2) != "::")
            break;
        at += 2;
    }
    if (last_name != "Result" && last_name != "FileResult" && last_name != "expected")
        return std::nullopt;
    if (at >= line.size() || line[at] != '<')
        return std::nullopt;
    int depth = 0;
    for (; at < line.size(); ++at) {
        if (line[at] == '<')
            ++depth;
        else if (line[at] == '>' && --depth == 0)
            break;
    }
    if (depth != 0)
        return std::nullopt;
    ++at;
    while (at < line.size() && line[at] == ' ')
        ++at;
    const std::size_t name_start = at;
    while (at < line.size() && (is_word_char(line[at]) || line[at] == ':'))
        ++at;
    if (at == name_start || at >= line.size() || line[at] != '(')
        return std::nullopt;
    return std::string(line.substr(name_start, at - name_start));
}

TEST(Layering, FunctionsReturningResultsAreNodiscard)
{
    // tl::expected carries no [[nodiscard]] of its own, so every function that returns one says
    // it: a dropped error is then a warning. Definitions of functions declared in a header (and
    // members defined out of line) inherit it from the declaration.
    struct Found {
        std::string where;
        std::string name;
        bool attribute;
        bool header;
    };
    std::vector<Found> found;
    std::set<std::string> declared_in_headers;
    std::vector<stdfs::path> files = sources_under(kRoot / "apps");
    for (const auto& entry : stdfs::directory_iterator(kRoot / "src")) {
        if (entry.is_directory()) {
            for (auto& file : sources_under(entry.path()))
                files.push_back(std::move(file));
        }
    }
    for (const auto& file : files) {
        const bool header = file.extension() == ".h";
        std::stringstream lines(code_only(read_text(file)));
        std::string previous;
        int number = 0;
        for (std::string line; std::getline(lines, line); previous = line) {
            ++number;
            bool attribute = false;
            const auto name = result_function(line, attribute);
            if (!name || line.find("using ") != std::string::npos)
                continue;
            attribute = attribute || previous.find("[[nodiscard]]") != std::string::npos;
            const std::string where = stdfs::relative(file, kRoot).string() + ":" + std::to_string(number);
            if (header) {
                const auto colon = name->rfind(':');
                declared_in_headers.insert(colon == std::string::npos ? *name : name->substr(colon + 1));
            }
            found.push_back({where, *name, attribute, header});
        }
    }
    std::vector<std::string> missing;
    for (const auto& f : found) {
        if (f.attribute)
            continue;
        if (!f.header && (f.name.find("::") != std::string::npos || declared_in_headers.contains(f.name)))
            continue;
        missing.push_back(f.where + ": " + f.name);
    }
    EXPECT_GT(found.size(), 100U);
    EXPECT_EQ(missing, std::vector<std::string>{});
}

// The model's bounds have one home, doc/props/bounds.h: a copy written as a number elsewhere keeps
// its old value the day the bound changes. These are the largest length (1584 points, and the same
// length in EMUs and in 4096ths of a point) and the largest font size (1638 points, 3276
// half-points), whole numbers with or without a zero fraction, suffix or digit separators.
const std::set<std::string, std::less<>> kBoundLiterals = {"1584", "20116800", "6488064", "1638", "3276"};
constexpr std::string_view kBoundsHeader = "src/doc/props/bounds.h";

// The bound literals in the code of `text` (comments and strings aside), each as "where:line: ...".
std::vector<std::string> bare_bounds(const std::string& text, const std::string& where)
{
    std::vector<std::string> faults;
    const std::string code = code_only(text);
    int line = 1;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '\n') {
            ++line;
            continue;
        }
        if (!is_digit(code[i]) || (i > 0 && (is_word_char(code[i - 1]) || code[i - 1] == '.')))
            continue;
        std::string whole;
        std::size_t at = i;
        for (; at < code.size() && (is_digit(code[at]) || code[at] == '\''); ++at) {
            if (code[at] != '\'')
                whole += code[at];
        }
        bool zero_fraction = true;
        if (at < code.size() && code[at] == '.') {
            for (++at; at < code.size() && (is_digit(code[at]) || code[at] == '\''); ++at)
                zero_fraction = zero_fraction && (code[at] == '0' || code[at] == '\'');
        }
        // The literal's suffix or exponent, so that its digits are not read as a second number.
        const bool exponent = at < code.size() && (code[at] == 'e' || code[at] == 'E');
        while (at < code.size() && is_word_char(code[at]))
            ++at;
        if (!exponent && zero_fraction && kBoundLiterals.contains(whole))
            faults.push_back(where + ":" + std::to_string(line) + ": " + whole +
                             " is a bound of doc/props/bounds.h; use its name");
        i = at - 1;
    }
    return faults;
}

// What `check` finds in the sources of the programs and modules, `home` (the one file allowed)
// aside; the components under norvel/ too when asked.
template <typename Check>
std::vector<std::string> faults_outside(std::string_view home, bool with_components, Check check)
{
    std::vector<stdfs::path> files = sources_under(kRoot / "apps");
    for (const char* top : {"src", "norvel"}) {
        if (top == std::string_view("norvel") && !with_components)
            continue;
        for (auto& file : sources_under(kRoot / top))
            files.push_back(std::move(file));
    }
    EXPECT_GT(files.size(), 100U);
    std::vector<std::string> faults;
    for (const auto& file : files) {
        const std::string where = stdfs::relative(file, kRoot).string();
        if (where == home)
            continue;
        for (auto& fault : check(read_text(file), where))
            faults.push_back(std::move(fault));
    }
    return faults;
}

TEST(Layering, BoundsAreWrittenOnlyInTheBoundsHeader)
{
    EXPECT_EQ(faults_outside(kBoundsHeader, false, bare_bounds), std::vector<std::string>{});
}

TEST(Layering, TheCheckCatchesABareBound)
{
    const std::string text = "float a = 1584;\n"
                             "float b = std::min(x, 1584.0f), c = 1638.0;\n"
                             "auto d = 6'488'064 + 3276 + 20116800U;\n"
                             "// 1584 in a comment, \"1584\" in a string and u8'1' are not code\n"
                             "auto e = 15840 + 0.1584 + 1584.5 + x1584 + 1584e2 + 0x1584 + 11584;\n";
    EXPECT_EQ(bare_bounds(text, "src/x.cpp"),
              (std::vector<std::string>{
                  "src/x.cpp:1: 1584 is a bound of doc/props/bounds.h; use its name",
                  "src/x.cpp:2: 1584 is a bound of doc/props/bounds.h; use its name",
                  "src/x.cpp:2: 1638 is a bound of doc/props/bounds.h; use its name",
                  "src/x.cpp:3: 6488064 is a bound of doc/props/bounds.h; use its name",
                  "src/x.cpp:3: 3276 is a bound of doc/props/bounds.h; use its name",
                  "src/x.cpp:3: 20116800 is a bound of doc/props/bounds.h; use its name",
              }));
}

// The WordprocessingML names have one home too, doc/props/wordml_names.h: a name copied as a
// literal into a reader and a writer drifts, and a misspelt one silently reads nothing. A literal
// is flagged when its text begins with "w:"; markup that merely contains such a name ("<w:r>") and
// comments that mention one are not.
constexpr std::string_view kWordNamesHeader = "src/doc/props/wordml_names.h";

std::vector<std::string> wordml_literals(const std::string& text, const std::string& where)
{
    std::vector<std::string> faults;
    // code_only keeps the quotes of each string literal and blanks what lies between them, so the
    // quotes left pair up as the literals' ends.
    const std::string code = code_only(text);
    int line = 1;
    bool open = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '\n') {
            ++line;
            open = false;
        } else if (code[i] == '"') {
            if (!open && text.compare(i + 1, 2, "w:") == 0)
                faults.push_back(where + ":" + std::to_string(line) + ": a \"w:\" literal; name it in " +
                                 std::string(kWordNamesHeader));
            open = !open;
        }
    }
    return faults;
}

TEST(Layering, WordNamesAreSpeltOnlyInTheNamesHeader)
{
    EXPECT_EQ(faults_outside(kWordNamesHeader, true, wordml_literals), std::vector<std::string>{});
}

TEST(Layering, TheCheckCatchesAWordNameLiteral)
{
    const std::string text = "auto a = node.attr(\"w:val\");\n"
                             "// \"w:val\" in a comment\n"
                             "auto b = \"<w:r>\" + std::string(\"x\") + \"w:\";\n"
                             "auto c = '\"'; auto d = R\"(\"w:t\")\"; auto e = w::kVal;\n";
    const std::string fault = ": a \"w:\" literal; name it in src/doc/props/wordml_names.h";
    EXPECT_EQ(wordml_literals(text, "src/x.cpp"),
              (std::vector<std::string>{"src/x.cpp:1" + fault, "src/x.cpp:3" + fault}));
}

}
