// TEMPORARY stand-in until the framework's codec and file utilities are committed.
#include "tools/pack/scripts/script_codec.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "corvane_build_settings.h"

namespace corvane::pack {

std::string ScriptFileName(const std::string& logicalName) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(logicalName.data(), logicalName.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  char buf[3];
  for (unsigned i = 0; i < size; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", digest[i]);
    hex += buf;
  }
  return hex + ".ast";
}

std::string ScriptKey() {
  const int mbig = 2147483647;
  int seedArray[56] = {};
  int subtraction = std::abs(corvane::build::kLuaAesBaseNum);
  int mj = 161803398 - subtraction;
  seedArray[55] = mj;
  int mk = 1;
  for (int i = 1; i < 55; i++) {
    int ii = (21 * i) % 55;
    seedArray[ii] = mk;
    mk = mj - mk;
    if (mk < 0) mk += mbig;
    mj = seedArray[ii];
  }
  for (int k = 1; k < 5; k++)
    for (int i = 1; i < 56; i++) {
      seedArray[i] -= seedArray[1 + (i + 30) % 55];
      if (seedArray[i] < 0) seedArray[i] += mbig;
    }
  int inext = 0, inextp = 21;
  std::string key;
  for (int i = 1; i <= 16; ++i) {
    if (++inext >= 56) inext = 1;
    if (++inextp >= 56) inextp = 1;
    int r = seedArray[inext] - seedArray[inextp];
    if (r == mbig) r--;
    if (r < 0) r += mbig;
    seedArray[inext] = r;
    int v = static_cast<int>(static_cast<unsigned>(i) << (r % 32));
    long long k = std::llabs(static_cast<long long>(v)) % 70;
    key += corvane::build::kKeyWords[70 - 1 - k];
  }
  return key;
}

std::string EncryptScript(const std::string& plain, const std::string& key) {
  std::string k = key;
  k.resize(16, ' ');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::string out(plain.size() + 16, '\0');
  int n1 = 0, n2 = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(k.data()),
                     nullptr);
  EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n1,
                    reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n1, &n2);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(n1 + n2);
  return out;
}

}  // namespace corvane::pack
