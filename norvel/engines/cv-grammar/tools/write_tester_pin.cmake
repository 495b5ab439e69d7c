# Writes the header that pins the case-ending tester's pack built with the program:
# cmake -DIN=pack -DNAME=file-name -DOUT=header -P write_tester_pin.cmake
file(SHA256 "${IN}" digest)
file(SIZE "${IN}" size)
file(WRITE "${OUT}" "#pragma once\n\n#include <cstdint>\n#include <string_view>\n\n// The case-ending tester's pack shipped with this build: a file of another size or digest is refused.\ninline constexpr std::string_view kTesterCasePackFileName = \"${NAME}\";\ninline constexpr std::string_view kTesterCasePackSha256 = \"${digest}\";\ninline constexpr std::uint64_t kTesterCasePackSize = ${size};\n")
