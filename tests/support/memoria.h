// The memory a piece of a test holds at its peak, for tests of memory
// bounds. Under a sanitizer the heap's live bytes are counted, allocation by
// allocation (the sanitizer's quarantine and shadow are not the program's);
// elsewhere the process's resident memory is. For a child process alone:
// the count, once started, cannot be undone.
#pragma once
#include <cstddef>

namespace zev::test {

class PicoMemoria {
 public:
  // Starts counting from what is held now.
  PicoMemoria();
  // The highest bytes held since the start beyond those held at it.
  size_t Pico() const;

 private:
  long inicioKiB_ = 0;  // resident memory at the start, where no sanitizer counts
};

}  // namespace zev::test
