/*
 * Runs a call and hands back the RuntimeError it throws, failing the test when none comes.
 */
#include "tests/support/error_de.h"

#include <gtest/gtest.h>

namespace zev::test {

RuntimeError ErrorDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e;
  }
  ADD_FAILURE() << "sin error";
  return RuntimeError(0, "");
}

}  // namespace zev::test
