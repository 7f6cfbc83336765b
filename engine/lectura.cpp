/*
 * Keeps one opening per data file of a run: ArchivosDelRun::De opens each new path and maps every
 * path naming the same device and inode to one ArchivoDelRun, and MarcaDelInicio re-reads a file's
 * descriptor from its start to tag its bytes, either whole or up to a byte count. FijaOPrueba
 * stores the first complete reading's tag, and Prueba compares later readings against it.
 */
#include "engine/lectura.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/errors.h"
#include "platform/so/archivos.h"
#include "platform/textio.h"

namespace zev {

ArchivoDelRun::ArchivoDelRun(std::string ruta, const Lector& lector)
    : ruta_(std::move(ruta)), fd_(AbreLectura(ruta_)), lector_(lector) {}

void ArchivoDelRun::FijaOPrueba(const Marca& leida) {
  if (!marca_) {
    marca_ = leida;
    return;
  }
  Prueba(leida);
}

void ArchivoDelRun::Prueba(const Marca& leida) const {
  if (!marca_) throw RuntimeError(5, "No hay lectura con la cual comparar el archivo " + RutaParaMensaje(ruta_));
  ExigeMarca(leida, *marca_, ruta_);
}

Marca ArchivoDelRun::MarcaDelInicio(std::optional<uint64_t> bytes) const {
  MarcaContenido marca;
  uint64_t faltan = bytes.value_or(UINT64_MAX);
  if (faltan == 0) return marca.Final();
  // The buffer is capped at 1 MiB, so a request for 10 bytes allocates only 10.
  const size_t pieza = static_cast<size_t>(std::min<uint64_t>(faltan, uint64_t{1} << 20));
  std::unique_ptr<char[]> buf(new char[pieza]);  // not zeroed
  const bool leido = RecorreArchivo(Fd(), lector_, buf.get(), pieza, 0, [&](const char* p, size_t n) {
    // Each piece is trimmed to what is still wanted, so exactly `bytes` are tagged even when a
    // piece runs past them.
    const size_t tomados = static_cast<size_t>(std::min<uint64_t>(n, faltan));
    marca.Agrega(p, tomados);
    faltan -= tomados;
    return faltan > 0;
  });
  if (!leido) FallaArchivo(errno, ruta_, kNoSeLee);
  return marca.Final();
}

ArchivoDelRun& ArchivosDelRun::De(const std::string& ruta) {
  if (const auto it = porRuta_.find(ruta); it != porRuta_.end()) return *it->second;
  auto nuevo = std::make_unique<ArchivoDelRun>(ruta, *lector_);
  so::Ficha f;
  if (so::FichaDe(nuevo->Fd(), f) != 0) FallaArchivo(errno, ruta, kNoSeLee);
  // When another path already opened this inode, `nuevo` is dropped on return and its descriptor
  // closed.
  ArchivoDelRun*& mismo = porIdentidad_[{f.volumen, f.indice}];
  if (mismo == nullptr) {
    archivos_.push_back(std::move(nuevo));
    mismo = archivos_.back().get();
  }
  // The path is recorded even when it names an existing opening, so a later lookup finds it
  // without opening again.
  porRuta_[ruta] = mismo;
  return *mismo;
}

void ArchivosDelRun::Cierra() {
  // The maps are cleared before `archivos_`, so they never hold pointers to destroyed objects.
  porRuta_.clear();
  porIdentidad_.clear();
  archivos_.clear();
}

}  // namespace zev
