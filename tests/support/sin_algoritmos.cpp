/*
 * Points the crypto library's default fetch properties at a provider name that no loaded provider
 * answers to, then runs a function and turns its outcome into the process's exit status.
 */
#include "tests/support/sin_algoritmos.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/errors.h"

namespace zev::test {

void QuitaAlgoritmos() { EVP_set_default_properties(nullptr, "provider=ninguno"); }

void SinAlgoritmos(const std::function<void()>& f) {
  QuitaAlgoritmos();
  try {
    f();
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    // The error's number becomes the exit status, which the death test matches.
    std::_Exit(e.Number());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "otro error: %s\n", e.what());
    std::_Exit(100);
  }
  std::_Exit(0);
}

}  // namespace zev::test
