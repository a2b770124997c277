// The test CA replaces the system's trust store for every HTTPS exchange of these tests, before any thread
// starts (the environment is read by each transfer).
#include <cstdlib>

#include "tests/framework/network/web/web_fixture.h"

namespace {
const bool kTrusted = [] {
  setenv("SSL_CERT_FILE", web_test::Cert("ca.pem").c_str(), 1);
  return true;
}();
}  // namespace
