/*
 * Keeps the error listing of one data file in two forms: as records in memory, each holding a
 * capped start of its line, and as a report file written line by line. Campos and Cantidad decide
 * which records belong in the listing. Guarda stores each of those records and Escribe writes its
 * line. A write that fails is kept and thrown again by Publica, which otherwise takes the writer,
 * creating it if no line was ever written, and closes it.
 */
#include "run/listado_errores.h"

#include <algorithm>
#include <utility>

namespace zev {

void ListadoErrores::Campos(int32_t n, uint32_t entradas, const Linea& l) {
  ++campos_;
  if (ConCantidad()) return;  // never listed: the listing is of counts
  Guarda(n, entradas, l);
  Escribe(l);
}

void ListadoErrores::Cantidad(int32_t n, const Linea& l) {
  if (!ConCantidad()) {
    // The records with field errors listed so far go, their file with them.
    registros_.clear();
    escritor_.reset();
    fallo_ = nullptr;
  }
  campos_ = 0;
  ++cantidades_;
  Guarda(n, 0, l);
  Escribe(l);
}

void ListadoErrores::Guarda(int32_t n, uint32_t entradas, const Linea& l) {
  Registro& r = registros_.emplace_back();
  r.linea = n;
  r.entradas = entradas;
  r.texto.reserve(std::min(l.antes.size() + l.linea.size() + l.despues.size(), kTextoGuardado));
  size_t quedan = kTextoGuardado;
  // The three pieces share one budget of kTextoGuardado bytes. With the limit at 1024, antes of 10
  // bytes and linea of 1500 bytes, the code keeps all 10 bytes of antes and 1014 of linea, and
  // sets cortado. Despues then gets 0 bytes and sets cortado again if it is not empty.
  for (const std::string_view pieza : {l.antes, l.linea, l.despues}) {
    const size_t toma = std::min(pieza.size(), quedan);
    r.texto.append(pieza.data(), toma);
    quedan -= toma;
    if (toma < pieza.size()) r.cortado = true;
  }
}

void ListadoErrores::Escribe(const Linea& l) {
  if (fallo_) return;
  try {
    // The writer is created on the first line written, so a file with no listed records opens
    // nothing until Publica.
    if (!escritor_) escritor_ = std::make_unique<EscritorReporte>(ruta_);
    escritor_->Texto(l.antes);
    escritor_->Texto(l.linea);
    escritor_->Linea(l.despues);
  } catch (...) {
    // Once fallo_ is set, every later Escribe returns at once, and the error waits for Publica.
    fallo_ = std::current_exception();
    escritor_.reset();
  }
}

void ListadoErrores::Publica() {
  if (fallo_) std::rethrow_exception(fallo_);
  if (!escritor_) escritor_ = std::make_unique<EscritorReporte>(ruta_);
  const std::unique_ptr<EscritorReporte> escritor = std::move(escritor_);
  escritor->Cerrar();
}

}  // namespace zev
