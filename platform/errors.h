// Run-time errors: one exception type carrying the error number and its
// Spanish description, caught where the system's handler catches it.
#pragma once
#include <stdexcept>
#include <string>

namespace zev {

class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(int number);
  RuntimeError(int number, const std::string& description);
  int Number() const noexcept { return number_; }
  // CP1252 text, as shown to the user.
  const std::string& Description() const noexcept { return description_; }

 private:
  int number_;
  std::string description_;
};

// Spanish description of a run-time error number (CP1252): 5, 6, 7, 9, 11,
// 13, 52, 53, 55, 57, 58, 61, 62, 67, 68, 70, 71, 75, 76; any other number
// gets the generic application-error text.
std::string DescripcionErrorVB(int number);

[[noreturn]] void Raise(int number);

// File-system failure -> run-time error number. ENOENT is 53 for a file and
// 76 when the missing part is the path (isPath).
int ErrorDesdeErrno(int err, bool isPath = false);

// Raises the error ErrorDesdeErrno(err, isPath).
[[noreturn]] void RaiseErrno(int err, bool isPath = false);

}  // namespace zev
