#pragma once

// What the tests of the installed templates share: the templates' sources in the checkout, the
// folder the build installs them to, and the texts a document made from one shows.

#include "doc/document.h"
#include "engine/session.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace calvera::engine {
namespace builtin_templates_fixtures {

std::string read(const std::filesystem::path& path);

// The folder the build writes the built-in templates to, beside the command-line program.
std::string builtin_folder();

struct Source {
    std::string id;
    std::vector<std::string> styles;
    std::map<std::string, std::vector<std::string>> texts;  // by language
};

// The templates' sources in the checkout, by id.
std::vector<Source> sources();
std::string body_text(Session& session);
std::string visible_text(const doc::Document& document);

}
}
