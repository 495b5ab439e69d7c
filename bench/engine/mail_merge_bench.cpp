// Finish & Merge of a one-page letter for 1,000 recipients, saved as DOCX: the merge itself, the
// encoding of the merged document and the write, as the command runs them.

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "json/value.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using namespace calvera;

constexpr std::size_t kRecipients = 1000;

// Adds each field at the current end of the text and a space after it, so the order of the list is
// the order in the paragraph and neighbouring fields stay apart. With no fields given, the result
// is plain text.
doc::SharedBlock paragraph(const std::string& text, const std::vector<std::string>& fields = {})
{
    doc::Paragraph p = doc::paragraph_from_text(text, {});
    for (const auto& instr : fields) {
        doc::InlineObject::Field field;
        field.instr = instr;
        (void)doc::insert_object_in_paragraph(p, p.text().size(), doc::InlineObject(std::move(field)), {});
        (void)doc::insert_text_in_paragraph(p, p.text().size(), " ", {});
    }
    return doc::share_block(doc::Block(std::move(p)));
}

// An address block, a greeting, a conditional line and six paragraphs of body text.
doc::Document letter()
{
    doc::Document document = doc::new_document();
    // The assignment replaces whatever body the new document had, so nothing needs clearing first.
    document.body = {paragraph("", {"ADDRESSBLOCK"}), paragraph("", {"GREETINGLINE"}),
                     paragraph("Your account number ", {"MERGEFIELD Account"}),
                     paragraph("", {"IF { MERGEFIELD City } = \"Paris\" \"Bonjour\" \"Hello\""})};
    // Filler of 520 letters with no spaces. Each of the six body paragraphs carries it followed by
    // a FirstName field, so merging has work to do in all of them.
    const std::string text(520, 'x');
    for (int i = 0; i < 6; ++i)
        document.body.push_back(paragraph(text + " ", {"MERGEFIELD FirstName"}));
    return document;
}

// The column names must match those the letter's fields use: Account, City and FirstName. Row 1
// reads Name1,Family1,1 Long Street,Paris,75001,A-100001. No value contains a comma, so none needs
// quoting. Odd rows have Paris and even rows Roma, so the letter's condition goes each way for
// half the recipients.
std::string recipients_csv()
{
    std::string csv = "FirstName,LastName,Address,City,PostalCode,Account\n";
    for (std::size_t i = 0; i < kRecipients; ++i)
        csv += "Name" + std::to_string(i) + ",Family" + std::to_string(i) + "," + std::to_string(i) +
               " Long Street," + (i % 2 ? "Paris" : "Roma") + ",7500" + std::to_string(i % 10) + ",A-" +
               std::to_string(100000 + i) + "\n";
    return csv;
}

void BM_MergeThousandLettersToDocx(benchmark::State& state)
{
    engine::Session session = engine::session_new(letter());
    auto loaded = engine::execute(session, "mailings.recipients",
                                  json::Value::object({{"csv", json::Value(recipients_csv())}}));
    // Without recipients there is nothing to merge, so a failed load throws before any timing
    // starts.
    if (!loaded)
        throw std::runtime_error(loaded.error().message());
    // The process id in the name keeps two runs at the same time from writing to the same file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("calvera-merge-bench-" + std::to_string(::getpid()) + ".docx")).string();
    const json::Value params = json::Value::object({{"path", json::Value(path)}});
    for (auto _ : state) {
        auto merged = engine::execute(session, "mailings.finish", params);
        if (!merged) {
            // Setting the error does not leave a loop that is already running, so the break is
            // needed. It leads to the removal below, which therefore happens after a failure as
            // well.
            state.SkipWithError(merged.error().message().c_str());
            break;
        }
        benchmark::DoNotOptimize(merged);
    }
    // Each pass saves to the same path, so there is one file to delete. The result is ignored
    // because the file may not exist if the first merge failed.
    std::remove(path.c_str());
}
// Wall-clock time is used because the default, the CPU time of the main thread, would miss time
// spent waiting on the disk or working in other threads.
BENCHMARK(BM_MergeThousandLettersToDocx)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
