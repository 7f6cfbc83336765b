// The values of one data file while the evaluation run checks it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/campos.h"
#include "engine/lectura.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/textio.h"
#include "platform/vb.h"
#include "reports/paquete.h"
#include "run/anticipo.h"
#include "run/evaluacion.h"
#include "run/host.h"
#include "run/listado_errores.h"

namespace zev {

namespace ejecucion {

inline bool Es(std::string_view fuente, const char* codigo) { return TextoIgual(fuente, codigo); }

// Sources validated by a four-argument validator and no structure check.
inline bool FuenteValidador4(std::string_view f) {
  if (Es(f, "006")) return true;
  if (f.size() != 3 || f[0] != '0') return false;
  const int n = (f[1] - '0') * 10 + (f[2] - '0');
  return f[1] >= '0' && f[1] <= '9' && f[2] >= '0' && f[2] <= '9' && n >= 20 && n <= 30;
}

// Element k of a record; a missing one is a subscript error.
inline const std::string& Campo(const std::vector<std::string>& v, size_t k) {
  if (k >= v.size()) Raise(9);
  return v[k];
}

}  // namespace ejecucion

// Per-file values.
struct Evaluacion::Archivo {
  std::string ruta;
  std::string nombre;
  std::vector<std::string> aEstructura;
  int nCampos = 0;
  std::vector<FormatoCampo> formatos;  // column k at k - 1
  std::vector<uint8_t> esMonto;        // column name begins "mto"
  std::vector<uint8_t> esNumDoc;       // column name holds "num_doc"
  std::vector<double> aSumas;
  std::vector<std::string> aErrores;
  bool cortado = false;  // stopped at the error limit
  std::optional<int16_t> numero;  // name positions 12-14

  int16_t Numero() {
    if (!numero) numero = CInt(Mid(nombre, 12, 3));
    return *numero;
  }
  int32_t lErroresArchivo = 0;  // entries, plus one for a wrong field count
  // The file's error listing, written as its records are found; a record
  // with field errors knows the number of its entries in aErrores.
  ListadoErrores listado;
  // What the host is told of the file once it is checked.
  InformeArchivo informe;
  // The run's descriptor of the file: every reading of it reads this.
  ArchivoDelRun* archivo = nullptr;
  // What the record loop read: the tag and count of its bytes, whether they
  // were the whole file, and then their SHA-1, which names the package.
  Marca marcaLeida;
  uint64_t bytesLeidos = 0;
  bool finVisto = false;  // the loop's reader found the end of the file
  bool leidoEntero = false;
  std::string sha1;
  // Plain zip and duplicate check made beside the record loop (large files
  // only).
  std::unique_ptr<Anticipo> anticipo;
  // What a consistent file publishes once every reading of it is proven,
  // made beforehand without a name: its constancia (and the bytes written to
  // it), the summary's package at the last file and its own package.
  std::unique_ptr<EscritorReporte> constancia;
  std::string textoConstancia;
  std::unique_ptr<PaquetePendiente> paqueteSumario;
  bool borraSumario = false;  // the summary goes once its package is named
  std::unique_ptr<PaquetePendiente> paquete;
};

}  // namespace zev
