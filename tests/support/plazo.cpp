/*
 * Runs a test case under a deadline so that a case that hangs fails on its own. On POSIX the case
 * runs in a forked child that leads its own process group and arms an alarm, and the parent waits
 * for it and turns a signal or a non-zero exit into a test failure. On Windows the case runs in
 * this process while a watcher thread waits on a condition variable. The case's return wakes the
 * thread, and if the deadline passes first the thread ends the process.
 */
#include "tests/support/plazo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace zev::test {

#ifndef _WIN32

namespace {

// SIGALRM handler: it calls only write and kill, which may be called from a signal handler, and
// kill of pid 0 takes down the whole group, including any processes the case started.
void Vence(int) {
  static const char kTexto[] = "plazo vencido: el caso esperaba para siempre\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kTexto, sizeof kTexto - 1);
  ::kill(0, SIGKILL);
}

}  // namespace

void EnProcesoPropio(unsigned segundos, const std::function<void()>& caso) {
  // Both streams are flushed before the fork so that buffered output is not written twice, once by
  // each process.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0) << "fork: " << errno;
  if (hijo == 0) {
    ::setpgid(0, 0);
    ::signal(SIGALRM, Vence);
    ::alarm(segundos);
    caso();
    ::alarm(0);
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit runs no destructors or atexit handlers, so nothing the parent built is torn down by
    // the child; the child's gtest failures become exit status 1.
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int estado = 0;
  // Retried while a signal interrupts waitpid, so the real status is read.
  while (::waitpid(hijo, &estado, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(estado)) {
    ADD_FAILURE() << "the case in its own process ended by signal " << WTERMSIG(estado)
                  << (WTERMSIG(estado) == SIGKILL ? " (its deadline, or a kill)" : "");
  } else {
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "the case in its own process failed";
  }
}

#else
// Windows has no fork: the case runs in this process (CTest runs each test
// as a process of its own), watched by a thread that ends the process at
// the deadline.
void EnProcesoPropio(unsigned segundos, const std::function<void()>& caso) {
  std::mutex m;
  std::condition_variable cv;
  bool hecho = false;
  std::thread vigia([&] {
    std::unique_lock<std::mutex> l(m);
    if (cv.wait_for(l, std::chrono::seconds(segundos), [&] { return hecho; })) return;
    static const char kTexto[] = "plazo vencido: el caso esperaba para siempre\n";
    std::fwrite(kTexto, 1, sizeof kTexto - 1, stderr);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 1);
  });
  caso();
  {
    const std::lock_guard<std::mutex> l(m);
    hecho = true;
  }
  cv.notify_one();
  vigia.join();
}
#endif

}  // namespace zev::test
