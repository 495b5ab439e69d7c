#pragma once

// What the file commands tests share, for the files that hold them by subject.

#include "engine/cmd/file/file.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/file/document_info.h"
#include "engine/executor.h"
#include "engine/file_access.h"
#include "engine/samples.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace calvera::engine {
namespace file_commands_fixtures {

// Automation file access is judged by the thread's policy; one other test installs a process-wide
// one, so these run under no restriction of their own wherever they run.
class FileCommands : public ::testing::Test {
    FileAccessScope m_unrestricted{nullptr};
};

// A folder of its own for each test, removed with everything in it.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = ::testing::TempDir() + "file-commands-XXXXXX";
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Scratch()
    {
        const std::string command = "rm -rf '" + m_path + "'";
        (void)std::system(command.c_str());
    }
    std::string path(std::string_view name) const { return m_path + "/" + std::string(name); }
    std::string file(std::string_view name, std::string_view content) const
    {
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }

private:
    std::string m_path;
};

bool exists(const std::string& path);
std::string read_all(const std::string& path);
Session fresh_session();
json::Value params(std::string_view text);
std::string error_of(const Result<json::Value>& result);
std::string body_text(const Session& session);

}
}
