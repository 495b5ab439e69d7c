// Reading speed of the JSON text: syntax-checked skipping of a whole file, reading it into a
// value tree, and reading records through the buffered route. The file is CALVERA_JSON_BENCH_FILE
// when set (compare_python.sh uses that to time the same bytes as Python), else a generated one.

#include "json/record_io.h"
#include "json/text_reader.h"
#include "json/value.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace calvera;

// About 50 MB of blocks the way a document's JSON form looks: paragraphs of runs with
// properties, numbers of both kinds, Arabic and Latin text, escapes.
std::string generate(std::size_t target)
{
    std::string out = "{\"version\":1,\"blocks\":[";
    std::size_t i = 0;
    // The size is checked before a block and not within one, so the text ends up past the target
    // by at most one block and the closing brackets.
    while (out.size() < target) {
        if (i)
            out += ',';
        out += "{\"kind\":\"para\",\"style\":\"Normal\",\"props\":{\"spaceBefore\":";
        // Runs from 0 to 18 in halves, and to_string gives a double six decimals: block 3 writes
        // 1.500000, so the number has a fraction in the text even when it is whole.
        out += std::to_string(static_cast<double>(i % 37) * 0.5);
        out += ",\"keepNext\":";
        out += (i % 3 == 0) ? "true" : "false";
        out += ",\"numbering\":{\"num\":";
        out += std::to_string(i % 11);
        out += ",\"level\":0}},\"runs\":[";
        for (int r = 0; r < 4; ++r) {
            if (r)
                out += ',';
            out += "{\"text\":\"";
            // The doubled backslashes leave JSON escapes in the text, so odd runs carry raw UTF-8
            // and even runs give the reader escaped quotes and a newline to decode.
            out += (r % 2) ? "\xd8\xa7\xd9\x84\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xd8\xb9\xd9\x84\xd9\x8a\xd9\x83\xd9\x85 "
                           : "The quick brown fox \\\"jumps\\\" over\\n the lazy dog ";
            out += std::to_string(i);
            out += "\",\"len\":";
            // A plain integer for the reader, 40 to 43, and not the length of the text above.
            out += std::to_string(40 + r);
            out += ",\"props\":{\"bold\":";
            out += (r == 1) ? "true" : "false";
            out += ",\"size\":";
            out += std::to_string(10 + r);
            // The fraction is glued on as text, so run 2 gets 12.5; the middle colour value
            // reaches 120 at run 3 and so fits the byte it is read into.
            out += ".5,\"color\":[0,";
            out += std::to_string(r * 40);
            out += ",255],\"font\":null}}";
        }
        out += "]}";
        ++i;
    }
    out += "]}";
    return out;
}

// Loads or generates the text on the first call and keeps it for the whole process. The benchmarks
// call this before their loops, so neither the file reading nor the generating is timed, and they
// work on the same bytes.
const std::string& input()
{
    static const std::string text = [] {
        if (const char* path = std::getenv("CALVERA_JSON_BENCH_FILE")) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            return ss.str();
        }
        return generate(50u << 20);
    }();
    return text;
}

