// The phases a key tool's run goes through, for a caller that follows them
// (the tests stop a run at one of them).
#pragma once

namespace zev::keycheck {

enum class Fase {
  kLeyendo,     // reading an input into the sort
  kOrdenando,   // merging what was sorted
  kCargando,    // filling the databases
  kEscribiendo, // writing the lines found (duplicates, orphans)
  kReleyendo,   // reading the input again for the lines set aside
};

// Told of each phase as it starts, on the thread that runs the tool.
class ObservadorFases {
 public:
  virtual ~ObservadorFases() = default;
  virtual void En(Fase fase) = 0;
};

}  // namespace zev::keycheck
