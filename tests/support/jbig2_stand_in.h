#pragma once

// A stand-in JBIG2 encoder for the black-and-white PDF export's tests, as a Python script: the
// export checks the framing of what it writes, not the compression. Modes: "good", "fail" (exit
// status 1), "wide" (one pixel too wide), "short" (cut after 20 bytes).

#include <string>
#include <string_view>

namespace calvera::testing {

// A stand-in encoder: reads the P4 header for the size and writes the page information and one
// generic region segment with that size; `mode` makes it misbehave.
inline std::string jbig2_stand_in_script(std::string_view mode)
{
    return std::string(R"(#!/usr/bin/env python3
import struct, sys
mode = ")") + std::string(mode) + R"("
if sys.argv[1] != "-p":
    sys.exit(3)
with open(sys.argv[2], "rb") as f:
    f.readline()
    w, h = (int(v) for v in f.readline().split())
if mode == "fail":
    sys.exit(1)
if mode == "wide":
    w += 1
page = bytes([0, 0, 0, 0, 0x30, 0, 1]) + struct.pack(">I", 19) + struct.pack(">IIII", w, h, 0, 0) + bytes(3)
data = bytes(40)
region = struct.pack(">IIII", w, h, 0, 0) + bytes(1) + data
generic = bytes([0, 0, 0, 1, 0x26, 0, 1]) + struct.pack(">I", len(region)) + region
out = page + generic
if mode == "short":
    out = out[:20]
sys.stdout.buffer.write(out)
)";
}

}
