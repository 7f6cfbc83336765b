#include "keycheck/common/repetidas.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "keycheck/common/lineas.h"

namespace zev::keycheck {

namespace {

// The line number as 8 big-endian bytes: keys sort as the numbers do.
std::string_view ClaveNumero(uint64_t numero, char (&bytes)[8]) {
  for (int i = 7; i >= 0; --i, numero >>= 8) bytes[i] = static_cast<char>(numero & 0xFF);
  return {bytes, 8};
}

}  // namespace

Repetidas::Repetidas(size_t presupuesto, std::string directorio, bool releible)
    : presupuesto_(presupuesto), directorio_(std::move(directorio)), releible_(releible) {}

Repetidas::~Repetidas() = default;

bool Repetidas::Falla(int error) {
  if (error_ == 0) error_ = error;
  return false;
}

bool Repetidas::Agrega(uint64_t numero, std::string_view linea) {
  ++cuenta_;
  if (modo_ == Modo::kLineas) {
    const size_t mitad = presupuesto_ / 2;
    if (bytes_.size() + linea.size() + (lineas_.size() + 1) * sizeof(Linea) <= mitad) {
      if (lineas_.empty()) {  // reserved, touched only as it fills
        lineas_.reserve(mitad / sizeof(Linea));
        bytes_.reserve(mitad);
      }
      lineas_.push_back({numero, bytes_.size(), linea.size()});
      bytes_.append(linea);
      return true;
    }
    PasaAOtroModo();
  }
  return AgregaNumerada(numero, linea);
}

// The lines kept so far go to the mode for the input, then their memory.
void Repetidas::PasaAOtroModo() {
  modo_ = releible_ ? Modo::kNumeros : Modo::kOrdenadas;
  if (modo_ == Modo::kOrdenadas) ordenadas_ = std::make_unique<Ordenador>(directorio_, presupuesto_ / 2);
  for (const Linea& l : lineas_)
    AgregaNumerada(l.numero, std::string_view(bytes_.data() + l.inicio, l.largo));
  std::vector<Linea>().swap(lineas_);
  std::string().swap(bytes_);
}

bool Repetidas::AgregaNumerada(uint64_t numero, std::string_view linea) {
  if (modo_ == Modo::kNumeros) {
    apartadas_.Agrega(numero, linea);
    return Marca(numero);
  }
  char clave[8];
  return ordenadas_->Agrega(ClaveNumero(numero, clave), linea, {}, numero) || Falla(ordenadas_->Error());
}

// Lines of one key come in input order: mostly into the block marked last.
bool Repetidas::Marca(uint64_t numero) {
  const uint64_t t = numero / kLineasTramo;
  if (t != tramoUltimo_) {
    auto it = tramos_.find(t);
    if (it == tramos_.end()) {
      // Three quarters once the lines kept before are gone, one while they move.
      const size_t tope = lineas_.empty() ? presupuesto_ / 4 * 3 : presupuesto_ / 4;
      if ((tramos_.size() + 1) * kMemoriaTramo > tope) {
        // No room for another block: the number is sorted with the others.
        if (!numeros_) numeros_ = std::make_unique<Ordenador>(directorio_, presupuesto_ / 4);
        char clave[8];
        return numeros_->Agrega(ClaveNumero(numero, clave), {}, {}, numero) || Falla(numeros_->Error());
      }
      it = tramos_.emplace(t, std::make_unique<uint64_t[]>(kPalabrasTramo)).first;
    }
    tramoUltimo_ = t;
    bitsUltimo_ = it->second.get();
  }
  bitsUltimo_[(numero % kLineasTramo) / 64] |= uint64_t{1} << (numero % 64);
  return true;
}

Repetidas::Resultado Repetidas::Escribe(std::FILE* in, std::FILE* out) {
  if (error_ != 0) return Resultado::kFalloTemporal;
  switch (modo_) {
    case Modo::kLineas: {
      std::sort(lineas_.begin(), lineas_.end(),
                [](const Linea& a, const Linea& b) { return a.numero < b.numero; });
      for (const Linea& l : lineas_) {
        if (std::fwrite(bytes_.data() + l.inicio, 1, l.largo, out) != l.largo) return Resultado::kFalloSalida;
      }
      return Resultado::kEscritas;
    }
    case Modo::kOrdenadas: {
      Registro r;
      while (ordenadas_->Siguiente(r)) {
        if (std::fwrite(r.dato.data(), 1, r.dato.size(), out) != r.dato.size())
          return Resultado::kFalloSalida;
      }
      if (ordenadas_->Error() == 0) return Resultado::kEscritas;
      Falla(ordenadas_->Error());
      return Resultado::kFalloTemporal;
    }
    case Modo::kNumeros:
      return EscribeReleyendo(in, out);
  }
  return Resultado::kFalloTemporal;
}

// Reads the input again from its start and writes the lines whose numbers
// were kept; they must be the lines that were set aside, to the byte.
Repetidas::Resultado Repetidas::EscribeReleyendo(std::FILE* in, std::FILE* out) {
  // The next number past the blocks.
  Registro siguiente;
  bool haySiguiente = false;
  auto avanza = [&] {
    haySiguiente = numeros_ && numeros_->Siguiente(siguiente);
    return numeros_ == nullptr || numeros_->Error() == 0 || Falla(numeros_->Error());
  };
  if (!avanza()) return Resultado::kFalloTemporal;
  if (std::fseek(in, 0, SEEK_SET) != 0) return Resultado::kFalloLectura;
  zev::SumaDeLineas leidas = zev::SumaDeLineas::Vacia(apartadas_);
  LectorCrudo lector(in);
  std::string_view linea;
  long long faltan = cuenta_;
  auto tramo = tramos_.begin();
  for (uint64_t n = 0; faltan > 0 && lector.Leer(linea); ++n) {
    while (tramo != tramos_.end() && tramo->first < n / kLineasTramo) ++tramo;
    bool marcada = tramo != tramos_.end() && tramo->first == n / kLineasTramo &&
                   (tramo->second[(n % kLineasTramo) / 64] >> (n % 64) & 1) != 0;
    if (haySiguiente && siguiente.numero == n) {
      marcada = true;
      if (!avanza()) return Resultado::kFalloTemporal;
    }
    if (!marcada) continue;
    leidas.Agrega(n, linea);
    // The output is this thread's alone: no lock for each line.
    if (::fwrite_unlocked(linea.data(), 1, linea.size(), out) != linea.size()) return Resultado::kFalloSalida;
    --faltan;
  }
  if (lector.Error()) return Resultado::kFalloLectura;
  return faltan == 0 && leidas == apartadas_ ? Resultado::kEscritas : Resultado::kCambio;
}

}  // namespace zev::keycheck
