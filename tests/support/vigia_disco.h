// The names files take, and whether their data was synced to the disk
// before, for tests of what must survive a power cut.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zev::test {

// While it lives, every file this process names by linking an open file
// (linkat of /proc/self/fd/N) or by renaming is noted with whether the
// data of that file was synced (fdatasync or fsync of a descriptor of it)
// since the watch began and since it last took a name. One at a time.
class VigiaDisco {
 public:
  struct Nombrado {
    std::string ruta;
    bool enDisco;  // its data synced before it took the name
  };
  // With `alNombrar`, each path is handed to it right after it took its
  // name, on the thread that named it.
  explicit VigiaDisco(std::function<void(const std::string& ruta)> alNombrar = nullptr);
  ~VigiaDisco();
  VigiaDisco(const VigiaDisco&) = delete;
  VigiaDisco& operator=(const VigiaDisco&) = delete;

  std::vector<Nombrado> Nombrados() const;
};

}  // namespace zev::test