void BM_TokenizeAndSkip(benchmark::State& state)
{
    const std::string& text = input();
    for (auto _ : state) {
        json::TextReader reader(text);
        auto r = reader.skip_value();
        if (!r || !reader.finish())
            state.SkipWithError("the input does not read");
        benchmark::DoNotOptimize(reader.offset());
    }
    // Total over all iterations; the library divides it by the measured time to report a rate.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TokenizeAndSkip)->Unit(benchmark::kMillisecond);

void BM_ReadValueTree(benchmark::State& state)
{
    const std::string& text = input();
    for (auto _ : state) {
        // The tree dies at the end of each iteration, so freeing it is part of the time.
        auto v = json::parse(text);
        if (!v)
            state.SkipWithError("the input does not read");
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadValueTree)->Unit(benchmark::kMillisecond);

// Records of the generated shape, every block read through the buffered route as a document's
// blocks are.
struct RunProps {
    bool bold = false;
    float size = 0;
    std::array<std::uint8_t, 3> color{};
    calvera::base::OptStr font;
};
struct Run {
    std::string text;
    std::uint64_t len = 0;
    RunProps props;
};
struct NumRef {
    std::uint32_t num = 0;
    std::uint8_t level = 0;
};
struct ParaProps {
    float spaceBefore = 0;
    bool keepNext = false;
    // generate() writes this for every paragraph, so it is optional in the type but always present
    // in the generated input.
    std::optional<NumRef> numbering;
};
struct Para {
    std::string style;
    ParaProps props;
    std::vector<Run> runs;
};
// generate() writes only paragraphs, so no block of its text selects this alternative; it makes
// the tag a choice between two shapes.
struct Table {
    std::vector<std::uint32_t> rows;
};
struct Block {
    std::variant<Para, Table> value;
};
struct Doc {
    std::uint32_t version = 0;
    std::vector<Block> blocks;
};

}

namespace calvera::json {
using json::field;
// These specializations tie each JSON key to the member that receives it, so the keys must match
// what generate() writes letter for letter. They have to stand in calvera::json and ahead of the
// first read_json<Doc>, which is why the unnamed namespace is closed above and opened again below.
template <>
struct Record<RunProps> {
    using T = RunProps;
    static constexpr std::string_view name = "RunProps";
    static constexpr auto fields = std::make_tuple(field("bold", &T::bold, Presence::Defaulted, Omit::Never),
                                                   field("size", &T::size, Presence::Defaulted, Omit::Never),
                                                   field("color", &T::color, Presence::Defaulted, Omit::Never),
                                                   field("font", &T::font, Presence::Optional, Omit::WhenUnset));
};
template <>
struct Record<Run> {
    using T = Run;
    static constexpr std::string_view name = "Run";
    static constexpr auto fields = std::make_tuple(field("text", &T::text, Presence::Required, Omit::Never),
                                                   field("len", &T::len, Presence::Required, Omit::Never),
                                                   field("props", &T::props, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<NumRef> {
    using T = NumRef;
    static constexpr std::string_view name = "NumRef";
    static constexpr auto fields = std::make_tuple(field("num", &T::num, Presence::Required, Omit::Never),
                                                   field("level", &T::level, Presence::Required, Omit::Never));
};
template <>
struct Record<ParaProps> {
    using T = ParaProps;
    static constexpr std::string_view name = "ParaProps";
    static constexpr auto fields =
        std::make_tuple(field("spaceBefore", &T::spaceBefore, Presence::Defaulted, Omit::Never),
                        field("keepNext", &T::keepNext, Presence::Defaulted, Omit::Never),
                        field("numbering", &T::numbering, Presence::Optional, Omit::WhenUnset));
};
template <>
struct Record<Para> {
    using T = Para;
    // Differs from the tag value: blocks of this type are marked para in the text.
    static constexpr std::string_view name = "Paragraph";
    static constexpr auto fields = std::make_tuple(field("style", &T::style, Presence::Defaulted, Omit::Never),
                                                   field("props", &T::props, Presence::Defaulted, Omit::Never),
                                                   field("runs", &T::runs, Presence::Defaulted, Omit::Never));
};
template <>
struct Record<Table> {
    using T = Table;
    static constexpr std::string_view name = "Table";
    static constexpr auto fields = std::make_tuple(field("rows", &T::rows, Presence::Defaulted, Omit::Never));
};
template <>
struct Variant<Block> {
    static constexpr std::string_view name = "Block";
    static constexpr auto member = &Block::value;
    static constexpr auto tagging = Tagging::Internal;
    // The tag sits among the fields of the block itself, as in
    // {"kind":"para","style":"Normal",...}, and not around them.
    static constexpr std::string_view tag = "kind";
    // Listed in the order of the variant's alternatives: para for Para, table for Table. Adding or
    // reordering alternatives means changing this list too.
    static constexpr std::array<std::string_view, 2> names = {"para", "table"};
};
template <>
struct Record<Doc> {
    using T = Doc;
    static constexpr std::string_view name = "Doc";
    static constexpr auto fields = std::make_tuple(field("version", &T::version, Presence::Required, Omit::Never),
                                                   field("blocks", &T::blocks, Presence::Defaulted, Omit::Never));
};
}

namespace {

void BM_ReadRecordsThroughBufferedBlocks(benchmark::State& state)
{
    const std::string& text = input();
    // A file named by the variable need not have the shape of Doc, so the benchmark reports itself
    // skipped and returns before the timed loop.
    if (std::getenv("CALVERA_JSON_BENCH_FILE")) {
        state.SkipWithError("records need the generated input");
        return;
    }
    for (auto _ : state) {
        auto doc = json::read_json<Doc>(text);
        if (!doc)
            state.SkipWithError(doc.error().message().c_str());
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRecordsThroughBufferedBlocks)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    // Handled before the library sees the arguments, and only with exactly one path after the
    // flag; with any other count the arguments go on to benchmark::Initialize.
    if (argc == 3 && std::string_view(argv[1]) == "--write-input") {
        // The same generated bytes, for timing other readers on them.
        std::ofstream out(argv[2], std::ios::binary);
        const std::string text = generate(50u << 20);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // A file that could not be opened leaves the stream failed, which gives 1.
        return out ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
