/*
 * Two ways to see which names appear in a folder while work runs. Vigila lists the folder in a
 * loop on a second thread while the work runs on the calling thread and collects every name it did
 * not expect; an atomic flag stops the loop, and join makes the results safe to read. NombresDados
 * subscribes to the system's change notices when it is built (inotify on POSIX, an overlapped
 * ReadDirectoryChangesW on Windows). Each call to Nombres drains the notices gathered so far.
 */
#include "tests/support/vigia.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/inotify.h>
#include <unistd.h>
#else
#include <windows.h>

#include <filesystem>
#endif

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
  // Only this thread writes v until join, so it needs no lock.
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

#ifndef _WIN32
NombresDados::NombresDados(const std::string& carpeta) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  EXPECT_GE(fd_, 0);
  EXPECT_GE(::inotify_add_watch(fd_, carpeta.c_str(), IN_CREATE | IN_MOVED_TO), 0) << carpeta;
}

NombresDados::~NombresDados() {
  if (fd_ >= 0) ::close(fd_);
}

std::vector<std::string> NombresDados::Nombres() {
  std::vector<std::string> v;
  // The buffer is aligned for inotify_event and holds many events per read.
  alignas(inotify_event) char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) break;  // nothing more told (EAGAIN)
    for (ssize_t p = 0; p < n;) {
      inotify_event e;
      // The header is copied out with memcpy instead of being read in place. The name follows the
      // header in e.len bytes, null-terminated and padded, so the bytes after the header read as a
      // C string.
      std::memcpy(&e, buf + p, sizeof e);
      if (e.len > 0) v.emplace_back(buf + p + sizeof e);
      p += static_cast<ssize_t>(sizeof e + e.len);
    }
  }
  return v;
}
#else
struct NombresDados::Cambios {
  HANDLE carpeta = INVALID_HANDLE_VALUE;
  OVERLAPPED ov{};
  alignas(DWORD) char buf[1 << 16];

  bool Pide() {
    return ::ReadDirectoryChangesW(carpeta, buf, sizeof buf, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, nullptr,
                                   &ov, nullptr) != 0;
  }
};

// The handle is opened overlapped so that ReadDirectoryChangesW returns at once, and the first
// request is queued here so that changes from construction on are kept.
NombresDados::NombresDados(const std::string& carpeta) : c_(new Cambios) {
  c_->carpeta = ::CreateFileW(std::filesystem::path(carpeta).wstring().c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  EXPECT_NE(c_->carpeta, INVALID_HANDLE_VALUE) << carpeta;
  EXPECT_TRUE(c_->carpeta != INVALID_HANDLE_VALUE && c_->Pide()) << carpeta;
}

NombresDados::~NombresDados() {
  // A pending request is cancelled and waited for before the handle closes and c_ is deleted;
  // otherwise the system could still write into buf and ov.
  if (c_->carpeta != INVALID_HANDLE_VALUE) {
    DWORD n = 0;
    ::CancelIo(c_->carpeta);
    ::GetOverlappedResult(c_->carpeta, &c_->ov, &n, TRUE);
    ::CloseHandle(c_->carpeta);
  }
  delete c_;
}

std::vector<std::string> NombresDados::Nombres() {
  std::vector<std::string> v;
  DWORD n = 0;
  // The system keeps the changes made between one answer and the next ask.
  while (c_->carpeta != INVALID_HANDLE_VALUE && ::GetOverlappedResult(c_->carpeta, &c_->ov, &n, FALSE)) {
    // Entries are chained by NextEntryOffset, and zero marks the last one; an answer of zero bytes
    // yields no names.
    for (DWORD p = 0; n > 0 && p < n;) {
      const auto* e = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(c_->buf + p);
      if (e->Action == FILE_ACTION_ADDED || e->Action == FILE_ACTION_RENAMED_NEW_NAME)
        v.push_back(
            std::filesystem::path(std::wstring(e->FileName, e->FileNameLength / sizeof(WCHAR))).string());
      if (e->NextEntryOffset == 0) break;
      p += e->NextEntryOffset;
    }
    // A new request is queued after each answer. GetOverlappedResult with FALSE returns false
    // while that request is still pending, which ends the loop.
    if (!c_->Pide()) break;
  }
  return v;
}
#endif

}  // namespace zev::test
