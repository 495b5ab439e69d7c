#pragma once

// What the LaTeX reader's units share: latex_tokenizer.cpp splits the source into tokens,
// latex_reader.cpp holds the parser's core (arguments, text, paragraphs, the token loop) and the
// entry points, latex_commands.cpp the commands, latex_environments.cpp the environments and
// latex_tabular.cpp the tables and their column specifications. Only units of this folder include it.

#include "formats/latex/latex_reader.h"

#include "base/utf8.h"
#include "formats/flow/flow_model.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::latex::latex_reader_detail {

using flow::FlowBlock;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::ListKind;
using flow::ParaKind;
using flow::SpanStyle;
using Kind = LatexTokenKind;
using Window = std::span<const LatexToken>;

inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline bool is_blank_text(const LatexToken& token)
{
    return token.kind == Kind::Text && base::trim_whitespace(token.text).empty();
}

inline bool is_command(const LatexToken& token, std::string_view name)
{
    return token.kind == Kind::Command && token.text == name;
}

inline bool name_in(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

inline std::string trimmed(std::string_view text) { return std::string(base::trim_whitespace(text)); }

enum class Scope : std::uint8_t { Full, Paragraph, None };

class Parser {
public:
    Parser() = default;

    std::vector<FlowBlock> blocks;
    FlowPara paragraph;
    SpanStyle span;
    std::vector<bool> list_stack;  // true for a numbered list
    std::string title;
    std::string author;
    std::optional<std::string> pending_text;
    Window tokens;
    std::size_t position = 0;
    std::size_t depth = 0;
    bool page_break_pending = false;
    ParaKind default_kind = ParaKind::Normal;
    std::uint8_t default_level = 0;
    std::optional<doc::ParaAlign> alignment;
    std::optional<bool> rtl;  // the direction an otherlanguage environment gives its paragraphs
    std::uint8_t heading_offset = 0;
    // Whether the document's reading warned of a command it dropped: shared by the parsers of its
    // arguments and cells, so a document warns once. Null for a parser of its own.
    bool* warned_dropped = nullptr;

    void parse_blocks(std::optional<std::string_view> end_name);
    void finish_parse()
    {
        flush_pending_text();
        flush_paragraph();
    }
    void flush_paragraph();
    std::string argument_as_text();

private:
    // The rest of a word whose first part was taken as an argument; appended after the command.
    std::string m_argument_rest;
    // Arguments made of a part of a text token live here, where their addresses stay put.
    std::deque<LatexToken> m_synthetic;

    void push_latex_text(std::string_view text);
    void flush_pending_text();
    void push_block(FlowPara para) { blocks.emplace_back(std::move(para)); }
    void push_anchor(std::string name);

    void skip_blank()
    {
        while (position < tokens.size() && is_blank_text(tokens[position]))
            ++position;
    }
    Window next_argument();
    std::optional<std::string> optional_argument();
    std::string argument_source();
    std::string argument_plain() { return tokens_to_plain_text(next_argument()); }

    void parse_window(Window window);
    void styled(Window argument, const std::function<void(SpanStyle&)>& change);
    void styled_next(const std::function<void(SpanStyle&)>& change) { styled(next_argument(), change); }

    void handle_token(const LatexToken& token);
    void handle_command(const std::string& name);
    bool handle_named_command(const std::string& name);
    void accent(char32_t mark);
    void list_item();
    void parse_heading(int level);
    void skip_command_arguments(std::string_view name);
    void rule_paragraph();
    void warn_dropped_command(std::string_view name);

    void handle_environment(const std::string& name);
    void parse_environment_content(const std::string& name) { parse_blocks(name); }
    void table_environment(const std::string& name);
};

}
