// An exclusive lock on a folder, held by the process until it ends: flock(2)
// on the folder itself, so that no name appears in it, and the kernel
// releases it when the process dies. Two front ends of one program
// directory take it, since the run's scratch names live there. On Windows,
// where a folder's handle takes no lock, it is LockFileEx on a file of the
// user's own named by the folder's identity, outside the folder (so::Bloquea
// says where), released by the system as well.
#pragma once
#include <string>

namespace zev {

class CerrojoDirectorio {
 public:
  enum class Estado { kTomado, kOcupado, kFallo };

  CerrojoDirectorio() = default;
  ~CerrojoDirectorio();
  CerrojoDirectorio(CerrojoDirectorio&& otro) noexcept;
  CerrojoDirectorio& operator=(CerrojoDirectorio&& otro) noexcept;
  CerrojoDirectorio(const CerrojoDirectorio&) = delete;
  CerrojoDirectorio& operator=(const CerrojoDirectorio&) = delete;

  // Takes the lock on `dir`. Without `espera` a lock held elsewhere gives
  // kOcupado at once; with it the call waits for it, and gives kFallo with
  // EINTR when a signal interrupts the wait (the caller decides whether to
  // wait again). kFallo leaves the cause in Error(): a folder that cannot be
  // opened, or a file system without locks (ENOLCK, EOPNOTSUPP).
  Estado Toma(const std::string& dir, bool espera);
  bool Tomado() const { return fd_ >= 0; }
  // Whether the lock held is on the folder `dir` leads to (one device and
  // inode): a second lock there from this process would fail against it.
  bool Cubre(const std::string& dir) const;
  int Error() const { return error_; }
  // Gives the lock back (also done when the object goes).
  void Suelta();

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace zev
