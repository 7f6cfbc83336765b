// The run-time error a call must raise.
#pragma once
#include <functional>

#include "platform/errors.h"

namespace zev::test {

// The error `f` raises; a call that raises none fails the test and gives
// back error 0 with no text.
RuntimeError ErrorDe(const std::function<void()>& f);

}  // namespace zev::test
