/*
 * Splits LaTeX source into a flat list of tokens in one forward pass, and can flatten such tokens
 * into plain text again. The main loop looks at the character at m_pos and either handles it or
 * hands over to a helper, which moves m_pos past what it consumed. Math, `\verb` and verbatim-like
 * environments are taken whole as raw text, so nothing inside them becomes a token of its own.
 * Nesting is not checked here: unmatched braces and environments still give tokens, and a raw body
 * without its end runs to the end of the text.
 */
#include "formats/latex/latex_reader.h"

#include "formats/latex/latex_reader_internal.h"
#include "formats/latex/latex_tables.h"
#include "formats/latex/latex_text.h"

namespace calvera::formats::latex {

namespace {

using latex_reader_detail::is_ascii_letter;
using latex_reader_detail::Kind;
using latex_reader_detail::name_in;
using latex_reader_detail::trimmed;

// Without a limit, a `\begin{` that lacks its closing brace would take everything up to some
// distant `}` as its name.
constexpr std::size_t kMaxEnvName = 64;

// Text tokens are added only through here, so two of them never stand side by side: "a b" arrives
// as "a", " " and "b" and ends up as one token.
void push_text_token(std::vector<LatexToken>& tokens, std::string_view text)
{
    if (!tokens.empty() && tokens.back().kind == Kind::Text) {
        tokens.back().text += text;
        return;
    }
    tokens.push_back({Kind::Text, std::string(text), false});
}

// Tokenizer ---------------------------------------------------------------------------------------

class Tokenizer {
public:
    // Only a view is kept, so the text must outlive the tokenizer. The tokens own copies of their
    // text.
    explicit Tokenizer(std::string_view text) : m_text(text) {}

    // Good for one call only, since it moves the token list out at the end.
    std::vector<LatexToken> run()
    {
        const std::size_t n = m_text.size();
        while (m_pos < n) {
            const char c = m_text[m_pos];
            // A whole run of blanks becomes one token: a paragraph break if it holds two or more
            // line feeds, else a single space. Carriage returns are not counted, so "\r\n" is one
            // line end.
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                std::size_t line_feeds = 0;
                while (m_pos < n && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n'
                                     || m_text[m_pos] == '\r')) {
                    line_feeds += m_text[m_pos] == '\n';
                    ++m_pos;
                }
                if (line_feeds >= 2)
                    m_tokens.push_back({Kind::ParBreak, {}, false});
                else
                    push_text_token(m_tokens, " ");
                continue;
            }
            switch (c) {
            case '%':
                skip_comment();
                continue;
            case '$':
                // Two dollars have to be tested first, or `$$x$$` would read as an empty formula
                // followed by text. The last member of a Math token is true for display math.
                if (m_pos + 1 < n && m_text[m_pos + 1] == '$') {
                    m_pos += 2;
                    m_tokens.push_back({Kind::Math, read_until("$$"), true});
                } else {
                    ++m_pos;
                    m_tokens.push_back({Kind::Math, read_until("$"), false});
                }
                continue;
            case '&':
                single(Kind::AlignTab);
                continue;
            case '{':
                single(Kind::BeginGroup);
                continue;
            case '}':
                single(Kind::EndGroup);
                continue;
            case '~':
                single(Kind::Tie);
                continue;
            case '\\':
                ++m_pos;
                control_sequence();
                continue;
            default:
                break;
            }
            const std::size_t start = m_pos;
            // This set has to match the characters handled above. One listed only here would leave
            // m_pos where it is and loop forever; one left out would be swallowed as text when it
            // follows other text.
            while (m_pos < n && std::string_view(" \t\n\r$%&\\{}~").find(m_text[m_pos]) == std::string_view::npos)
                ++m_pos;
            push_text_token(m_tokens, m_text.substr(start, m_pos - start));
        }
        return std::move(m_tokens);
    }

private:
    void single(Kind kind)
    {
        m_tokens.push_back({kind, {}, false});
        ++m_pos;
    }

    // The line feed and the indentation of the next line go with the comment, so "a%\n  b" gives
    // "ab" without a space.
    void skip_comment()
    {
        const std::size_t line_feed = m_text.find('\n', m_pos);
        if (line_feed == std::string_view::npos) {
            m_pos = m_text.size();
            return;
        }
        m_pos = line_feed + 1;
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }

    // Returns the raw text up to the terminator and steps over the terminator as well. If there is
    // none, the rest of the text is the body.
    std::string read_until(std::string_view terminator)
    {
        const std::size_t found = m_text.find(terminator, m_pos);
        std::string body;
        if (found == std::string_view::npos) {
            body = m_text.substr(m_pos);
            m_pos = m_text.size();
        } else {
            body = m_text.substr(m_pos, found - m_pos);
            m_pos = found + terminator.size();
        }
        return body;
    }

    // m_pos moves only on success. After a failure the caller emits a plain command, and whatever
    // follows it is tokenized as usual.
    std::optional<std::string> read_env_name()
    {
        std::size_t p = m_pos;
        while (p < m_text.size() && (m_text[p] == ' ' || m_text[p] == '\t'))
            ++p;
        if (p >= m_text.size() || m_text[p] != '{')
            return std::nullopt;
        const std::size_t close = m_text.find('}', p + 1);
        // The length is measured before trimming, so blanks inside the braces count towards the
        // limit.
        if (close == std::string_view::npos || close - p - 1 > kMaxEnvName)
            return std::nullopt;
        m_pos = close + 1;
        return trimmed(m_text.substr(p + 1, close - p - 1));
    }

