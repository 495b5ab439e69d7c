#pragma once

// The one table of the file formats the program knows by extension: which reader and writer a
// file goes to, the signature its data begins with, and what saving it means for the session. The
// engine's open and save dispatch, the text-format dispatch of this module and the command-line
// program all ask it, so an extension is spelt in one place.

#include <cstdint>
#include <span>
#include <string_view>

namespace calvera::formats {

// FlatOdt (one XML file of OpenDocument) is known by name only: no reader or writer takes it, and
// knowing it keeps its markup from being opened as the text of a document.
enum class TextFormat : std::uint8_t { Markdown, PlainText, Html, Rtf, Odt, Latex, FlatOdt };

// Which reader and writer a format goes to; the engine's dispatch turns a route into the call.
enum class FormatRoute : std::uint8_t {
    WordPackage,  // the DOCX family: the package reader and writer
    WordBinary,   // Word 97-2003 documents
    WordXml,      // a single-file Word XML document (Flat OPC or Word 2003 XML)
    JsonForm,     // the model's JSON form
    Text,         // one of this module's text formats
    Pdf,          // page output
    Png,          // a picture of one page
};

// The flavour of a Word package, which decides its main part's content type.
enum class PackageFlavour : std::uint8_t { Document, MacroDocument, Template, MacroTemplate };

// The signature the data of a format begins with, so that a misnamed file can be told.
enum class Container : std::uint8_t { None, Zip, Ole, Rtf };

struct FileFormat {
    std::string_view extension;  // without its dot, ASCII lower case
    FormatRoute route;
    Container container = Container::None;
    TextFormat text = TextFormat::PlainText;                // Text route only
    PackageFlavour flavour = PackageFlavour::Document;      // WordPackage route only
    bool binds_session = false;  // a save makes it the session's file: it reads back as the document written
};

// Every known format, in no order that matters.
[[nodiscard]] std::span<const FileFormat> file_formats();
// The format of an extension compared exactly (no dot, already lower-cased); none when unknown.
[[nodiscard]] const FileFormat* file_format(std::string_view extension);
// Whether the extension is one of the DOCX family (docx, docm, dotx, dotm): the formats a password
// encrypts.
[[nodiscard]] bool is_word_package(std::string_view extension);

}
