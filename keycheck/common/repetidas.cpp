#include "keycheck/common/repetidas.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "keycheck/common/lineas.h"
#include "platform/so/archivos.h"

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

bool Repetidas::AgregaSinNumeros(uint64_t numero, std::string_view linea) {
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

size_t Repetidas::Bloque::Memoria() const {
  return kNodo + (bits_ ? kBytesBits : tramos_.capacity() * sizeof(uint32_t));
}

bool Repetidas::Bloque::Marca(uint32_t o, size_t libre) {
  if (Extiende(o)) return true;
  auto it = tramos_.end();
  if (!tramos_.empty() && (tramos_.back() >> 16) > o)
    it = std::upper_bound(tramos_.begin(), it, (o << 16) | 0xFFFF);
  // `it`: the first run that starts after o.
  const bool conAnterior = it != tramos_.begin() && (it[-1] & 0xFFFF) + 1 == o;
  const bool conSiguiente = it != tramos_.end() && (*it >> 16) == o + 1;
  if (conAnterior && conSiguiente) {
    it[-1] = (it[-1] & 0xFFFF0000u) | (*it & 0xFFFF);
    tramos_.erase(it);
    return true;
  }
  if (conAnterior) {
    ++it[-1];
    return true;
  }
  if (conSiguiente) {
    *it -= 0x10000;
    return true;
  }
  // A run of its own: room for it, or twice the room while it grows.
  const uint32_t tramo = (o << 16) | o;
  if (tramos_.size() < tramos_.capacity()) {
    tramos_.insert(it, tramo);
    return true;
  }
  if (tramos_.size() < kMaxTramos) {
    const size_t capacidad = std::max<size_t>(4, 2 * tramos_.capacity());
    if (capacidad * sizeof(uint32_t) > libre) return false;
    const auto pos = it - tramos_.begin();
    tramos_.reserve(capacidad);
    tramos_.insert(tramos_.begin() + pos, tramo);
    return true;
  }
  // Bits take less from here on.
  if (kBytesBits > libre) return false;
  bits_.reset(new uint64_t[kLineas / 64]());
  for (uint32_t t : tramos_) {
    for (uint32_t k = t >> 16; k <= (t & 0xFFFF); ++k) bits_[k / 64] |= uint64_t{1} << (k % 64);
  }
  bits_[o / 64] |= uint64_t{1} << (o % 64);
  std::vector<uint32_t>().swap(tramos_);
  return true;
}

bool Repetidas::Bloque::Tramo(uint32_t desde, uint32_t& primero, uint32_t& ultimo) const {
  if (!bits_) {
    auto it = std::upper_bound(tramos_.begin(), tramos_.end(), (desde << 16) | 0xFFFF);
    if (it != tramos_.begin() && (it[-1] & 0xFFFF) >= desde) --it;
    if (it == tramos_.end()) return false;
    primero = std::max(desde, *it >> 16);
    ultimo = *it & 0xFFFF;
    return true;
  }
  constexpr size_t kPalabras = kLineas / 64;
  size_t w = desde / 64;
  uint64_t x = bits_[w] & (~uint64_t{0} << (desde % 64));
  while (x == 0) {
    if (++w == kPalabras) return false;
    x = bits_[w];
  }
  primero = static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(x)));
  // The first bit clear after it.
  uint64_t y = ~bits_[w] & (~uint64_t{0} << (primero % 64));
  while (y == 0) {
    if (++w == kPalabras) {
      ultimo = kLineas - 1;
      return true;
    }
    y = ~bits_[w];
  }
  ultimo = static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(y)) - 1);
  return true;
}

// Into the block of the number, within three quarters of the share once the
// lines kept before are gone, one while they move; else into the sort.
bool Repetidas::MarcaEnBloque(uint64_t numero) {
  const size_t tope = lineas_.empty() ? presupuesto_ / 4 * 3 : presupuesto_ / 4;
  const uint64_t b = numero >> Bloque::kBits;
  if (b != bloqueUltimo_) {
    auto it = bloques_.find(b);
    if (it == bloques_.end()) {
      if (memoriaBloques_ + Bloque::kNodo > tope) return Ordena(numero);
      it = bloques_.try_emplace(b).first;
      memoriaBloques_ += Bloque::kNodo;
    }
    bloqueUltimo_ = b;
    ultimo_ = &it->second;
  }
  const size_t antes = ultimo_->Memoria();
  if (!ultimo_->Marca(static_cast<uint32_t>(numero & (Bloque::kLineas - 1)),
                      tope > memoriaBloques_ ? tope - memoriaBloques_ : 0))
    return Ordena(numero);
  memoriaBloques_ = memoriaBloques_ - antes + ultimo_->Memoria();
  return true;
}

// A number that no block can take.
bool Repetidas::Ordena(uint64_t numero) {
  if (!numeros_) numeros_ = std::make_unique<Ordenador>(directorio_, presupuesto_ / 4);
  char clave[8];
  return numeros_->Agrega(ClaveNumero(numero, clave), {}, {}, numero) || Falla(numeros_->Error());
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
  // The next stretch of numbers the blocks hold, [desde, hasta]: none is
  // UINT64_MAX for both.
  auto bloque = bloques_.begin();
  uint64_t desde = 0;
  uint64_t hasta = 0;
  auto tramo = [&](uint64_t n) {
    for (; bloque != bloques_.end(); ++bloque) {
      const uint64_t base = bloque->first << Bloque::kBits;
      uint32_t primero;
      uint32_t ultimo;
      if (n < base + Bloque::kLineas &&
          bloque->second.Tramo(static_cast<uint32_t>(n > base ? n - base : 0), primero, ultimo)) {
        desde = base + primero;
        hasta = base + ultimo;
        return;
      }
    }
    desde = hasta = UINT64_MAX;
  };
  tramo(0);
  if (std::fseek(in, 0, SEEK_SET) != 0) return Resultado::kFalloLectura;
  zev::SumaDeLineas leidas = zev::SumaDeLineas::Vacia(apartadas_);
  LectorCrudo lector(in);
  std::string_view linea;
  long long faltan = cuenta_;
  for (uint64_t n = 0; faltan > 0 && lector.Leer(linea); ++n) {
    if (n > hasta) tramo(n);
    bool marcada = n >= desde;
    if (haySiguiente && siguiente.numero == n) {
      marcada = true;
      if (!avanza()) return Resultado::kFalloTemporal;
    }
    if (!marcada) continue;
    leidas.Agrega(n, linea);
    // The output is this thread's alone: no lock for each line.
    if (so::EscribeEnFlujo(linea.data(), linea.size(), out) != linea.size()) return Resultado::kFalloSalida;
    --faltan;
  }
  if (lector.Error()) return Resultado::kFalloLectura;
  return faltan == 0 && leidas == apartadas_ ? Resultado::kEscritas : Resultado::kCambio;
}

}  // namespace zev::keycheck
