// File digest, plain zip and enciphered submission package.
//
// The zip keeps its second attempt (a file briefly held by another program
// gets another chance), but a zip that fails twice no longer shows message
// boxes and goes on: it raises a RuntimeError, which the evaluation run's
// handler shows, so the user sees one message that names the file.
#include "reports/paquete.h"

#include <cerrno>

#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/entorno.h"
#include "platform/errors.h"
#include "platform/so/archivos.h"
#include "platform/zipfile.h"

namespace zev {

namespace {

constexpr size_t kLongDigest = 40;
constexpr size_t kCorteNombre = 7;  // ".01.txt", "Sum.txt"
constexpr uint64_t kZipEnMemoria = uint64_t{4} << 20;  // bytes of the files zipped

// 0 when `ruta` is a regular file that can be opened for reading, else the
// error number.
int ErrorLectura(const std::string& ruta) {
  int fd = so::Abre(ruta.c_str(), so::kLectura);
  if (fd < 0) return NumeroErrorArchivo(errno, ruta);
  CierraFd cierra(fd);
  so::Ficha f;
  if (so::FichaDe(fd, f) != 0) return NumeroErrorArchivo(errno, ruta);
  return f.tipo == so::Tipo::kArchivo ? 0 : 75;
}

// Error number for a file that could not be written into `dir`.
int ErrorEscritura(const std::string& dir) {
  so::Ficha f;
  if (so::FichaEn(dir.c_str(), f, true) != 0) return errno == ENOENT ? 76 : NumeroErrorArchivo(errno, dir);
  if (f.tipo != so::Tipo::kCarpeta) return 76;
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

}  // namespace

std::string HashArchivo(const std::string& ruta) {
  std::array<uint8_t, 20> digest{};
  if (FileToSha(ruta, digest) != 0) FallaResumen(ruta);
  return BytesAHex(digest.data(), digest.size());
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

int Comprime(const ContextoPaquete& ctx, const std::string& rutaori, const std::string& sArchZip,
             const std::string& /*sDirExt*/, const std::string& /*scod_hash*/) {
  const std::vector<std::string> lista = ListaInclusion(ctx, rutaori, sArchZip);
  if (ctx.zipHecho)
    if (const int hecho = ctx.zipHecho(lista); hecho >= 0) return hecho;

  // Each entry from what the run read of its file.
  auto contenido = [&](size_t i) -> const ContenidoPaquete& {
    return ctx.sFuente == "031" ? ctx.aContenidos[i] : ctx.contenido;
  };
  std::vector<EntradaNueva> entradas;
  uint64_t tamano = 0;  // bytes to zip
  for (size_t i = 0; i < lista.size(); ++i) {
    const ContenidoPaquete& c = contenido(i);
    if (c.archivo == nullptr && c.bytes == nullptr)
      Falla(5, "No se leyó el archivo '" + RutaParaMensaje(lista[i]) + "' que se debe comprimir");
    EntradaNueva e{NombreDe(lista[i]), -1, c.bytes != nullptr ? std::string_view(*c.bytes) : std::string_view(),
                   c.sello};
    tamano += e.bytes.size();
    if (c.archivo != nullptr) {
      e.fd = c.archivo->Fd();
      e.lector = &c.archivo->LectorDe();
      so::Ficha f;
      if (!SelloDe(e.fd, e.sello) || so::FichaDe(e.fd, f) != 0)
        Falla(NumeroErrorArchivo(errno, lista[i]),
              "No se pudo leer el archivo '" + RutaParaMensaje(lista[i]) + "' para comprimirlo");
      tamano += static_cast<uint64_t>(f.tamano);
    }
    entradas.push_back(std::move(e));
  }

  const std::string& D = ctx.sDirOrigen;
  // A small zip is made in memory: an unnamed file of the folder costs more
  // to close than to write.
  std::vector<Marca> marcas;
  CierraFd zip(-1);
  int errEscritura = 0;    // of the last attempt's write that failed
  bool enMemoria = false;  // the last attempt's zip was in memory
  for (int intento = 0; intento < 2 && zip.fd < 0; ++intento) {
    CierraFd nuevo(tamano < kZipEnMemoria ? CreaEnMemoria() : -1);
    enMemoria = nuevo.fd >= 0;
    if (nuevo.fd < 0) nuevo = CierraFd(CreaSinNombre(D));
    // A folder whose file system has no unnamed files: memory, never a name.
    if (nuevo.fd < 0 && errno != ENOENT && errno != ENOTDIR) {
      nuevo = CierraFd(CreaEnMemoria());
      enMemoria = nuevo.fd >= 0;
    }
    errEscritura = 0;
    if (nuevo.fd >= 0 && ZipEscribe(nuevo.fd, entradas, kNivelZip, nullptr, &marcas, &errEscritura))
      zip = std::move(nuevo);
  }
  if (zip.fd < 0) {
    const std::string accion =
        "¡Ha ocurrido un error al comprimir! No se pudo crear el archivo comprimido de '" +
        RutaParaMensaje(lista.front()) + "' en";
    // A zip in memory: the folder had no part in it.
    if (enMemoria) Falla(errEscritura == ENOSPC || errEscritura == ENOMEM ? 7 : 75, accion + " memoria");
    // A write there that failed says its cause (a full disk); else the folder does.
    if (errEscritura != 0) FallaArchivo(errEscritura, D, accion);
    Falla(ErrorEscritura(D), accion + " '" + RutaParaMensaje(D) + "'");
  }
  for (size_t i = 0; i < lista.size(); ++i)
    if (contenido(i).archivo != nullptr) contenido(i).archivo->Prueba(marcas[i]);
  return zip.Suelta();
}

void PaquetePendiente::Publica() {
  // Enciphered whole already: what fails is the package's name.
  if (!archivo_.Publica()) FallaArchivo(archivo_.Error(), ruta_, kNoSeEscribe);
}

std::unique_ptr<PaquetePendiente> PreparaPaquete(ContextoPaquete& ctx, const std::string& scod_hash,
                                                 const std::string& Nom_archivo) {
  if (ctx.iInconsistente != 0) return nullptr;
  ctx.sRutaZip.clear();
  const std::string& D = ctx.sDirOrigen;
  auto paquete =
      std::make_unique<PaquetePendiente>(UneRuta(D, NombrePaquete(ctx.sFuente, scod_hash, Nom_archivo)));
  const std::string& rutaori = ctx.sDirArchivos.empty() ? D : ctx.sDirArchivos;
  const CierraFd zip(Comprime(ctx, rutaori, Nom_archivo, D, scod_hash));

  FallaCifrado falla;
  std::string sha1;
  if (aes_enc_fd(zip.fd, paquete->Archivo(), "E", kClave, &falla, &sha1) != 0) {
    const std::string& ruta = paquete->Ruta();
    if (falla.errSalida == 0 && !falla.cripto.empty())
      throw FalloDelSistema(5, "La biblioteca criptográfica falló al cifrar el paquete '" +
                                   RutaParaMensaje(ruta) + "': " + falla.cripto);
    const int n = falla.errSalida != 0 ? NumeroErrorArchivo(falla.errSalida, ruta) : ErrorEscritura(D);
    Falla(n, "No se pudo cifrar el archivo comprimido en el paquete '" + RutaParaMensaje(ruta) + "'");
  }
  paquete->FijaSha1(std::move(sha1));
  paquete->Archivo().AlDisco(ctx.sincronizador);
  return paquete;
}

void EncriptaFiles(ContextoPaquete& ctx, const std::string& scod_hash, const std::string& Nom_archivo) {
  const std::unique_ptr<PaquetePendiente> paquete = PreparaPaquete(ctx, scod_hash, Nom_archivo);
  if (!paquete) return;
  paquete->Publica();
  ctx.sRutaZip = paquete->Ruta();
}

}  // namespace zev
