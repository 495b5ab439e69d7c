#pragma once

// The generated 300-page document read into the model, and the benchmark of that reading, for the
// benchmarks that measure other readers and writers beside it.

#include "docx/read/read_docx.h"
#include "generated_document.h"

#include <benchmark/benchmark.h>

namespace calvera::bench {

inline const doc::Document& generated_model()
{
    static const doc::Document document = *docx::read_docx(package());
    return document;
}

inline void BM_ReadDocx(benchmark::State& state)
{
    const auto& bytes = package();
    for (auto _ : state) {
        auto doc = docx::read_docx(bytes);
        benchmark::DoNotOptimize(doc);
    }
}

}
