#include "convert.h"

#include "engine/environment_locale.h"
#include "documents.h"

#include "base/utf8.h"
#include "docbin/media.h"
#include "docx/read/read_docx.h"
#include "engine/cmd/file/file.h"
#include "engine/command_table.h"
#include "formats/registry.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace calvera::cli {

namespace {

constexpr std::size_t kDetailChars = 400;

constexpr std::array<std::string_view, 6> kClassNames = {"usage", "input", "encrypted", "output", "unsupported",
                                                         "internal"};

CodedFailure usage(std::string detail)
{
    return convert_failure(FailureClass::Usage, detail);
}

// The path's components as a path parser sees them: empty pieces (repeated or trailing "/") and
// "." are no components.
std::vector<std::string_view> components(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const auto part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::string parent_folder(std::string_view path)
{
    while (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    std::string_view parent = path.substr(0, slash);
    return parent.empty() ? "." : std::string(parent);
}

std::optional<CodedFailure> check_input(const std::string& input)
{
    struct stat st {};
    if (::stat(input.c_str(), &st) != 0)
        return convert_failure(FailureClass::Input, input + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return convert_failure(FailureClass::Input, input + ": is a folder");
    return std::nullopt;
}

}

std::string one_line_detail(std::string_view detail)
{
    std::string joined;
    std::size_t offset = 0;
    bool pending_space = false;
    while (offset < detail.size()) {
        const auto decoded = base::utf8::decode(detail, offset);
        const auto piece = detail.substr(offset, decoded.length);
        offset += decoded.length;
        if (decoded.valid && base::is_unicode_whitespace(decoded.scalar)) {
            pending_space = !joined.empty();
            continue;
        }
        if (pending_space)
            joined += ' ';
        pending_space = false;
        joined += piece;
    }
    std::string out(base::utf8::take_chars(joined, kDetailChars));
    return out.empty() ? std::string("no detail") : out;
}

CodedFailure convert_failure(FailureClass kind, std::string_view detail)
{
    const auto index = static_cast<std::size_t>(kind);
    // "unsupported: unsupported format: …" would say it twice.
    if (kind == FailureClass::Unsupported && detail.starts_with("unsupported format: "))
        detail.remove_prefix(std::string_view("unsupported format: ").size());
    return CodedFailure{std::string(kClassNames[index]) + ": " + one_line_detail(detail),
                        static_cast<std::uint8_t>(index + 2)};
}

CodedFailure output_failure(std::string_view path, std::string_view detail)
{
    return convert_failure(FailureClass::Output, std::string(path) + ": " + std::string(detail));
}

namespace {

// The line and code the handler writes, made before it is installed: a signal handler may only
// write bytes that are already there.
char g_cut_line[2 * kDetailChars];
std::size_t g_cut_line_size = 0;
int g_cut_code = 0;

void on_cut_input(int)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, g_cut_line, g_cut_line_size);
    ::_exit(g_cut_code);
}

}

CutInputGuard::CutInputGuard(const std::string& input)
{
    const CodedFailure failure = convert_failure(FailureClass::Input, input + ": the file was cut short while it was read");
    const std::string line = "calvera-cli: " + failure.message + "\n";
    g_cut_line_size = std::min(line.size(), sizeof g_cut_line);
    std::memcpy(g_cut_line, line.data(), g_cut_line_size);
    g_cut_code = failure.code;
    struct sigaction action {};
    action.sa_handler = on_cut_input;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &m_before);
}

CutInputGuard::~CutInputGuard() { ::sigaction(SIGBUS, &m_before, nullptr); }

std::variant<ConvertArgs, CodedFailure> parse_convert_args(std::span<const std::string> args)
{
    ConvertArgs parsed;
    std::vector<std::string> positionals;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!is_option(arg)) {
            positionals.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inline_value;
        if (const auto eq = arg.find('='); eq != std::string::npos && eq >= 2) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        if (name == "--markup" && !inline_value) {
            parsed.markup = true;
            continue;
        }
        if (name != "--format" && name != "--page-size")
            return usage("convert: unknown option " + name);
        std::string value;
        if (inline_value) {
            value = *inline_value;
        } else {
            if (i + 1 >= args.size() || is_option(args[i + 1]))
                return usage("convert: " + name + " requires a value");
            value = args[++i];
        }
        if (name == "--format") {
            if (parsed.format)
                return usage("convert: duplicate --format option");
            parsed.format = value;
            continue;
        }
        const std::string lower = base::to_ascii_lower(value);
        if (lower != "a4" && lower != "letter")
            return usage("convert: bad --page-size `" + value + "`: expected a4 or letter");
        if (parsed.page_size)
            return usage("convert: duplicate --page-size option");
        parsed.page_size = lower == "a4" ? PageSize::A4 : PageSize::Letter;
    }
    if (positionals.size() < 2)
        return usage("convert: missing argument: expected <in> <out>");
    if (positionals.size() > 2)
        return usage("convert: unexpected argument `" + positionals[2] + "`: expected <in> <out>");
    parsed.input = positionals[0];
    parsed.output = positionals[1];
    return parsed;
}

std::optional<CodedFailure> check_convert_output(std::string_view output)
{
    const auto parts = components(output);
    if (parts.empty() || parts.back() == "..")
        return output_failure(output, "not a file name");
    const std::string path(output);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return output_failure(output, "is a folder");
        if ((st.st_mode & 0222) == 0)
            return output_failure(output, "is read-only");
    }
    const std::string folder = parent_folder(output);
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return output_failure(output, "the folder does not exist");
    const std::string probe = folder + "/.calvera-convert-probe-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Someone else's probe of the same name proves the folder takes new files just as well.
        if (errno == EEXIST)
            return std::nullopt;
        return output_failure(output, std::strerror(errno));
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

