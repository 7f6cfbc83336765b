// File digest, plain zip and enciphered submission package.
//
// The zip keeps its second attempt (a file briefly held by another program
// gets another chance), but a zip that fails twice no longer shows message
// boxes and goes on: it raises a RuntimeError, which the evaluation run's
// handler shows, so the user sees one message that names the file.
#include "reports/paquete.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/zipfile.h"

namespace zev {

namespace {

constexpr size_t kLongDigest = 40;
constexpr size_t kCorteNombre = 7;  // ".01.txt", "Sum.txt"

// 0 when `ruta` is a regular file that can be opened for reading, else the
// error number.
int ErrorLectura(const std::string& ruta) {
  int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return NumeroErrorArchivo(errno, ruta);
  CierraFd cierra(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return NumeroErrorArchivo(errno, ruta);
  return S_ISREG(st.st_mode) ? 0 : 75;
}

// Error number for a file that could not be written into `dir`.
int ErrorEscritura(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return errno == ENOENT ? 76 : NumeroErrorArchivo(errno, dir);
  if (!S_ISDIR(st.st_mode)) return 76;
  return 75;
}

[[noreturn]] void Falla(int numero, const std::string& texto) {
  throw RuntimeError(numero, texto + ": " + DescripcionErrorVB(numero) + ".");
}

bool EsDigest(const std::string& h) {
  if (h.size() != kLongDigest) return false;
  for (char c : h)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A file that could not be read for its digest: its error.
[[noreturn]] void FallaResumen(const std::string& ruta) {
  int n = ErrorLectura(ruta);
  Falla(n != 0 ? n : 57, "No se pudo leer el archivo '" + RutaParaMensaje(ruta) + "' para calcular su resumen");
}

// The plain zip of the files `lista` at `zip`, and the tag of each entry's
// bytes as they went in; false when it cannot be made.
bool CreaZip(const std::string& zip, const std::vector<std::string>& lista, std::vector<Marca>& marcas) {
  std::vector<std::unique_ptr<CierraFd>> abiertos;
  std::vector<EntradaNueva> entradas(lista.size());
  for (size_t i = 0; i < lista.size(); ++i) {
    abiertos.push_back(std::make_unique<CierraFd>(::open(lista[i].c_str(), O_RDONLY | O_CLOEXEC)));
    entradas[i] = {NombreDe(lista[i]), abiertos.back()->fd, {}, {}};
    if (entradas[i].fd < 0 || !SelloDe(entradas[i].fd, entradas[i].sello)) return false;
  }
  ArchivoNuevo archivo(zip);
  return archivo.Fd() >= 0 && ZipEscribe(archivo.Fd(), entradas, kNivelZip, nullptr, &marcas) && archivo.Publica();
}

}  // namespace

std::string HashArchivo(const std::string& ruta) {
  std::array<uint8_t, 20> digest{};
  if (FileToSha(ruta, digest) != 0) FallaResumen(ruta);
  return BytesAHex(digest.data(), digest.size());
}

Resumen ResumenArchivo(const std::string& ruta) {
  const CierraFd fd(::open(ruta.c_str(), O_RDONLY | O_CLOEXEC));
  ResumenEnCurso r;
  std::vector<char> buf(size_t{1} << 20);
  if (fd.fd < 0 || !RecorreArchivo(fd.fd, buf.data(), buf.size(), 0, [&r](const char* p, size_t n) {
        r.Agrega(p, n);
        return true;
      }))
    FallaResumen(ruta);
  return r.Final();
}

std::string NombrePaquete(const std::string& sFuente, const std::string& scod_hash, const std::string& Nom_archivo) {
  if (!EsDigest(scod_hash))
    Falla(5, "El resumen '" + scod_hash + "' del archivo '" + RutaParaMensaje(Nom_archivo) + "' no es válido");
  if (Nom_archivo.find('/') != std::string::npos)
    Falla(52, "El nombre '" + RutaParaMensaje(Nom_archivo) + "' no es un nombre de archivo");
  if (sFuente == "031") return scod_hash + "_" + Nom_archivo + ".zip";
  if (Nom_archivo.size() <= kCorteNombre)
    Falla(5, "El nombre del archivo '" + RutaParaMensaje(Nom_archivo) + "' es demasiado corto para nombrar su paquete");
  return scod_hash + Nom_archivo.substr(0, Nom_archivo.size() - kCorteNombre) + ".zip";
}

std::string RutaZipPlano(const ContextoPaquete& ctx, const std::string& scod_hash) {
  return UneRuta(ctx.sDirOrigen, scod_hash + ".zip");
}

std::vector<std::string> ListaInclusion(const ContextoPaquete& ctx, const std::string& rutaori,
                                        const std::string& sArchZip) {
  std::vector<std::string> lista;
  if (ctx.sFuente == "031") {
    if (ctx.iNroArchivos < 0 || static_cast<size_t>(ctx.iNroArchivos) >= ctx.aArchivos.size()) Raise(9);
    for (size_t i = 0; i <= static_cast<size_t>(ctx.iNroArchivos); ++i)
      lista.push_back(UneRuta(ctx.aCarpetas[i].empty() ? rutaori : ctx.aCarpetas[i], ctx.aArchivos[i]));
  } else {
    lista.push_back(UneRuta(rutaori, sArchZip));
  }
  return lista;
}

std::string Comprime(const ContextoPaquete& ctx, const std::string& rutaori, const std::string& sArchZip,
                     const std::string& /*sDirExt*/, const std::string& scod_hash) {
  std::vector<std::string> lista = ListaInclusion(ctx, rutaori, sArchZip);
  // An unreadable file fails both attempts alike: name it before trying.
  for (const auto& ruta : lista)
    if (int n = ErrorLectura(ruta); n != 0)
      Falla(n, "No se pudo leer el archivo '" + RutaParaMensaje(ruta) + "' para comprimirlo");

  // The bytes each entry must hold, as the run read them.
  std::vector<std::string> marcas;
  if (ctx.sFuente == "031") {
    marcas.assign(ctx.aMarcas.begin(), ctx.aMarcas.begin() + static_cast<long>(lista.size()));
  } else {
    marcas.assign(lista.size(), ctx.sMarca);
  }

  std::string zip = RutaZipPlano(ctx, scod_hash);
  if (ctx.zipHecho && ctx.zipHecho(lista, marcas, zip)) return zip;
  std::vector<Marca> entradas;
  if (!CreaZip(zip, lista, entradas) && !CreaZip(zip, lista, entradas))
    Falla(ErrorEscritura(ctx.sDirOrigen),
          "¡Ha ocurrido un error al comprimir! No se pudo crear el archivo '" + RutaParaMensaje(zip) + "'");
  for (size_t i = 0; i < lista.size(); ++i) {
    if (!marcas[i].empty() && entradas[i].Hex() != marcas[i]) {
      ::unlink(zip.c_str());
      throw ArchivoCambiado(lista[i]);
    }
  }
  return zip;
}

void EncriptaFiles(ContextoPaquete& ctx, const std::string& scod_hash, const std::string& Nom_archivo) {
  if (ctx.iInconsistente != 0) return;
  ctx.sRutaZip.clear();
  const std::string& D = ctx.sDirOrigen;
  std::string paquete = UneRuta(D, NombrePaquete(ctx.sFuente, scod_hash, Nom_archivo));
  const std::string& rutaori = ctx.sDirArchivos.empty() ? D : ctx.sDirArchivos;
  std::string zip = Comprime(ctx, rutaori, Nom_archivo, D, scod_hash);

  int errEscritura = 0;
  int rc = aes_enc_file(zip, paquete, "E", kClave, &errEscritura);
  if (rc != 0) {
    // The cipher leaves no output; the plain zip made above goes too.
    int n = errEscritura != 0 ? NumeroErrorArchivo(errEscritura, paquete) : ErrorLectura(zip);
    if (n == 0) n = ErrorEscritura(D);
    ::unlink(zip.c_str());
    Falla(n, "No se pudo cifrar el archivo '" + RutaParaMensaje(zip) + "' en el paquete '" + RutaParaMensaje(paquete) + "'");
  }
  ctx.sRutaZip = paquete;
}

}  // namespace zev
