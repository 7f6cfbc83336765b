// A process whose cryptographic library finds no algorithm, for death
// tests of what fails there.
#pragma once
#include <functional>

namespace zev::test {

// From now on no provider of the cryptographic library answers a fetch:
// an algorithm not fetched yet fails. For the child of a death test alone,
// since it cannot be undone.
void QuitaAlgoritmos();

// Runs `f` with no provider of the cryptographic library allowed to answer
// and ends the process with the number of the run-time error it raises (its
// text on standard error), 100 for another exception, 0 for none.
[[noreturn]] void SinAlgoritmos(const std::function<void()>& f);

}  // namespace zev::test
