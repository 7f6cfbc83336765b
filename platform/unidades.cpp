#include "platform/unidades.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/codec.h"
#include "platform/comodin.h"
#include "platform/errors.h"
#include "platform/vb.h"

namespace zev {

namespace {

// Closes the directory stream on every way out, raised errors included.
class LectorDir {
 public:
  explicit LectorDir(const std::string& ruta) : d_(opendir(ruta.c_str())) {
    if (d_ == nullptr) RaiseErrno(errno, true);
  }
  ~LectorDir() { closedir(d_); }
  LectorDir(const LectorDir&) = delete;
  LectorDir& operator=(const LectorDir&) = delete;

  // The next entry other than "." and "..", or null at the end.
  const dirent* Siguiente() {
    for (;;) {
      errno = 0;
      const dirent* e = readdir(d_);
      if (e == nullptr) {
        if (errno != 0) RaiseErrno(errno, true);
        return nullptr;
      }
      const std::string_view n = e->d_name;
      if (n != "." && n != "..") return e;
    }
  }
  int Fd() const { return dirfd(d_); }

 private:
  DIR* d_;
};

// A file name as the system's text: names are native bytes, usually UTF-8;
// a name that is not UTF-8 is taken to be CP1252 already.
std::string ComoTexto(const std::string& nombre) {
  const bool ascii =
      std::all_of(nombre.begin(), nombre.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || !EsUtf8Valido(nombre)) return nombre;
  return Utf8ToCp1252(nombre);
}

// Case-insensitive order of the names as text, ties broken by their bytes
// so that the order is total and does not depend on the directory's order.
std::vector<std::string> Ordenados(std::vector<std::pair<std::string, std::string>> claves) {
  std::sort(claves.begin(), claves.end(), [](const auto& a, const auto& b) {
    const int c = TextoCompara(a.first, b.first);
    return c != 0 ? c < 0 : a.second < b.second;
  });
  std::vector<std::string> nombres;
  nombres.reserve(claves.size());
  for (auto& c : claves) nombres.push_back(std::move(c.second));
  return nombres;
}

// The type of an entry without following links (S_IFDIR, S_IFREG, S_IFLNK),
// or 0 for any other kind and when it cannot be told (the entry vanished).
unsigned TipoEntrada(const LectorDir& d, const dirent* e) {
  switch (e->d_type) {
    case DT_DIR:
      return S_IFDIR;
    case DT_REG:
      return S_IFREG;
    case DT_LNK:
      return S_IFLNK;
    case DT_UNKNOWN:
      break;
    default:
      return 0;  // device, fifo, socket
  }
  struct stat st;
  if (fstatat(d.Fd(), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  const unsigned tipo = st.st_mode & S_IFMT;
  return tipo == S_IFDIR || tipo == S_IFREG || tipo == S_IFLNK ? tipo : 0;
}

// Directory `ruta` whose device differs from its parent's: a mount point.
bool EsPuntoDeMontaje(const std::string& ruta, const struct stat& padre) {
  struct stat st;
  return lstat(ruta.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev != padre.st_dev;
}

// Appends the mount points directly under `base`.
void MontajesBajo(const std::string& base, std::vector<std::string>& salida) {
  struct stat padre;
  if (lstat(base.c_str(), &padre) != 0 || !S_ISDIR(padre.st_mode)) return;
  try {
    LectorDir d(base);
    while (const dirent* e = d.Siguiente()) {
      const std::string ruta = base + "/" + e->d_name;
      if (EsPuntoDeMontaje(ruta, padre)) salida.push_back(ruta);
    }
  } catch (const RuntimeError&) {
    // An unreadable media folder just offers no drives.
  }
}

std::string NombreDeUsuario() {
  if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) {
    return pw->pw_name;
  }
  const char* u = std::getenv("USER");
  return u != nullptr ? u : "";
}

}  // namespace

std::vector<std::string> Unidades() {
  std::vector<std::string> montajes;
  const std::string usuario = NombreDeUsuario();
  MontajesBajo("/media", montajes);
  if (!usuario.empty() && usuario.find('/') == std::string::npos) {
    MontajesBajo("/media/" + usuario, montajes);  // where udisks mounts on some systems
    MontajesBajo("/run/media/" + usuario, montajes);
  }
  MontajesBajo("/mnt", montajes);
  std::vector<std::pair<std::string, std::string>> claves;
  claves.reserve(montajes.size());
  for (auto& m : montajes) claves.emplace_back(ComoTexto(m), std::move(m));
  std::vector<std::string> unidades = Ordenados(std::move(claves));
  unidades.insert(unidades.begin(), "/");
  return unidades;
}

std::vector<std::string> Subdirectorios(const std::string& dir) {
  LectorDir d(dir);
  std::vector<std::pair<std::string, std::string>> claves;
  while (const dirent* e = d.Siguiente()) {
    if (TipoEntrada(d, e) != S_IFDIR) continue;
    std::string nombre = e->d_name;
    claves.emplace_back(ComoTexto(nombre), std::move(nombre));
  }
  return Ordenados(std::move(claves));
}

std::vector<std::string> ArchivosQueCoinciden(const std::string& dir, const std::string& patron) {
  LectorDir d(dir);
  std::vector<std::pair<std::string, std::string>> claves;
  while (const dirent* e = d.Siguiente()) {
    std::string nombre = e->d_name;
    std::string texto = ComoTexto(nombre);
    if (!CoincideComodin(texto, patron)) continue;
    const unsigned tipo = TipoEntrada(d, e);
    if (tipo == S_IFLNK) {
      struct stat st;  // a link counts when it leads to a regular file
      if (fstatat(d.Fd(), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    } else if (tipo != S_IFREG) {
      continue;
    }
    claves.emplace_back(std::move(texto), std::move(nombre));
  }
  return Ordenados(std::move(claves));
}

std::string DirectorioExistente(const std::string& ruta) {
  if (ruta.empty()) return "";
  std::error_code ec;
  if (!std::filesystem::is_directory(ruta, ec)) return "";
  const std::filesystem::path canonica = std::filesystem::canonical(ruta, ec);
  if (ec) return "";
  return canonica.string();
}

}  // namespace zev
