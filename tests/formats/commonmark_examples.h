#pragma once

// CommonMark's reference examples (Markdown input and the HTML it should give), as Debian's
// Markdown library package ships them (golang-github-yuin-goldmark-dev). Absent package: an empty
// list, and the tests skip.

#include "json/value.h"

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::markdown::commonmark {

inline constexpr std::string_view kSpecPath = "/usr/share/gocode/src/github.com/yuin/goldmark/_test/spec.json";

struct Example {
    std::string markdown;
    std::string html;
    std::string section;
    std::uint64_t number = 0;
};

inline std::vector<Example> load_examples()
{
    std::ifstream in{std::string(kSpecPath), std::ios::binary};
    if (!in)
        return {};
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto parsed = json::parse(text);
    if (!parsed || !parsed->as_array())
        return {};
    std::vector<Example> out;
    for (const auto& entry : *parsed->as_array()) {
        Example example;
        if (const auto* v = entry.get("markdown"); v && v->as_string())
            example.markdown = std::string(*v->as_string());
        if (const auto* v = entry.get("html"); v && v->as_string())
            example.html = std::string(*v->as_string());
        if (const auto* v = entry.get("section"); v && v->as_string())
            example.section = std::string(*v->as_string());
        if (const auto* v = entry.get("example"); v && v->as_u64())
            example.number = *v->as_u64();
        out.push_back(std::move(example));
    }
    return out;
}

// The examples inside this reader's dialect: no tabs, no link reference definitions, no HTML tags
// or autolinks in angle brackets.
inline bool within_dialect(std::string_view markdown)
{
    if (markdown.find('\t') != std::string_view::npos)
        return false;
    for (std::size_t i = 0; i + 1 < markdown.size(); ++i) {
        const char next = markdown[i + 1];
        const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
        if (markdown[i] == '<' && (letter || next == '/' || next == '!' || next == '?'))
            return false;
    }
    std::size_t start = 0;
    while (start < markdown.size()) {
        std::size_t end = markdown.find('\n', start);
        if (end == std::string_view::npos)
            end = markdown.size();
        std::string_view line = markdown.substr(start, end - start);
        std::size_t spaces = 0;
        while (spaces < line.size() && spaces < 4 && line[spaces] == ' ')
            ++spaces;
        // A label may run over several lines.
        if (spaces <= 3 && line.substr(spaces).starts_with('[')) {
            const std::size_t open = start + spaces;
            const std::size_t close = markdown.find(']', open + 1);
            if (close != std::string_view::npos && close > open + 1 && close + 1 < markdown.size() &&
                markdown[close + 1] == ':')
                return false;
        }
        start = end + 1;
    }
    return true;
}

}
