#include "engine/parametros.h"

#include <string>
#include <string_view>
#include <utility>

#include "comun/rutas.h"
#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/textio.h"
#include "platform/zipfile.h"

namespace zev {

namespace {

constexpr const char* kIndice = "ParametrosZEV.txt";
constexpr const char* kIndiceZip = "Prmtrs.zip";
constexpr const char* kTemporal = "tp.zip";

// Fields (0) and (2) of an index line; false when it has fewer than three.
bool CamposIndice(std::string_view linea, std::string_view& codigo, std::string_view& archivo) {
  const size_t p1 = linea.find('|');
  if (p1 == std::string_view::npos) return false;
  const size_t p2 = linea.find('|', p1 + 1);
  if (p2 == std::string_view::npos) return false;
  const size_t p3 = linea.find('|', p2 + 1);
  codigo = linea.substr(0, p1);
  archivo = linea.substr(p2 + 1, p3 == std::string_view::npos ? std::string_view::npos : p3 - p2 - 1);
  return true;
}

}  // namespace

void ExtraeParametro(const Entorno& env, const std::string& codigo) {
  const std::string indice = env.Ruta(kIndice);
  // Whatever happens below, no older set may be left for the reader.
  DespejaTemporal(indice);
  DespejaTemporal(env.Ruta(kTemporal));
  // The index never outlives the extraction, whatever way it ends.
  BorraSinSeguirEnlacesAlSalir borrarIndice({indice});
  // Two attempts; a second extraction after one that worked would only
  // write the same index again.
  for (int i = 0; i < 2; ++i) {
    std::string archivo = kIndiceZip;
    if (Descomprime(env, env.dirPrograma, archivo, env.dirPrograma) != "False") break;
  }

  if (QueHayEn(indice) != EnRuta::kArchivo) Raise(53);

  std::string archivo;
  bool hallado = false;
  {
    LectorLineas lector(indice);
    std::string linea;
    while (lector.Leer(linea)) {
      std::string_view cod, arc;
      if (!CamposIndice(linea, cod, arc)) continue;
      if (cod == codigo) {
        archivo.assign(arc);
        hallado = true;
        break;
      }
    }
  }
  if (hallado) DesencriptaArchivo(env, env.Ruta(archivo));
}

int DesencriptaArchivo(const Entorno& env, const std::string& ruta) {
  const std::string salida = env.Ruta(kTemporal);
  int abierto;
  try {
    abierto = AbreLectura(ruta);
  } catch (const RuntimeError& e) {
    // A missing archive is the installation's: the reader of its table says so.
    if (e.Number() == 53 || e.Number() == 76) return 53;
    throw;
  }
  const CierraFd fd(abierto);
  FallaCifrado falla;
  if (aes_enc_fd(fd.fd, salida, "D", kClave, env.LectorActivo(), falla) == 0) return 0;
  // The archive is fine but its copy cannot be written: say why, once.
  if (falla.errSalida != 0) FallaArchivo(falla.errSalida, salida, kNoSeEscribe);
  // Nor is a failure to read it, or of the cryptographic library, the archive's.
  if (falla.errEntrada != 0) FallaArchivo(falla.errEntrada, ruta, kNoSeLee);
  if (!falla.cripto.empty())
    throw FalloDelSistema(5, "La biblioteca criptográfica falló al descifrar el archivo '" +
                                 RutaParaMensaje(ruta) + "': " + falla.cripto);
  return 53;
}

std::string Descomprime(const Entorno& env, const std::string& dir, std::string& archivo,
                        const std::string& destino) {
  archivo = UneRuta(dir, archivo);
  int errSalida = 0;
  int errEntrada = 0;
  if (ZipExtraePlano(archivo, destino, &errSalida, env.LectorActivo(), &errEntrada) >= 0) return destino;
  // Not the archive's fault (a full disk, a read-only folder, a disk that
  // cannot be read): say why, once.
  if (errSalida != 0)
    FallaArchivo(errSalida, destino, "No se pudo descomprimir el archivo '" + RutaParaMensaje(archivo) + "' en la carpeta");
  if (errEntrada != 0) FallaArchivo(errEntrada, archivo, kNoSeLee);
  if (env.ui != nullptr)
    env.ui->MsgBoxCodigo("descomprimir", "¡Ha ocurrido un error al descomprimir. Reintente la operación!.",
                         vbCritical, "");
  return "False";
}

void EliminaArchivo(const std::string& ruta) { BorraSinSeguirEnlaces(ruta); }

void DespejaTemporal(const std::string& ruta) {
  if (BorraSinSeguirEnlaces(ruta) == Quitada::kNoEsArchivo)
    throw RuntimeError(75, "No se puede crear el archivo temporal: '" + RutaParaMensaje(ruta) +
                               "' no es un archivo. Quítelo y vuelva a intentarlo.");
}

BorraSinSeguirEnlacesAlSalir::~BorraSinSeguirEnlacesAlSalir() {
  for (const std::string& r : rutas_)
    if (!r.empty()) BorraSinSeguirEnlaces(r);
}

void LeeArchivoTexto(const Entorno& env, const std::string& ruta, std::string& lista) {
  LectorLineas lector(ruta);
  std::string linea;
  for (;;) {
    if (env.ui != nullptr) env.ui->ProcesarEventos();
    if (!lector.Leer(linea)) break;
    lista += linea;
    lista += '-';
  }
}

void CargaNandina(const Entorno& env, std::string& sNandina) {
  const std::string texto = env.Ruta("NANDINA.txt");
  // A text left behind by an earlier run must not stand in for a missing archive.
  DespejaTemporal(texto);
  BorraSinSeguirEnlacesAlSalir borra({texto});
  std::string archivo = "NANDINA.zip";
  Descomprime(env, env.dirPrograma, archivo, env.dirPrograma);
  // Whole or not at all: no check may run against a part of the list.
  std::string lista;
  LeeArchivoTexto(env, texto, lista);
  sNandina += lista;
}

void DesempacaParametro(const Entorno& env, const std::string& codigo) {
  // A table left behind by an earlier reader must not pass for this set's.
  static constexpr const char* kTablas[][2] = {
      {"001", "Fuentes.txt"},     {"002", "RelacionModelos.txt"}, {"003", "RelacionEstruct.txt"},
      {"004", "DuplicadoIR.txt"}, {"005", "TipoParametro.txt"},   {"006", "TipoParametro.txt"}};
  std::string tabla;
  for (const auto& t : kTablas)
    if (codigo == t[0]) tabla = env.Ruta(t[1]);
  if (!tabla.empty()) DespejaTemporal(tabla);
  // A failure leaves neither the deciphered archive nor the table.
  BorraSinSeguirEnlacesAlSalir borra({env.Ruta(kTemporal), tabla});
  ExtraeParametro(env, codigo);
  std::string archivo = kTemporal;
  Descomprime(env, env.dirPrograma, archivo, env.dirPrograma);
  borra.Olvida();
}

}  // namespace zev
