#include "tests/support/vigia.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "tests/support/dir_temporal.h"

namespace zev::test {

Vistos Vigila(const std::string& carpeta, const std::vector<std::string>& esperados,
              const std::function<void()>& trabajo) {
  Vistos v;
  std::atomic<bool> fin{false};
  std::thread mira([&] {
    while (!fin) {
      for (const auto& n : Listado(carpeta))
        if (std::find(esperados.begin(), esperados.end(), n) == esperados.end()) v.otros.push_back(n);
      ++v.listados;
    }
  });
  trabajo();
  fin = true;
  mira.join();
  return v;
}

NombresDados::NombresDados(const std::string& carpeta) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  EXPECT_GE(fd_, 0);
  EXPECT_GE(::inotify_add_watch(fd_, carpeta.c_str(), IN_CREATE | IN_MOVED_TO), 0) << carpeta;
}

NombresDados::~NombresDados() {
  if (fd_ >= 0) ::close(fd_);
}

std::vector<std::string> NombresDados::Nombres() {
  std::vector<std::string> v;
  alignas(inotify_event) char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) break;  // nothing more told (EAGAIN)
    for (ssize_t p = 0; p < n;) {
      inotify_event e;
      std::memcpy(&e, buf + p, sizeof e);
      if (e.len > 0) v.emplace_back(buf + p + sizeof e);
      p += static_cast<ssize_t>(sizeof e + e.len);
    }
  }
  return v;
}

}  // namespace zev::test
