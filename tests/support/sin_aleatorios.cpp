/*
 * Installs a seccomp filter that makes getrandom fail with ENOSYS for the calling thread and the
 * threads it later starts, while every other system call goes through.
 */
#include "tests/support/sin_aleatorios.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace zev::test {

bool SinAleatorios() {
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
  constexpr uint32_t kArquitectura = AUDIT_ARCH_X86_64;
#else
  constexpr uint32_t kArquitectura = AUDIT_ARCH_AARCH64;
#endif
  // The architecture is checked first: on any other one the filter allows the call, since system
  // call numbers differ there. On this one getrandom returns ENOSYS and anything else is allowed.
  sock_filter filtro[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArquitectura, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog programa{static_cast<unsigned short>(sizeof filtro / sizeof filtro[0]), filtro};
  // No-new-privileges is set first because the kernel refuses a filter from a process without
  // CAP_SYS_ADMIN unless that flag is on.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programa) == 0;
#else
  // Architectures not listed get no filter and report false.
  return false;
#endif
}

}  // namespace zev::test
