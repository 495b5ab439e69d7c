# Writes the header that pins the noun database built with the program: cmake -DIN=db -DOUT=header -P
file(SHA256 "${IN}" digest)
file(WRITE "${OUT}" "#pragma once\n\n// The SHA-256 of the noun database built with this program; a dictionary folder holding\n// another one is refused.\ninline constexpr char kApprovedNounDatabaseSha256[] = \"${digest}\";\n")
