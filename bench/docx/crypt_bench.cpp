// Encrypting and decrypting a 50 MiB package beside their floor: the 100,000-spin password hash
// plus one AES-256-CBC pass and one HMAC-SHA-512 pass over the bytes. The bound is the spin
// timing plus 1.5 times the pass timing, read off the same run. Flat OPC reading and writing of the
// generated 300-page document run beside the DOCX reading and writing they should stay near
// (reading within 1.5 times, writing no slower).

#include "docx/package/crypto.h"
#include "docx/package/encryption.h"
#include "docx/package/flat_opc.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"

#include "generated_model.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace calvera;

constexpr std::size_t kPackageBytes = 50 * 1024 * 1024;
constexpr std::string_view kPassword = "correct horse";

const std::vector<std::uint8_t>& big_package()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> out(kPackageBytes);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::uint8_t>(i * 2654435761U >> 13);
        return out;
    }();
    return bytes;
}

const std::vector<std::uint8_t>& big_encrypted()
{
    static const std::vector<std::uint8_t> bytes = docx::encrypt_package(big_package(), kPassword, docx::kSaveSpinCount).value();
    return bytes;
}

void BM_Floor_SpinHash(benchmark::State& state)
{
    const std::vector<std::uint8_t> salt(16, 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(docx::agile_password_hash(docx::HashKind::Sha512, salt, kPassword, docx::kSaveSpinCount));
}
BENCHMARK(BM_Floor_SpinHash)->Unit(benchmark::kMillisecond);

void BM_Floor_AesAndHmacPass(benchmark::State& state)
{
    const std::vector<std::uint8_t> key(32, 1);
    const std::vector<std::uint8_t> iv(16, 2);
    for (auto _ : state) {
        auto cipher = docx::aes_cbc_encrypt(key, iv, big_package());
        benchmark::DoNotOptimize(cipher);
        benchmark::DoNotOptimize(docx::hmac_bytes(docx::HashKind::Sha512, key, big_package()));
    }
}
BENCHMARK(BM_Floor_AesAndHmacPass)->Unit(benchmark::kMillisecond);

void BM_Encrypt50MiB(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(docx::encrypt_package(big_package(), kPassword, docx::kSaveSpinCount));
}
BENCHMARK(BM_Encrypt50MiB)->Unit(benchmark::kMillisecond);

void BM_Decrypt50MiB(benchmark::State& state)
{
    const auto& file = big_encrypted();
    for (auto _ : state)
        benchmark::DoNotOptimize(docx::decrypt_package(file, kPassword));
}
BENCHMARK(BM_Decrypt50MiB)->Unit(benchmark::kMillisecond);

const std::vector<std::uint8_t>& flat_package()
{
    static const std::vector<std::uint8_t> bytes =
        docx::write_flat_opc(docx::read_docx(bench::package()).value()).value();
    return bytes;
}

void BM_ReadFlatOpc(benchmark::State& state)
{
    const auto& bytes = flat_package();
    for (auto _ : state)
        benchmark::DoNotOptimize(docx::read_flat_opc(bytes));
}
BENCHMARK(BM_ReadFlatOpc)->Unit(benchmark::kMillisecond);

BENCHMARK(calvera::bench::BM_ReadDocx)->Name("BM_ReadDocx")->Unit(benchmark::kMillisecond);

void BM_WriteFlatOpc(benchmark::State& state)
{
    const auto document = docx::read_docx(bench::package()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(docx::write_flat_opc(document));
}
BENCHMARK(BM_WriteFlatOpc)->Unit(benchmark::kMillisecond);

void BM_WriteDocx(benchmark::State& state)
{
    const auto document = docx::read_docx(bench::package()).value();
    for (auto _ : state)
        benchmark::DoNotOptimize(docx::write_docx(document));
}
BENCHMARK(BM_WriteDocx)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
