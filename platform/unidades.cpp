#include "platform/unidades.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/codec.h"
#include "platform/comodin.h"
#include "platform/errors.h"
#include "platform/ruta_fs.h"
#include "platform/sintaxis_ruta.h"
#include "platform/so/archivos.h"
#include "platform/so/escritorio.h"
#include "platform/vb.h"

namespace zev {

namespace {

// A folder's entries; raises the errno error (76 for a missing folder, 70
// when it cannot be read).
class LectorDir {
 public:
  explicit LectorDir(const std::string& ruta) {
    if (const int err = lista_.Abre(ruta); err != 0) RaiseErrno(err, true);
  }

  // The next entry, with what it is (a link not followed); false at the end.
  bool Siguiente(std::string& nombre, so::Tipo& tipo) {
    if (lista_.Siguiente(nombre, tipo)) return true;
    if (errno != 0) RaiseErrno(errno, true);
    return false;
  }
  const so::ListaCarpeta& Lista() const { return lista_; }

 private:
  so::ListaCarpeta lista_;
};

// A file name as the system's text. On POSIX names are native bytes,
// usually UTF-8; a name that is not UTF-8 is taken to be CP1252 already. On
// Windows the seam gives every name in CP1252, the system's text itself: a
// name such as "Ã±" that happens to be valid UTF-8 stays two characters.
std::string ComoTexto(const std::string& nombre) {
#ifdef _WIN32
  return nombre;
#else
  const bool ascii =
      std::all_of(nombre.begin(), nombre.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || !EsUtf8Valido(nombre)) return nombre;
  return Utf8ToCp1252(nombre);
#endif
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

// What an entry is without following links: a folder, a regular file or a
// link; kOtro for any other kind and when it cannot be told (the entry
// vanished).
so::Tipo TipoEntrada(const LectorDir& d, const std::string& nombre, so::Tipo tipo) {
  if (tipo == so::Tipo::kDesconocido) {
    so::Ficha f;
    tipo = d.Lista().FichaDeEntrada(nombre, f, false) == 0 ? f.tipo : so::Tipo::kOtro;
  }
  return tipo == so::Tipo::kCarpeta || tipo == so::Tipo::kArchivo || tipo == so::Tipo::kEnlace
             ? tipo
             : so::Tipo::kOtro;
}

// The names of `ruta` one by one, its separators skipped.
std::vector<std::string_view> NombresDe(std::string_view ruta) {
  std::vector<std::string_view> nombres;
  size_t i = 0;
  while (i < ruta.size()) {
    const size_t fin = std::min(ruta.find_first_of(kSeparadores, i), ruta.size());
    if (fin > i) nombres.push_back(ruta.substr(i, fin - i));
    i = fin + 1;
  }
  return nombres;
}

}  // namespace

std::vector<std::string> Unidades() {
  std::vector<so::Unidad> montajes = so::Unidades();
  if (montajes.empty()) return {};
  const std::string raiz = std::move(montajes.front().ruta);
  std::vector<std::pair<std::string, std::string>> claves;
  claves.reserve(montajes.size() - 1);
  for (auto m = montajes.begin() + 1; m != montajes.end(); ++m)
    claves.emplace_back(ComoTexto(m->ruta), std::move(m->ruta));
  std::vector<std::string> unidades = Ordenados(std::move(claves));
  unidades.insert(unidades.begin(), raiz);
  return unidades;
}

// A share's path ("\\servidor\recurso\x") is read by its text below:
// std::filesystem would read it as a folder of the working drive.
bool EsRaiz(const std::string& ruta) {
  if (EsRutaDeRed(ruta)) return LargoDeRaiz(ruta) == ruta.size();
  const std::filesystem::path p = RutaFs(ruta);
  // "C:" alone is that drive's working folder, not its root.
  return !p.empty() && p.has_root_directory() && p == p.root_path();
}

std::string CarpetaSuperior(const std::string& ruta) {
  if (EsRaiz(ruta)) return ruta;
  if (EsRutaDeRed(ruta)) {
    const std::string_view sin = SinSeparadorFinal(ruta);
    return std::string(sin.substr(0, std::max(UltimoSeparador(sin), LargoDeRaiz(ruta))));
  }
  const std::filesystem::path p = RutaFs(ruta);
  return p.has_relative_path() ? RutaDeFs(p.parent_path()) : ruta;
}

bool EnUnidad(const std::string& unidad, const std::string& ruta) {
  if (EsRutaDeRed(unidad) || EsRutaDeRed(ruta)) {
    // Only a share holds a share's path; names compared as the system does.
    if (!EsRutaDeRed(unidad) || !EsRutaDeRed(ruta)) return false;
    const std::vector<std::string_view> u = NombresDe(unidad), r = NombresDe(ruta);
    return !u.empty() && u.size() <= r.size() &&
           std::equal(u.begin(), u.end(), r.begin(),
                      [](std::string_view a, std::string_view b) { return so::MismoNombre(a, b); });
  }
  const std::filesystem::path u = RutaFs(unidad), r = RutaFs(ruta);
  if (u.empty()) return false;
  // Name by name: "/media/usb" holds "/media/usb/x", not "/media/usb2".
  auto a = r.begin();
  for (auto b = u.begin(); b != u.end(); ++b, ++a) {
    if (b->empty()) continue;  // a trailing separator
    if (a == r.end() || *a != *b) return false;
  }
  return true;
}

std::vector<std::string> Subdirectorios(const std::string& dir) {
  LectorDir d(dir);
  std::vector<std::pair<std::string, std::string>> claves;
  std::string nombre;
  so::Tipo tipo;
  while (d.Siguiente(nombre, tipo)) {
    if (TipoEntrada(d, nombre, tipo) != so::Tipo::kCarpeta) continue;
    claves.emplace_back(ComoTexto(nombre), nombre);
  }
  return Ordenados(std::move(claves));
}

std::vector<std::string> ArchivosQueCoinciden(const std::string& dir, const std::string& patron) {
  LectorDir d(dir);
  std::vector<std::pair<std::string, std::string>> claves;
  std::string nombre;
  so::Tipo tipo;
  while (d.Siguiente(nombre, tipo)) {
    std::string texto = ComoTexto(nombre);
    if (!CoincideComodin(texto, patron)) continue;
    tipo = TipoEntrada(d, nombre, tipo);
    if (tipo == so::Tipo::kEnlace) {
      so::Ficha f;  // a link counts when it leads to a regular file
      if (d.Lista().FichaDeEntrada(nombre, f, true) != 0 || f.tipo != so::Tipo::kArchivo) continue;
    } else if (tipo != so::Tipo::kArchivo) {
      continue;
    }
    claves.emplace_back(std::move(texto), nombre);
  }
  return Ordenados(std::move(claves));
}

std::string DirectorioExistente(const std::string& ruta) {
  if (ruta.empty()) return "";
  if (EsRutaDeRed(ruta)) {
    std::string completa;
    return so::RutaDeCarpeta(ruta.c_str(), completa) == 0 && EsRutaDeRed(completa) ? completa : "";
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(RutaFs(ruta), ec)) return "";
  const std::filesystem::path canonica = std::filesystem::canonical(RutaFs(ruta), ec);
  if (ec) return "";
  return RutaDeFs(canonica);
}

}  // namespace zev
