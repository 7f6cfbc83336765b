// The user's desktop session on POSIX systems (Linux): no locale items of
// the system's own (the program keeps them), the mount points as drives, no
// shell call (the toolkit opens), text written as its bytes.
#include <sys/stat.h>

#include <cerrno>

#include "platform/so/archivos.h"
#include "platform/so/escritorio.h"
#include "platform/so/sistema.h"

namespace zev::so {

// ---- The user's locale ----

bool HayLocaleDelUsuario() { return false; }
int32_t LocaleDelUsuario() { return 0; }

bool LeeDatoLocale(int32_t, int, std::string&) {
  errno = ENOSYS;
  return false;
}

bool EscribeDatoLocale(int32_t, int, const std::string&) {
  errno = ENOSYS;
  return false;
}

// ---- Drives ----

namespace {

// Appends the mount points directly under `base`: folders whose device
// differs from their parent's. An unreadable folder just offers none.
void MontajesBajo(const std::string& base, std::vector<Unidad>& salida) {
  struct stat padre {};
  if (::lstat(base.c_str(), &padre) != 0 || !S_ISDIR(padre.st_mode)) return;
  ListaCarpeta d;
  if (d.Abre(base) != 0) return;
  std::string nombre;
  Tipo tipo;
  while (d.Siguiente(nombre, tipo)) {
    const std::string ruta = base + "/" + nombre;
    struct stat st {};
    if (::lstat(ruta.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev != padre.st_dev)
      salida.push_back({ruta, TipoUnidad::kExtraible});
  }
}

}  // namespace

std::vector<Unidad> Unidades() {
  std::vector<Unidad> unidades{{"/", TipoUnidad::kFija}};
  const std::string usuario = NombreDeUsuario();
  MontajesBajo("/media", unidades);
  if (!usuario.empty() && usuario.find('/') == std::string::npos) {
    MontajesBajo("/media/" + usuario, unidades);  // where udisks mounts on some systems
    MontajesBajo("/run/media/" + usuario, unidades);
  }
  MontajesBajo("/mnt", unidades);
  return unidades;
}

// ---- The shell ----

int AbreConAsociado(const std::string&) { return ENOSYS; }

// ---- Console text ----

bool EscribeTexto(int fd, std::string_view utf8) { return EscribeTodo(fd, utf8.data(), utf8.size()); }

bool TerminalBorraLinea(int) { return true; }

}  // namespace zev::so
