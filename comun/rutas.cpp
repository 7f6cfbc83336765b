/*
 * Tells what a path names by its identity (volume and index), never by its text. QueHayEn looks at
 * a path without following links. QueNombra follows links one at a time and then checks the
 * spelled path against the one the system reaches; a link inside the process file system is judged
 * by what it leads to. The resulting Nombrado feeds the comparison, write and removal helpers, so
 * a later removal acts only on the node that was looked at. DentroDe walks up parent folders
 * through descriptors.
 */
#include "comun/rutas.h"

#include <cerrno>
#include <string_view>

#include "platform/sintaxis_ruta.h"

namespace zev {

namespace {

// As the system allows (SYMLOOP_MAX).
constexpr int kMaxEnlaces = 40;

// Two fichas describe one node when both volume and index match; type and size play no part.
bool MismoNodo(const so::Ficha& a, const so::Ficha& b) {
  return a.volumen == b.volumen && a.indice == b.indice;
}

// Whether `f` describes what `n` has for its identity.
bool MismoNodo(const so::Ficha& f, const Nombrado& n) {
  return f.volumen == n.dispositivo && f.indice == n.nodo;
}

// The identity and type of what `f` describes, into `n`.
void Identifica(Nombrado& n, const so::Ficha& f) {
  n.dispositivo = f.volumen;
  n.nodo = f.indice;
  n.tipo = f.tipo;
  n.modo = f.modo;
  n.tamano = f.tamano;
}

// Whether `n` has what it leads to for its identity.
bool Existe(const Nombrado& n) {
  // kNada and kFalla have no node of their own, so the node comparisons refuse them.
  return n.clase == Nombrado::Clase::kArchivo || n.clase == Nombrado::Clase::kFlujo ||
         n.clase == Nombrado::Clase::kDescriptor || n.clase == Nombrado::Clase::kOtra;
}

// The last component of a path.
std::string_view NombreDe(const std::string& ruta) {
  const size_t barra = UltimoSeparador(ruta);
  return barra == std::string::npos ? std::string_view(ruta) : std::string_view(ruta).substr(barra + 1);
}

// The descriptor of this process that the /proc link `enlace` stands for,
// proven to lead to what `f` (the link followed) is; -1 when it is none.
int DescriptorPropio(const std::string& enlace, const so::Ficha& f) {
  // The descriptor number comes from the link's name, and it counts only if fstat of it finds the
  // very node that following the link reached; otherwise the result is -1.
  const int fd = so::DescriptorPropioEn(CarpetaDe(enlace), NombreDe(enlace));
  if (fd < 0) return -1;
  so::Ficha propio;
  return so::FichaDe(fd, propio) == 0 && MismoNodo(propio, f) ? fd : -1;
}

// A link of /proc at `enlace`, reached from `ruta`: decided by what the
// system follows it to, never by its text.
Nombrado DeProc(const std::string& ruta, const std::string& enlace) {
  Nombrado n;
  n.ruta = ruta;
  so::Ficha f;
  // true follows the link: a dangling or unreadable one returns only the path and errno.
  if (so::FichaEn(enlace.c_str(), f, true) != 0) {
    n.error = errno;
    return n;
  }
  Identifica(n, f);
  const bool carpeta = f.tipo == so::Tipo::kCarpeta;
  n.descriptor = carpeta ? -1 : DescriptorPropio(enlace, f);
  // A folder is never a descriptor to use; a socket that is not one of this process's descriptors
  // fails with ENXIO.
  if (carpeta || (n.descriptor < 0 && f.tipo == so::Tipo::kSocket)) {
    n.clase = Nombrado::Clase::kOtra;
    n.error = carpeta ? EISDIR : ENXIO;
    return n;
  }
  n.clase = Nombrado::Clase::kDescriptor;
  return n;
}

}  // namespace

// With no separator the result is the root prefix or "."; a separator that falls inside the root
// keeps the whole prefix, so the result is never empty. For example, "dir/x" gives "dir".
std::string CarpetaDe(const std::string& ruta) {
  const size_t p = UltimoSeparador(ruta);
  const size_t raiz = LargoDeRaiz(ruta);
  if (p == std::string::npos) return raiz != 0 ? ruta.substr(0, raiz) : ".";
  if (p < raiz) return ruta.substr(0, raiz);
  return ruta.substr(0, p);
}

EnRuta QueHayEn(const std::string& ruta, uint32_t* modo, int64_t* tamano) {
  so::Ficha f;
  // Only ENOENT means nothing is there; any other failure is kFalla with errno kept. modo keeps
  // only the bits masked by 07777.
  if (so::FichaEn(ruta.c_str(), f, false) != 0) return errno == ENOENT ? EnRuta::kNada : EnRuta::kFalla;
  if (modo != nullptr) *modo = f.modo & 07777;
  if (tamano != nullptr) *tamano = f.tamano;
  switch (f.tipo) {
    case so::Tipo::kArchivo:
      return EnRuta::kArchivo;
    case so::Tipo::kEnlace:
      return EnRuta::kEnlace;
    case so::Tipo::kCarpeta:
      return EnRuta::kCarpeta;
    default:
      return EsFlujo(f.tipo) ? EnRuta::kFlujo : EnRuta::kOtra;
  }
}

Nombrado QueNombra(const std::string& ruta) {
  Nombrado n;
  n.ruta = ruta;
  std::string actual = ruta;
  std::string texto;
  so::Ficha f;
  for (int saltos = 0;; ++saltos) {
    if (so::FichaEn(actual.c_str(), f, false) != 0) {
      // Nothing can be made among a process's descriptors.
      const int err = errno;
      // A missing target outside /proc ends the walk as a name that can still be made; inside
      // /proc, or for any other error, the failure is returned.
      if (err != ENOENT || so::EnSistemaDeProcesos(CarpetaDe(actual))) {
        n.error = err;
        return n;
      }
      break;
    }
    if (f.tipo != so::Tipo::kEnlace) break;
    if (so::EnSistemaDeProcesos(CarpetaDe(actual))) return DeProc(ruta, actual);
    // saltos counts the links already followed, so reaching the 41st link fails with ELOOP.
    if (saltos == kMaxEnlaces) {
      n.error = ELOOP;
      return n;
    }
    if (so::LeeEnlace(actual.c_str(), texto, static_cast<size_t>(f.tamano)) != 0) {
      n.error = errno;
      return n;
    }
    const size_t barra = UltimoSeparador(actual);
    // An absolute target replaces the path; a relative one is read from the link's folder, so link
    // "d/l" holding "x" becomes "d/x".
    actual =
        EsRutaAbsoluta(texto) || barra == std::string::npos ? texto : actual.substr(0, barra + 1) + texto;
  }
  // The path the links spell must lead where the system goes.
  so::Ficha sistema;
  const bool existe = so::FichaEn(ruta.c_str(), sistema, true) == 0;
  const bool hay = so::FichaEn(actual.c_str(), f, false) == 0;
  // If the by-hand walk and the system's own lookup disagree (only one finds something, or they
  // reach different nodes), the path is refused with ENOENT.
  if (existe != hay || (existe && !MismoNodo(sistema, f))) {
    n.error = ENOENT;
    return n;
  }
  if (!existe) {
    // Its identity: the folder it would be made in, with its name.
    n.clase = Nombrado::Clase::kNada;
    n.ruta = std::move(actual);
    so::Ficha carpeta;
    // When the folder cannot be looked at, device and node stay unset, and MismoDestino then
    // matches nothing.
    if (so::FichaEn(CarpetaDe(n.ruta).c_str(), carpeta, true) == 0) {
      n.dispositivo = carpeta.volumen;
      n.nodo = carpeta.indice;
    }
    return n;
  }
  Identifica(n, f);
  if (f.tipo == so::Tipo::kArchivo) {
    n.clase = Nombrado::Clase::kArchivo;
    // Only a regular file is known by the path the links spell; a stream keeps the path as given.
    n.ruta = std::move(actual);
  } else if (EsFlujo(f.tipo)) {
    n.clase = Nombrado::Clase::kFlujo;
  } else {
    n.clase = Nombrado::Clase::kOtra;
    n.error = f.tipo == so::Tipo::kCarpeta ? EISDIR : ENXIO;
  }
  return n;
}

Nombrado NombraDescriptor(int fd) {
  Nombrado n;
  n.ruta = so::RutaDeDescriptor(fd);
  so::Ficha f;
  if (so::FichaDe(fd, f) != 0) {
    n.error = errno;
    return n;
  }
  n.clase = Nombrado::Clase::kDescriptor;
  n.descriptor = fd;
  Identifica(n, f);
  return n;
}

Nombrado NombraArchivo(int fd, const std::string& ruta) {
  // Keeps the descriptor's identity but classes it as the plain file at ruta with no descriptor,
  // so later checks go by path.
  Nombrado n = NombraDescriptor(fd);
  n.clase = Nombrado::Clase::kArchivo;
  n.ruta = ruta;
  n.descriptor = -1;
  return n;
}

bool MismoDestino(const Nombrado& a, const Nombrado& b) {
  // Two existing targets match by node. Two missing ones match when their folders are the same
  // known node and the system treats both names as the same. Any mixed pair differs.
  if (Existe(a) && Existe(b)) return a.dispositivo == b.dispositivo && a.nodo == b.nodo;
  return a.clase == Nombrado::Clase::kNada && b.clase == Nombrado::Clase::kNada && a.nodo != 0 &&
         a.dispositivo == b.dispositivo && a.nodo == b.nodo &&
         so::MismoNombre(NombreDe(a.ruta), NombreDe(b.ruta));
}

bool EsLoNombrado(int fd, const Nombrado& n) {
  so::Ficha f;
  return Existe(n) && so::FichaDe(fd, f) == 0 && MismoNodo(f, n) &&
         (n.clase != Nombrado::Clase::kFlujo || EsFlujo(f.tipo));
}

bool EstaEn(const Nombrado& n, const std::string& ruta) {
  so::Ficha f;
  return Existe(n) && so::FichaEn(ruta.c_str(), f, false) == 0 && MismoNodo(f, n);
}

bool PuedeSerBase(const Nombrado& n) {
  return n.clase == Nombrado::Clase::kNada || n.clase == Nombrado::Clase::kArchivo;
}

Quitada BorraSinSeguirEnlaces(const std::string& ruta, const LlamadasArchivo& llamadas) {
  switch (QueHayEn(ruta)) {
    case EnRuta::kNada:
      return Quitada::kNoHabia;
    case EnRuta::kFalla:
      return Quitada::kFallo;
    case EnRuta::kArchivo:
    case EnRuta::kEnlace:
      break;
    case EnRuta::kFlujo:
    case EnRuta::kCarpeta:
    case EnRuta::kOtra:
      return Quitada::kNoEsArchivo;
  }
  // ENOENT here means the entry went between the look and the unlink, so it counts as nothing
  // there.
  if (llamadas.Borra(ruta.c_str()) == 0) return Quitada::kQuitada;
  return errno == ENOENT ? Quitada::kNoHabia : Quitada::kFallo;
}

Quitada BorraSiguiendoEnlaces(const Nombrado& n) {
  switch (n.clase) {
    case Nombrado::Clase::kNada:
      return Quitada::kNoHabia;
    case Nombrado::Clase::kFalla:
      errno = n.error;
      return Quitada::kFallo;
    case Nombrado::Clase::kArchivo:
      break;
    case Nombrado::Clase::kFlujo:
    case Nombrado::Clase::kDescriptor:
    case Nombrado::Clase::kOtra:
      return Quitada::kNoEsArchivo;
  }
  // Only the regular file itself: what took its place since stays.
  so::Ficha f;
  // Looks again without following links: only the same regular file, checked by node, is unlinked.
  if (so::FichaEn(n.ruta.c_str(), f, false) != 0)
    return errno == ENOENT ? Quitada::kNoHabia : Quitada::kFallo;
  if (f.tipo != so::Tipo::kArchivo || !MismoNodo(f, n)) return Quitada::kNoEsArchivo;
  if (so::Borra(n.ruta.c_str()) == 0) return Quitada::kQuitada;
  return errno == ENOENT ? Quitada::kNoHabia : Quitada::kFallo;
}

bool IdentidadDe(const std::string& ruta, Identidad& id) {
  so::Ficha f;
  if (so::FichaEn(ruta.c_str(), f, true) != 0) return false;
  id = {f.volumen, f.indice};
  return true;
}

bool DentroDe(const std::string& carpeta, const Identidad& raiz) {
  // Walks up from carpeta one parent descriptor at a time and returns true as soon as a folder is
  // raiz; each descriptor is closed once its parent is open.
  int fd = so::Abre(carpeta.c_str(), so::kSoloRuta | so::kCarpeta);
  so::Ficha f;
  while (fd >= 0 && so::FichaDe(fd, f) == 0) {
    if (f.volumen == raiz.dispositivo && f.indice == raiz.nodo) {
      so::Cierra(fd);
      return true;
    }
    const int padre = so::AbrePadre(fd);
    so::Cierra(fd);
    fd = padre;
    so::Ficha p;
    // The root is its own parent.
    if (fd >= 0 && so::FichaDe(fd, p) == 0 && MismoNodo(p, f)) break;
  }
  if (fd >= 0) so::Cierra(fd);
  return false;
}

bool LlevaAArchivo(const Nombrado& n) {
  return n.clase == Nombrado::Clase::kArchivo ||
         (n.clase == Nombrado::Clase::kDescriptor && n.tipo == so::Tipo::kArchivo);
}

bool AdmiteEscritura(const Nombrado& n) {
  // Anything not held through a descriptor of this process passes here; a descriptor open
  // read-only fails with EBADF, and a failed query keeps its own errno.
  if (n.clase != Nombrado::Clase::kDescriptor || n.descriptor < 0) return true;
  const int escritura = so::AbiertoParaEscritura(n.descriptor);
  if (escritura < 0) return false;
  if (escritura == 1) return true;
  errno = EBADF;
  return false;
}

bool CreaCarpetaPropia(const std::string& ruta) {
  // An existing entry is accepted only if it is a folder when looked at without following links; a
  // link to a folder, or a file, fails with EEXIST.
  if (so::CreaCarpeta(ruta.c_str()) != 0 && errno != EEXIST) return false;
  so::Ficha f;
  if (so::FichaEn(ruta.c_str(), f, false) != 0) return false;
  if (f.tipo == so::Tipo::kCarpeta) return true;
  errno = EEXIST;
  return false;
}

bool PuedeReemplazarse(const std::string& ruta) {
  // Missing paths, files and links can be replaced; a folder fails with EISDIR, and streams and
  // other kinds fail with EEXIST.
  switch (QueHayEn(ruta)) {
    case EnRuta::kCarpeta:
      errno = EISDIR;
      return false;
    case EnRuta::kFlujo:
    case EnRuta::kOtra:
      errno = EEXIST;
      return false;
    default:
      // A path that cannot be looked at: its naming says why it fails.
      return true;
  }
}

}  // namespace zev