    // Entered with m_pos just behind the backslash. A backslash that ends the text gives no token.
    void control_sequence()
    {
        const std::size_t n = m_text.size();
        if (m_pos >= n)
            return;
        const std::string_view word = latex_command_name(m_text, m_pos);
        if (word.empty()) {
            const char c = m_text[m_pos];
            if (c == '(') {
                ++m_pos;
                m_tokens.push_back({Kind::Math, read_until("\\)"), false});
                return;
            }
            if (c == '[') {
                ++m_pos;
                m_tokens.push_back({Kind::Math, read_until("\\]"), true});
                return;
            }
            // The command is one whole character, decoded so that a multi-byte one is not split.
            // In `\\[2pt]` the second backslash is consumed here, so the bracket stays text and
            // does not open display math.
            const auto d = base::utf8::decode(m_text, m_pos);
            m_tokens.push_back({Kind::Command, std::string(m_text.substr(m_pos, d.length)), false});
            m_pos += d.length;
            return;
        }
        m_pos += word.size();
        std::string name(word);
        // The star becomes part of the name, so `\section*` gives the command "section*".
        if (m_pos < n && m_text[m_pos] == '*') {
            name += '*';
            ++m_pos;
        }
        if (name == "begin") {
            begin_environment();
            return;
        }
        if (name == "end") {
            if (auto env = read_env_name())
                m_tokens.push_back({Kind::End, std::move(*env), false});
            else
                m_tokens.push_back({Kind::Command, "end", false});
            return;
        }
        if (name == "verb" || name == "verb*") {
            verb();
            return;
        }
        m_tokens.push_back({Kind::Command, std::move(name), false});
        // TeX ignores blanks after a control word, so `\alpha x` gives the command and then the
        // text "x". Control symbols have returned earlier and keep the blank behind them.
        while (m_pos < n && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
        if (m_pos < n && m_text[m_pos] == '\n') {
            ++m_pos;
            while (m_pos < n && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
                ++m_pos;
        }
    }

    // Raw environments are consumed here up to and including their `\end`, so they give no Begin
    // or End token. Other environments give a Begin, and their content is tokenized by the main
    // loop.
    void begin_environment()
    {
        auto env = read_env_name();
        if (!env) {
            m_tokens.push_back({Kind::Command, "begin", false});
            return;
        }
        const std::string end_text = "\\end{" + *env + "}";
        if (name_in(*env, {"verbatim", "Verbatim", "verbatim*", "alltt", "lstlisting", "minted", "comment"})) {
            // The rest of the `\begin` line is dropped, which removes options such as
            // `[language=C]`. The body starts on the next line and keeps the line feed in front of
            // `\end`.
            const std::size_t line_feed = m_text.find('\n', m_pos);
            m_pos = line_feed == std::string_view::npos ? m_text.size() : line_feed + 1;
            std::string body = read_until(end_text);
            if (*env != "comment")
                m_tokens.push_back({Kind::VerbatimEnv, std::move(body), false});
            return;
        }
        if (name_in(*env, {"equation", "equation*", "align", "align*", "alignat", "alignat*", "gather", "gather*",
                           "multline", "multline*", "flalign", "flalign*", "eqnarray", "eqnarray*", "displaymath",
                           "math"})) {
            // The environment name is not kept, only whether the formula is display math; `&` and
            // `\\` stay in the body as written.
            const bool display = *env != "math";
            m_tokens.push_back({Kind::Math, read_until(end_text), display});
            return;
        }
        m_tokens.push_back({Kind::Begin, std::move(*env), false});
    }

    // The delimiter is one whole character, which may lie outside ASCII. A blank or an ASCII
    // letter in its place is consumed without giving a token.
    void verb()
    {
        if (m_pos >= m_text.size())
            return;
        const auto d = base::utf8::decode(m_text, m_pos);
        const std::string_view delimiter = m_text.substr(m_pos, d.length);
        m_pos += d.length;
        if (base::is_unicode_whitespace(d.scalar) || (d.scalar < 0x80 && is_ascii_letter(static_cast<char>(d.scalar))))
            return;
        m_tokens.push_back({Kind::Verb, read_until(delimiter), false});
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::vector<LatexToken> m_tokens;
};

}

std::vector<LatexToken> tokenize_latex(std::string_view text) { return Tokenizer(text).run(); }

// Math and verbatim text come out without their delimiters, and group braces leave nothing behind.
// A command that text_symbol has no character for is written back with its backslash, except `\\`,
// which becomes a space.
std::string tokens_to_plain_text(std::span<const LatexToken> tokens)
{
    std::string out;
    for (const LatexToken& token : tokens) {
        switch (token.kind) {
        case Kind::Text:
        case Kind::Math:
        case Kind::Verb:
            out += token.text;
            break;
        case Kind::Command:
            if (const auto symbol = text_symbol(token.text))
                out += *symbol;
            else if (token.text == "\\")
                out += ' ';
            else
                out += '\\' + token.text;
            break;
        case Kind::Tie:
            out += ' ';
            break;
        default:
            break;
        }
    }
    return trimmed(out);
}

}
