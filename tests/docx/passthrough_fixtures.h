#pragma once

// The packages and checks the tests of the kept parts share: a macro-enabled package with the
// parts nobody models, what reading it keeps and what writing it puts back.

#include "doc/document.h"
#include "docx/write/write_docx.h"
#include "test_package.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {
namespace passthrough_fixtures {

inline constexpr std::string_view kOfficeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr std::string_view kVbaRel = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
inline constexpr std::string_view kVbaDataRel = "http://schemas.microsoft.com/office/2006/relationships/wordVbaData";
inline constexpr std::string_view kExtraRel = "http://example.com/relationships/extra";
inline constexpr std::string_view kItemPropsType =
    "application/vnd.openxmlformats-officedocument.customXmlProperties+xml";
// Not valid UTF-8 and holding a NUL, as a real project part does.
extern const std::string kProjectBytes;
extern const std::string kBlobBytes;

struct Rel {
    std::string id;
    std::string type;
    std::string target;
    bool external = false;
};

std::string rels_xml(const std::vector<Rel>& rels);
std::string document_xml(std::string_view body);
std::string office(std::string_view word);

// A macro-enabled package with a VBA project and its data part, a custom XML part with its item
// properties, and a part related from the package by a relationship type nobody reads.
std::vector<test::ZipEntry> macro_package();

std::string kept_text(const doc::Document& d, std::string_view key);
const PackagePart* find_written(const DocxParts& parts, std::string_view name);
std::string written_text(const DocxParts& parts, std::string_view name);
bool contains(std::string_view haystack, std::string_view needle);

// Collects the reader's warnings while it lives.
class Warnings {
public:
    Warnings();
    ~Warnings();
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;
    const std::vector<std::string>& seen() const;
    std::vector<std::string> about(std::string_view word) const;

private:
    static std::vector<std::string>& store();
};

// The package read; a failure to read it fails the test.
doc::Document read(const std::vector<test::ZipEntry>& entries);

// Stores `text` as the kept record `key`.
void keep(doc::Document& d, std::string_view key, std::string_view text);

}
}
