// CodecUtil.AESDecrypt (bytes, no key shift: the script loader's call) against the plain EVP decrypt loop
// on the same cipher text. Compare the bytes_per_second of the pairs at each size.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/io/codec_util.h"

namespace {

using CorvaneFramework::CodecUtil;

const std::string kKey = "k3yT3xt0fSixteen";

std::vector<std::uint8_t> CipherText(std::size_t plainSize) {
  std::vector<std::uint8_t> plain(plainSize);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return CodecUtil::AESEncrypt(plain, kKey, false);
}

void BM_CodecUtilAESDecrypt(benchmark::State& state) {
  const auto cipher = CipherText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto plain = CodecUtil::AESDecrypt(cipher, kKey, false);
    benchmark::DoNotOptimize(plain.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cipher.size()));
}

// What a caller writing straight to EVP does per buffer: a context, the cipher, one update, the final
// block, into an output buffer kept across calls.
void BM_RawEvpDecrypt(benchmark::State& state) {
  const auto cipher = CipherText(static_cast<std::size_t>(state.range(0)));
  const auto key = CodecUtil::PrepareKey(kKey, false);
  std::vector<std::uint8_t> out(cipher.size());
  for (auto _ : state) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n1 = 0;
    int n2 = 0;
    if (EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr) != 1 ||
        EVP_DecryptUpdate(ctx, out.data(), &n1, cipher.data(), static_cast<int>(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx, out.data() + n1, &n2) != 1) {
      state.SkipWithError("decrypt failed");
    }
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cipher.size()));
}

}  // namespace

// Raw first at each size: the first benchmark of a run also pays for the processor leaving its idle state.
BENCHMARK(BM_RawEvpDecrypt)->Arg(16 << 10);
BENCHMARK(BM_CodecUtilAESDecrypt)->Arg(16 << 10);
BENCHMARK(BM_RawEvpDecrypt)->Arg(256 << 10);
BENCHMARK(BM_CodecUtilAESDecrypt)->Arg(256 << 10);
BENCHMARK_MAIN();
