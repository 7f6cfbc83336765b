// A process whose system gives no random bytes, as on a kernel without
// getrandom: for the child of a death test alone, since it cannot be undone.
#pragma once

namespace zev::test {

// From now on every getrandom of the calling thread, and of the threads it
// starts, fails with ENOSYS (a seccomp filter). False when the system
// refuses the filter or the architecture is not known here.
bool SinAleatorios();

}  // namespace zev::test
