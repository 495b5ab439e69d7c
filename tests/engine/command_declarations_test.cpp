// Every command declares its parameters, except the ones still listed in
// undeclared_commands.txt from before declarations existed. The list only shrinks: a new command
// comes with its declaration, and a command that gains one leaves the list.

#include "engine/command_table.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

std::set<std::string> still_undeclared()
{
    const auto path = std::filesystem::path(CALVERA_SOURCE_DIR) / "tests" / "engine" / "undeclared_commands.txt";
    std::ifstream in(path);
    EXPECT_TRUE(in.is_open()) << path;
    std::set<std::string> ids;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        EXPECT_TRUE(ids.insert(line).second) << "listed twice: " << line;
    }
    return ids;
}

std::string joined(const std::vector<std::string>& ids)
{
    std::string out;
    for (const auto& id : ids)
        out += "\n  " + id;
    return out;
}

TEST(CommandDeclarations, OnlyTheListedCommandsLackADeclaration)
{
    const auto table = command_table_new();
    const auto listed = still_undeclared();
    std::vector<std::string> undeclared_new;
    std::set<std::string> undeclared;
    for (const auto& spec : table.specs) {
        if (spec.declared.declared)
            continue;
        undeclared.insert(std::string(spec.id));
        if (!listed.contains(std::string(spec.id)))
            undeclared_new.push_back(std::string(spec.id));
    }
    EXPECT_TRUE(undeclared_new.empty()) << "these commands need a declaration of their parameters "
                                           "(engine/param_spec.h) beside their spec:"
                                        << joined(undeclared_new);

    // A listed command that now declares its parameters, or no longer exists, leaves the list, so the
    // list never holds a place a new undeclared command could take.
    std::vector<std::string> stale;
    std::ranges::copy_if(listed, std::back_inserter(stale), [&](const std::string& id) { return !undeclared.contains(id); });
    EXPECT_TRUE(stale.empty()) << "these commands are declared or gone: remove them from undeclared_commands.txt:"
                               << joined(stale);
}

}
}
