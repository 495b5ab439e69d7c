/*
 * Maps file extensions to how their format is handled, from one constant table. The lookups scan
 * it from the top, and is_word_package builds on file_format, so a new extension needs only a row
 * here.
 */
#include "formats/registry.h"

namespace calvera::formats {

namespace {

using R = FormatRoute;
using T = TextFormat;
using F = PackageFlavour;
using C = Container;

// Extensions are stored in lower case without a dot. Rows that stop early take the remaining
// fields from FileFormat's defaults.
constexpr FileFormat kFormats[] = {
    {"docx", R::WordPackage, C::Zip, T::PlainText, F::Document, true},
    {"docm", R::WordPackage, C::Zip, T::PlainText, F::MacroDocument, true},
    {"dotx", R::WordPackage, C::Zip, T::PlainText, F::Template, true},
    {"dotm", R::WordPackage, C::Zip, T::PlainText, F::MacroTemplate, true},
    {"doc", R::WordBinary, C::Ole},
    {"dot", R::WordBinary, C::Ole},
    {"xml", R::WordXml, C::None, T::PlainText, F::Document, true},
    {"json", R::JsonForm, C::None, T::PlainText, F::Document, true},
    {"pdf", R::Pdf},
    {"png", R::Png},
    // The same extensions are recognised on import and on export.
    {"md", R::Text, C::None, T::Markdown},
    {"markdown", R::Text, C::None, T::Markdown},
    {"txt", R::Text, C::None, T::PlainText},
    {"text", R::Text, C::None, T::PlainText},
    {"htm", R::Text, C::None, T::Html},
    {"html", R::Text, C::None, T::Html},
    {"xhtml", R::Text, C::None, T::Html},
    {"rtf", R::Text, C::Rtf, T::Rtf, F::Document, true},
    {"odt", R::Text, C::None, T::Odt, F::Document, true},
    {"fodt", R::Text, C::None, T::FlatOdt},
    {"tex", R::Text, C::None, T::Latex},
    {"ltx", R::Text, C::None, T::Latex},
    {"latex", R::Text, C::None, T::Latex},
};

}

std::span<const FileFormat> file_formats() { return kFormats; }

// The comparison is exact, so "DOCX" and ".docx" both give null. A found pointer refers to the
// static table and stays valid for the program's life.
const FileFormat* file_format(std::string_view extension)
{
    for (const auto& format : kFormats) {
        if (format.extension == extension)
            return &format;
    }
    return nullptr;
}

// True for docx, docm, dotx and dotm; "doc" and "xml" have other routes, and an unknown extension
// gives false.
bool is_word_package(std::string_view extension)
{
    const FileFormat* format = file_format(extension);
    return format && format->route == FormatRoute::WordPackage;
}

}
