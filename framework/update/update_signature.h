#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CorvaneFramework {

// Signed hot updates: "<difference file>.sig" holds the hex Ed25519 signature of the difference file's
// bytes. Whether updates must be signed is a build setting (the public key); without it they are not
// checked at all.
class UpdateSignature {
 public:
  // The key updates are checked with (64 hex digits), or empty. The build setting unless a test set
  // another.
  static std::string PublicKey();
  static void SetPublicKey(std::optional<std::string> hexKey);

  // True when `signatureFile` holds a valid signature of `dataFile`'s bytes under `hexKey`.
  static bool Verify(const std::string& dataFile, const std::string& signatureFile, const std::string& hexKey);
  // The hex signature of `data` with the Ed25519 private key in the PEM file; throws std::runtime_error.
  static std::string Sign(const std::vector<unsigned char>& data, const std::string& privateKeyPem);
  // The hex public key of that private key.
  static std::string PublicKeyOf(const std::string& privateKeyPem);
};

}  // namespace CorvaneFramework
