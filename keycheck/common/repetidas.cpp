#include "keycheck/common/repetidas.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "keycheck/common/lineas.h"

namespace zev::keycheck {

namespace {

uint64_t Mezcla(uint64_t a, uint64_t b) {
  const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

uint64_t Lee64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// A hash of (numero, bytes) under a 256-bit key: 16 bytes at a time, each
// pair of words multiplied into the state.
uint64_t Picadillo(const uint64_t clave[4], uint64_t numero, std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t h = Mezcla(numero ^ clave[0], static_cast<uint64_t>(n) ^ clave[1]);
  for (; n > 16; p += 16, n -= 16) h = Mezcla(Lee64(p) ^ clave[2], Lee64(p + 8) ^ h);
  uint64_t a = 0;
  uint64_t b = 0;
  if (n >= 8) {
    a = Lee64(p);
    b = Lee64(p + n - 8);
  } else if (n > 0) {
    std::memcpy(&a, p, n);
  }
  h = Mezcla(a ^ clave[2], b ^ h);
  return Mezcla(h ^ clave[3], h ^ clave[0] ^ clave[1]);
}

// The line number as 8 big-endian bytes: keys sort as the numbers do.
std::string_view ClaveNumero(uint64_t numero, char (&bytes)[8]) {
  for (int i = 7; i >= 0; --i, numero >>= 8) bytes[i] = static_cast<char>(numero & 0xFF);
  return {bytes, 8};
}

}  // namespace

SumaDeLineas::SumaDeLineas() {
  uint64_t* destino = &claves_[0][0];
  constexpr size_t kBytes = sizeof claves_;
  size_t hecho = 0;
  while (hecho < kBytes) {
    const ssize_t r = ::getrandom(reinterpret_cast<char*>(destino) + hecho, kBytes - hecho, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    hecho += static_cast<size_t>(r);
  }
  if (hecho < kBytes) {  // no getrandom: the library's source, mixed with the clock
    std::random_device dispositivo;
    std::mt19937_64 g((uint64_t{dispositivo()} << 32) ^ dispositivo() ^
                      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (size_t i = 0; i < 8; ++i) destino[i] = g();
  }
}

SumaDeLineas SumaDeLineas::Vacia(const SumaDeLineas& otra) {
  SumaDeLineas s = otra;
  s.suma_[0] = 0;
  s.suma_[1] = 0;
  return s;
}

void SumaDeLineas::Agrega(uint64_t numero, std::string_view linea) {
  suma_[0] += Picadillo(claves_[0], numero, linea);
  suma_[1] += Picadillo(claves_[1], numero, linea);
}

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

bool Repetidas::Marca(uint64_t numero) {
  const uint64_t t = numero / kLineasTramo;
  auto it = tramos_.find(t);
  if (it == tramos_.end()) {
    if ((tramos_.size() + 1) * kMemoriaTramo > presupuesto_ / 4) {
      // No room for another block: the number is sorted with the others.
      if (!numeros_) numeros_ = std::make_unique<Ordenador>(directorio_, presupuesto_ / 4);
      char clave[8];
      return numeros_->Agrega(ClaveNumero(numero, clave), {}, {}, numero) || Falla(numeros_->Error());
    }
    it = tramos_.emplace(t, std::make_unique<uint64_t[]>(kPalabrasTramo)).first;
  }
  it->second[(numero % kLineasTramo) / 64] |= uint64_t{1} << (numero % 64);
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
      return Relee(in, out);
  }
  return Resultado::kFalloTemporal;
}

// Reads the input again from its start and writes the lines whose numbers
// were kept; they must be the lines that were set aside.
Repetidas::Resultado Repetidas::Relee(std::FILE* in, std::FILE* out) {
  // The next number past the blocks.
  Registro siguiente;
  bool haySiguiente = false;
  auto avanza = [&] {
    haySiguiente = numeros_ && numeros_->Siguiente(siguiente);
    return numeros_ == nullptr || numeros_->Error() == 0 || Falla(numeros_->Error());
  };
  if (!avanza()) return Resultado::kFalloTemporal;
  if (std::fseek(in, 0, SEEK_SET) != 0) return Resultado::kFalloLectura;
  SumaDeLineas leidas = SumaDeLineas::Vacia(apartadas_);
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
    if (std::fwrite(linea.data(), 1, linea.size(), out) != linea.size()) return Resultado::kFalloSalida;
    --faltan;
  }
  if (lector.Error()) return Resultado::kFalloLectura;
  return faltan == 0 && leidas == apartadas_ ? Resultado::kEscritas : Resultado::kCambio;
}

}  // namespace zev::keycheck