FailureClass classify_open_failure(const engine::CommandError& error)
{
    using docx::DocxErrorKind;
    if (const auto kind = engine::cause_of<DocxErrorKind>(error)) {
        switch (*kind) {
        case DocxErrorKind::PasswordRequired:
        case DocxErrorKind::WrongPassword:
        case DocxErrorKind::Encrypted:
            return FailureClass::Encrypted;
        case DocxErrorKind::NotWord:
        case DocxErrorKind::NotWordXml:
            return FailureClass::Unsupported;
        case DocxErrorKind::Zip:
        case DocxErrorKind::MissingPart:
        case DocxErrorKind::Xml:
        case DocxErrorKind::LimitExceeded:
            return FailureClass::Input;
        }
    }
    switch (engine::cause_of<formats::FormatErrorKind>(error).value_or(formats::FormatErrorKind::Unreadable)) {
    case formats::FormatErrorKind::Encrypted:
        return FailureClass::Encrypted;
    case formats::FormatErrorKind::Unsupported:
        return FailureClass::Unsupported;
    case formats::FormatErrorKind::Unreadable:
        break;
    }
    // Missing, unreadable and corrupt input alike.
    return FailureClass::Input;
}

FailureClass classify_command_failure(const engine::CommandError& error)
{
    switch (error.kind()) {
    case engine::CommandErrorKind::UnknownCommand:
        return FailureClass::Internal;
    case engine::CommandErrorKind::BadParams:
        return FailureClass::Usage;
    case engine::CommandErrorKind::NotAvailable:
        return FailureClass::Unsupported;
    case engine::CommandErrorKind::Failed:
        break;
    }
    if (engine::cause_of<formats::FormatErrorKind>(error) == formats::FormatErrorKind::Unsupported)
        return FailureClass::Unsupported;
    // Writing the file, or the permission to write it, failed.
    if (engine::cause_of<base::FileErrorKind>(error))
        return FailureClass::Output;
    return FailureClass::Internal;
}

namespace {

// A conversion runs one command of the File area on the document it opened, and nothing runs
// after it, so its session carries that area's commands alone: assembling and ordering the full
// table (several hundred commands from every area of the program) would be most of the work
// between reading and writing a small document.
std::shared_ptr<const engine::CommandTable> conversion_commands()
{
    const std::span<const engine::CommandSpec> file = engine::file_commands();
    return std::make_shared<const engine::CommandTable>(
        engine::build_command_index(std::vector<engine::CommandSpec>(file.begin(), file.end())));
}

}

CliOutcome run_convert(std::span<const std::string> args, const std::optional<std::string>& raw_input)
{
    auto parsed = parse_convert_args(args);
    if (auto* failure = std::get_if<CodedFailure>(&parsed))
        return *failure;
    const auto& convert = std::get<ConvertArgs>(parsed);
    // A failure that escapes the reading or writing code must still end as one line and exit 7,
    // never as a crash report.
    try {
        const std::string input = raw_input.value_or(convert.input);
        if (auto failure = check_input(input))
            return *failure;
        engine::Locale locale = engine::environment_locale();
        if (convert.page_size)
            locale.paper = *convert.page_size == PageSize::A4 ? engine::Paper::A4 : engine::Paper::Letter;
        const formats::FileFormat* format = formats::file_format(engine::path_extension(convert.output));
        // A text format takes nothing of the input but what the model holds, so the parts a
        // package only carries for saving (embedded fonts above all) are never inflated.
        std::optional<docx::CarriedPartsScope> carried;
        if (!convert.format && format && format->route == formats::FormatRoute::Text)
            carried.emplace(docx::CarriedParts::LeftUnread);
        // Plain text writes nothing of a picture, so a Word 97-2003 document's pictures are taken
        // as the file declares them, neither inflated nor copied out; the other text formats embed
        // them.
        std::optional<docbin::PictureBytesScope> pictures;
        if (!convert.format && format && format->route == formats::FormatRoute::Text &&
            format->text == formats::TextFormat::PlainText)
            pictures.emplace(docbin::PictureBytes::Unread);
        // A conversion writes its output only once the whole input is read, so an input cut short
        // under it can end the run but never leave a wrong file: the input is mapped, not copied,
        // and the guard turns the fault of a cut-short mapping into the input failure it is.
        auto opened = [&] {
            const CutInputGuard guard(input);
            return engine::open_path_with_locale(input, std::nullopt, locale, engine::InputBytes::Mapped);
        }();
        pictures.reset();
        carried.reset();
        if (!opened)
            return convert_failure(classify_open_failure(opened.error()), command_error_text(opened.error()));
        write_warning_lines(opened->warnings);
        engine::Session session = engine::session_with_commands(std::move(opened->document), conversion_commands());
        session.locale = locale;
        session.file_path = input;
        if (auto failure = check_convert_output(convert.output))
            return *failure;

        engine::Result<json::Value> written;
        if (format && format->route == formats::FormatRoute::Png) {
            written = export_session_png(
                session,
                json::Value::object({{"path", convert.output}, {"page", 1}, {"markup", convert.markup}}));
        } else {
            json::Object params{{"path", convert.output}, {"markup", convert.markup}};
            if (convert.format)
                params.set("format", json::Value(*convert.format));
            written = save_session_document(session, json::Value(std::move(params)));
        }
        if (!written)
            return convert_failure(classify_command_failure(written.error()),
                                   command_error_text(written.error()));
        const std::string line = "wrote " + convert.output + "\n";
        std::fputs(line.c_str(), stderr);
        return Success{};
    } catch (const std::bad_alloc&) {
        return convert_failure(FailureClass::Internal, "out of memory while converting");
    } catch (...) {
        return convert_failure(FailureClass::Internal, "unexpected failure while converting");
    }
}

}
