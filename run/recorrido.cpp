// The record and field loop of one data file. A large file of a source
// checked by its structure and rules alone is cut into blocks of lines that worker
// threads check while this thread applies their results in line order, so
// that the run ends exactly as when it reads the file line by line.
#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/campos.h"
#include "engine/reglas.h"
#include "engine/ruc.h"
#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/so/archivos.h"
#include "platform/textio.h"
#include "platform/vb.h"
#include "run/archivo.h"
#include "run/bloques.h"
#include "run/evaluacion.h"

namespace zev {

namespace {

using namespace ejecucion;

constexpr size_t kMaxListados = 1000;
constexpr const char* kPrefijoEstado = "Analizando Linea N°: ";

// Cores of the machine, read once.
unsigned Nucleos() {
  static const unsigned n = std::thread::hardware_concurrency();
  return n;
}

// Runs `recorre`, the record loop over the file `a`. An error it raises
// leaves only once `leido` has set in `a` what the loop read and those
// bytes, read again through the run's descriptor, are proven the ones the
// loop checked: a file changed under the loop gives it bytes the file never
// held (a torn last line, a missing field), and then the change is the
// error. Where the loop's reader found the end of the file, the file read
// again must end there too: a file emptied for one read and put back gives
// the loop an end it never had. A proof that cannot be made lets the loop's
// error go on.
template <class A, class Recorre, class Leido>
void ProbandoErrores(A& a, Recorre&& recorre, Leido&& leido) {
  try {
    recorre();
  } catch (const ArchivoCambiado&) {
    throw;
  } catch (const RunDetenida&) {
    throw;  // a stop asks for no proof
  } catch (...) {
    std::optional<Marca> releida;
    try {
      leido();
      releida = a.archivo->MarcaDelInicio(a.finVisto ? std::nullopt : std::optional<uint64_t>(a.bytesLeidos));
    } catch (...) {
      // Nothing proven: the loop's error goes on.
    }
    if (releida) ExigeMarca(*releida, a.marcaLeida, a.archivo->Ruta());
    throw;
  }
}

// The file's reader, noting whether a read found the end of the file (fewer
// bytes than asked, which LectorLineas takes as the end).
class LectorQueVeElFin : public Lector {
 public:
  explicit LectorQueVeElFin(const Lector& lector) : lector_(lector) {}
  int64_t LeeEn(int fd, void* buf, size_t n, uint64_t desde) const override {
    const int64_t r = lector_.LeeEn(fd, buf, n, desde);
    if (r >= 0 && static_cast<size_t>(r) < n) fin_ = true;
    return r;
  }
  bool VioElFin() const { return fin_; }

 private:
  const Lector& lector_;
  mutable bool fin_ = false;  // read on the run's thread alone
};

}  // namespace

// What a stretch of lines yields, in line order: the records with errors or
// with a wrong field count, the amounts of the amount columns, and where an
// error stopped the stretch. Its texts are views of the lines as read,
// valid while the line or the block that holds them is.
struct Evaluacion::Resultado {
  static constexpr int16_t kSinCambio = INT16_MIN;  // iCampo untouched in the stretch

  struct Evento {
    enum class Tipo : uint8_t {
      kCampos,    // field errors
      kCantidad,  // a wrong field count
      kVacio,     // a blank record: a wrong field count
      kCortada,   // a line longer than the limit: a wrong field count
    };
    int32_t linea = 0;
    Tipo tipo = Tipo::kCampos;
    std::string_view texto;  // the line (of a cut one, its beginning)
    uint32_t entradas = 0;   // its error entries, next in `entradas`
    int16_t iCampo = 0;      // the field position after the line
  };
  struct Monto {
    int32_t linea;
    int16_t columna;
    double valor;
  };

  std::vector<Evento> eventos;
  std::vector<std::string> entradas;
  std::vector<Monto> montos;
  // Source 018: the business name (field 2) of the first line, of each line
  // after a record with errors and of the last line checked.
  std::vector<std::pair<int32_t, std::string_view>> razones;
  int16_t iCampoFinal = kSinCambio;
  int16_t tipoDoc06 = 0;  // the document-type state the next line starts with

  // An error raised at lineaCorte (before the field-count check when
  // enPreparacion).
  int32_t lineaCorte = 0;
  int16_t iCampoCorte = kSinCambio;
  bool enPreparacion = false;
  std::exception_ptr excepcion;

  void Vacia() {
    eventos.clear();
    entradas.clear();
    montos.clear();
    razones.clear();
    iCampoFinal = kSinCambio;
    tipoDoc06 = 0;
    lineaCorte = 0;
    iCampoCorte = kSinCambio;
    enPreparacion = false;
    excepcion = nullptr;
  }
};

// The checks of one record of the file. The run keeps one while it reads a
// file line by line; each block a worker checks gets its own.
struct Evaluacion::Comprobador {
  Comprobador(Evaluacion& ev, Archivo& a, const IndiceNandina* nandina, int16_t& iCampo, bool enHilo)
      : ev(ev),
        a(a),
        fuente(ev.sesion_.Fuente(1)),
        es016(Es(fuente, "016")),
        es018(Es(fuente, "018")),
        es020(Es(fuente, "020")),
        es031(Es(fuente, "031")),
        es032(Es(fuente, "032")),
        es033(Es(fuente, "033")),
        dedicada4(FuenteValidador4(fuente)),
        estructura(!dedicada4 && !es032 && !es033),
        ruc002(Es(fuente, "002") || Es(fuente, "010")),
        tabla(ev.validadores_ != nullptr ? *ev.validadores_ : ValidadoresPorDefecto()),
        validador4(dedicada4 ? tabla.Busca(fuente) : nullptr),
        digitoBF(es031 && a.nombre.size() >= 3 && a.nombre[2] >= '0' && a.nombre[2] <= '9' ? a.nombre[2] - '0' : -1),
        ctx{ev.sesion_, enHilo ? nullptr : &ev.tablas_},
        nandina(nandina),
        iCampo(iCampo),
        maximoCampos(std::max<size_t>(static_cast<size_t>(a.nCampos) + (es020 ? 1 : 0), kCamposPreparados)) {}

  // The steps before the limit check: the record split, what source 031
  // relates it to, and source 018's business name into `razon` (a view of
  // the line). A record of more fields than the structure's keeps only its
  // first ones, which are all the preparation reads.
  void Prepara(std::string_view vLinea, std::string_view* razon) {
    if (vLinea.empty()) {
      aCampos.clear();
      nPartes = 0;
    } else {
      nPartes = SplitHasta(vLinea, '|', maximoCampos, aCampos);
    }

    if (es031 && !TrimVista(vLinea).empty()) {
      switch (digitoBF) {
        case 1:
        case 3:
          ev.e_.aRegistrosBF.Agrega(vLinea);
          break;
        case 2:
        case 5:
          sRelacionado = ev.e_.aRegistrosBF.Busca(Campo(aCampos, 0));
          break;
        case 4:
          sRelacionado = ev.e_.aRegistrosBF.Busca(Campo(aCampos, 0));
          sRelacionado2 = ev.e_.aRegistrosBF.Busca(Campo(aCampos, 1));
          break;
        case 6:
          sRelacionado = ev.e_.aRegistrosBF.Busca(Campo(aCampos, 3));
          break;
        default:
          break;
      }
    }
    if (es018) {
      const std::string& campo = Campo(aCampos, 1);
      *razon = vLinea.substr(aCampos[0].size() + 1, campo.size());
    }
  }

  // The field count and every field of the record Prepara split.
  void Comprueba(std::string_view vLinea, int32_t n, Resultado& r) {
    const long partes = static_cast<long>(nPartes) - (es020 ? 1 : 0);
    if (partes != a.nCampos) {
      CantidadErrada(vLinea, n, r);
      return;
    }
    uint32_t entradas = 0;
    std::optional<ReglasRegistro> reglas;  // source 016: made once a field needs them
    const size_t ultimo = aCampos.size() - (es020 ? 1 : 0);
    for (size_t k = 0; k < ultimo; ++k) CompruebaCampo(k, n, r, entradas, reglas);
    if (entradas > 0) Evento(Resultado::Evento::Tipo::kCampos, vLinea, n, r).entradas = entradas;
  }

  // A line longer than any record (`muestra`: its first bytes), for the
  // listing of counts: a record whose fields cannot be the structure's,
  // listed by its beginning, and said to be cut.
  void LineaCortada(std::string_view muestra, int32_t n, Resultado& r) {
    Evento(Resultado::Evento::Tipo::kCortada, muestra, n, r);
  }

  // A record whose field count is not the structure's, for the listing of
  // counts.
  void CantidadErrada(std::string_view vLinea, int32_t n, Resultado& r) {
    Evento(nPartes == 0 ? Resultado::Evento::Tipo::kVacio : Resultado::Evento::Tipo::kCantidad, vLinea, n, r);
  }

  Resultado::Evento& Evento(Resultado::Evento::Tipo tipo, std::string_view texto, int32_t n, Resultado& r) {
    Resultado::Evento& e = r.eventos.emplace_back();
    e.linea = n;
    e.tipo = tipo;
    e.texto = texto;
    e.iCampo = iCampo;
    return e;
  }

  // Field k of record n: the structure check and the record rules, their
  // entry or the field's amount, then the source's own validation.
  [[gnu::always_inline]] void CompruebaCampo(size_t k, int32_t n, Resultado& r, uint32_t& entradas,
                                             std::optional<ReglasRegistro>& reglas) {
    iCampo = static_cast<int16_t>(k);
    if (k >= a.formatos.size()) Raise(9);
    const std::string_view f = TrimVista(aCampos[k]);

    if (k == 0) ctx.iPrimerCampo = 1;
    if (estructura) iCodError = ValidaCampo(ctx, a.formatos[k], f);
    ctx.iPrimerCampo = 0;
    if (iCodError == 0) AplicaReglas(k, f);

    if (!dedicada4 && iCodError != 0) {
      EntradaGenerica(n, iCodError, r, entradas);
    } else if (a.esMonto[k] && IsNumeric(f)) {
      r.montos.push_back({n, static_cast<int16_t>(k + 1), CDbl(f)});
    }
    ValidaFuente(k, n, f, r, entradas, reglas);
  }

  // The record rules of field k, on a field the structure check passed.
  [[gnu::always_inline]] void AplicaReglas(size_t k, std::string_view f) {
    if (es018 && k == 2 && TextoIgual(aCampos[k], aCampos[0])) iCodError = 39;
    if (iCodError == 0 && es018 && k == 6 && TextoIgual(aCampos[k], "0.00")) iCodError = 6;
    if (iCodError == 0 && ruc002 && k == 0) iCodError = ValidaRUCFuente(aCampos[k], ev.sesion_) ? 0 : 20;
    if (iCodError == 0 && ctx.iTipoDoc06 == 1 && a.esNumDoc[k]) {
      ctx.iTipoDoc06 = 0;
      iCodError = ValidaRUCFuente(f, ev.sesion_) ? 0 : 20;
    }
  }

  // The source's validation of field k: its validator, whose error line
  // becomes an entry, or the rules of source 016.
  [[gnu::always_inline]] void ValidaFuente(size_t k, int32_t n, std::string_view f, Resultado& r,
                                           uint32_t& entradas, std::optional<ReglasRegistro>& reglas) {
    const int16_t nCampo = static_cast<int16_t>(k + 1);
    std::string sErrorLinea;
    if (dedicada4) {
      if (validador4 != nullptr) sErrorLinea = validador4(*ev.contexto_, a.Numero(), n, nCampo, aCampos);
      iCodError = 0;
    } else if (es031) {
      const int16_t nArchivo = static_cast<int16_t>(digitoBF);
      if (nArchivo == 4 && k == 1) sRelacionado = sRelacionado2;
      // Capped as the validator caps order numbers.
      if (nArchivo == 2 && n == 1 && k == 0) iValorInicialBF = CInt(std::clamp(Val(Mid(f, 2)), 0.0, 32767.0));
      if (iCodError == 0 && tabla.bf != nullptr)
        sErrorLinea =
            tabla.bf(*ev.contexto_, nArchivo, n, nCampo, aCampos, sRelacionado, iValorInicialBF, iContadorBF);
    } else if (es016) {
      if (iCodError != 1) {
        if (!reglas) reglas.emplace(ev.sesion_, *nandina, a.Numero(), aCampos);
        iCodError = reglas->Valida(nCampo);
        if (iCodError != 0) EntradaGenerica(n, iCodError, r, entradas);
      }
    } else if (es032 || es033) {
      const auto& v = es032 ? tabla.smv : tabla.trust;
      const int16_t nArchivo = a.Numero();
      if (nArchivo >= 1 && static_cast<size_t>(nArchivo) <= v.size()) {
        sErrorLinea = v[static_cast<size_t>(nArchivo) - 1](*ev.contexto_, n, nCampo, aCampos);
        iCodError = 0;
      }
    }
    if (!sErrorLinea.empty()) {
      r.entradas.push_back(std::move(sErrorLinea));
      ++entradas;
    }
  }

  // The entry "line-field-code" of the field being checked.
  void EntradaGenerica(int32_t n, int16_t codigo, Resultado& r, uint32_t& entradas) {
    std::string& t = r.entradas.emplace_back(std::to_string(n));
    t += '-';
    t += std::to_string(iCampo + 1);
    t += '-';
    t += std::to_string(codigo);
    ++entradas;
  }

  // A block's lines on a worker thread, from the state a block starts in,
  // into `r`; an error stops the block at its line, with what the line
  // reached (its preparation, the field) for the run to show. A block with
  // a line longer than the limit is left to the run's thread.
  void CompruebaBloque(const BloqueLineas& b, Resultado& r) {
    r.Vacia();
    if (b.cortadas) return;
    int32_t n = b.primera;
    bool anotar = true;  // the business name of this line may be needed
    std::string_view razon;
    b.PorLinea([&](std::string_view vLinea, bool) {
      bool preparando = true;
      try {
        Prepara(vLinea, &razon);
        if (es018 && anotar) r.razones.emplace_back(n, razon);
        preparando = false;
        const size_t antes = r.eventos.size();
        Comprueba(vLinea, n, r);
        anotar = r.eventos.size() != antes;
      } catch (...) {
        r.excepcion = std::current_exception();
        r.lineaCorte = n;
        r.enPreparacion = preparando;
        r.iCampoCorte = iCampo;
        // The name the line before left, or this line's when it got that far.
        if (es018 && (!preparando || n > b.primera)) r.razones.emplace_back(preparando ? n - 1 : n, razon);
        return false;
      }
      ++n;
      return true;
    });
    if (es018 && !r.excepcion && b.lineas > 0 && (r.razones.empty() || r.razones.back().first != n - 1))
      r.razones.emplace_back(n - 1, razon);
    r.iCampoFinal = iCampo;
    r.tipoDoc06 = ctx.iTipoDoc06;
  }

  Evaluacion& ev;
  Archivo& a;
  const std::string& fuente;
  const bool es016, es018, es020, es031, es032, es033;
  const bool dedicada4, estructura, ruc002;
  const TablaValidadores& tabla;
  const Validador4 validador4;
  const int digitoBF;
  ContextoCampo ctx;
  const IndiceNandina* nandina;
  int16_t& iCampo;  // the field being checked
  int16_t iCodError = 0;
  int16_t iValorInicialBF = 1, iContadorBF = 1;
  std::string sRelacionado, sRelacionado2;
  // The fields of a record of the structure's count, else its first
  // `maximoCampos`, never fewer than the first four, which hold all Prepara
  // reads (source 031's keys, 018's business name); `nPartes` counts them all.
  static constexpr size_t kCamposPreparados = 4;
  const size_t maximoCampos;
  std::vector<std::string> aCampos;
  size_t nPartes = 0;
};

bool Evaluacion::LimiteAlcanzado(const Archivo& a) const {
  return a.listado.RegistrosCampos() >= kMaxListados || a.listado.RegistrosCantidad() >= kMaxListados ||
         a.lErroresArchivo > 1000;
}

void Evaluacion::MuestraLinea(int32_t n) {
  estadoLinea_.assign(kPrefijoEstado);
  estadoLinea_ += std::to_string(static_cast<long>(n));
  host_.Estado(estadoLinea_);
}

void Evaluacion::Corta(Archivo& a) {
  env_.ui->MsgBoxCodigo(
      "mas_de_mil_errores",
      "Archivos Superaron los 1000 Registros con error\rSe detendrá la validación para \rel archivo : " +
          a.nombre,
      vbInformation, "Información");
  a.cortado = true;
}

void Evaluacion::AplicaEvento(Archivo& a, const Resultado& r, size_t k, size_t& entrada) {
  using Tipo = Resultado::Evento::Tipo;
  const Resultado::Evento& ev = r.eventos[k];
  if (ev.tipo == Tipo::kCampos) {
    for (uint32_t j = 0; j < ev.entradas; ++j) {
      a.aErrores.push_back(r.entradas[entrada++]);
      ++a.lErroresArchivo;
    }
    a.listado.Campos(ev.linea, ev.entradas, {{}, ev.texto, {}});
    return;
  }
  // The listing line of a wrong field count: "Linea Nro n: " and the line, a
  // cut one's beginning said to be cut; a blank record by its number alone.
  std::string antes(ev.tipo == Tipo::kVacio ? "Registro Vacío   Linea Nro " : "Linea Nro ");
  antes += std::to_string(ev.linea);
  std::string despues;
  if (ev.tipo != Tipo::kVacio) antes += ": ";
  if (ev.tipo == Tipo::kCortada)
    despues = " ... (línea de más de " + std::to_string(recorrido_.lineaMaxima) + " caracteres, cortada)";
  a.listado.Cantidad(ev.linea, {antes, ev.tipo == Tipo::kVacio ? std::string_view() : ev.texto, despues});
}

void Evaluacion::RecorreLineas(Archivo& a) {
  const std::string& fuente = sesion_.Fuente(1);
  std::optional<IndiceNandina> nandina;
  if (Es(fuente, "016")) nandina.emplace(sesion_.sNandina);

  // What identifies the bytes the checks read, which the package must hold.
  ResumenEnCurso resumen;
  const LectorQueVeElFin hastaElFin(a.archivo->LectorDe());
  LectorLineas lector(a.archivo->Fd(), a.ruta, &resumen, hastaElFin);
  lector.Limita(recorrido_.lineaMaxima, kMuestraLinea);
  e_.lLinea = 0;
  a.listado = ListadoErrores(UneRuta(env_.Ruta(kErroresEncontrados), "error_" + a.nombre));
  if (RecorreEnParalelo(a, nandina ? &*nandina : nullptr)) return;

  // Whatever ends the loop, what it read is known.
  auto leido = [&](bool entero) {
    const Resumen r = resumen.Final();
    a.marcaLeida = r.marca;
    a.bytesLeidos = lector.Leidos();
    a.finVisto = hastaElFin.VioElFin();
    a.leidoEntero = entero;
    if (entero) a.sha1 = r.sha1;
  };
  ProbandoErrores(
      a,
      [&] {
        Comprobador c(*this, a, nandina ? &*nandina : nullptr, e_.iCampo, false);
        Resultado r;
        std::string vLinea;
        while (!lector.Fin()) {
          host_.ProcesarEventos();
          MuestraLinea(e_.lLinea + 1);
          lector.Leer(vLinea);
          ++e_.lLinea;
          if (!RecorreLinea(a, c, vLinea, lector.Cortada(), r)) break;
        }
      },
      [&] { leido(false); });
  leido(!a.cortado);
}

bool Evaluacion::RecorreLinea(Archivo& a, Comprobador& c, std::string_view vLinea, bool cortada,
                              Resultado& r) {
  // A line longer than any record is none: it is not split, nor related to
  // other records, nor does it name the business.
  if (!cortada) {
    std::string_view razon;
    c.Prepara(vLinea, &razon);
    if (c.es018) e_.sRazonSocial.assign(razon);
  }
  if (LimiteAlcanzado(a)) {
    Corta(a);
    return false;
  }
  r.Vacia();
  if (cortada)
    c.LineaCortada(vLinea, e_.lLinea, r);
  else
    c.Comprueba(vLinea, e_.lLinea, r);
  size_t entrada = 0;
  for (size_t k = 0; k < r.eventos.size(); ++k) AplicaEvento(a, r, k, entrada);
  for (const auto& m : r.montos) a.aSumas[static_cast<size_t>(m.columna)] += m.valor;
  return true;
}

// Whether the file's records can be checked by blocks on worker threads: a
// source checked by its structure and rules alone (no validator keeps state
// across records, no catalogue is read while checking), and a file big
// enough to be worth it.
bool Evaluacion::Paralelizable(Archivo& a, int fd) const {
  const std::string& fuente = sesion_.Fuente(1);
  if (!Es(fuente, "016") && !Es(fuente, "018")) return false;
  if (recorrido_.hilos == 0 && Nucleos() < 2) return false;
  so::Ficha f;
  if (so::FichaDe(fd, f) != 0 || f.tipo != so::Tipo::kArchivo || f.tamano < recorrido_.minimo) return false;
  for (const FormatoCampo& f : a.formatos)
    if (!f.valida || !f.decodificada || f.tipo == FormatoCampo::Tipo::PA) return false;
  if (a.formatos.size() < static_cast<size_t>(a.nCampos)) return false;
  try {
    if (Es(fuente, "016")) a.Numero();  // read once here, not by the workers
  } catch (...) {
    return false;  // the line-by-line reading raises it where it belongs
  }
  return true;
}

bool Evaluacion::RecorreEnParalelo(Archivo& a, const IndiceNandina* nandina) {
  const int fd = a.archivo->Fd();
  if (!Paralelizable(a, fd)) return false;

  const unsigned nucleos = Nucleos();
  const int hilos = recorrido_.hilos > 0 ? recorrido_.hilos
                                         : static_cast<int>(std::clamp(nucleos > 3 ? nucleos - 3 : 1u, 1u, 6u));

  // What identifies the bytes the checks read: their tag as they are read,
  // their SHA-1 on a thread of its own.
  MarcaContenido marca;
  Sha1 sha;
  LineasEnParalelo<Resultado> bloques(
      fd, a.archivo->LectorDe(), hilos,
      [&](const BloqueLineas& b, Resultado& r) {
        int16_t iCampo = Resultado::kSinCambio;
        Comprobador(*this, a, nandina, iCampo, true).CompruebaBloque(b, r);
      },
      recorrido_.bloque, &marca,
      [&sha](const BloqueLineas& b) { sha.Agrega(b.texto.data(), b.texto.size()); }, a.ruta,
      recorrido_.lineaMaxima);

  // Whatever ends the loop, what it read is known.
  auto leido = [&](bool entero) {
    bloques.Detiene();
    a.marcaLeida = marca.Final();
    a.bytesLeidos = bloques.Leidos();
    a.finVisto = bloques.VioElFin();
    a.leidoEntero = entero;
  };
  bool entero = false;
  ProbandoErrores(
      a,
      [&] {
        int16_t tipoDoc06 = 0;  // the state the next block starts with
        const BloqueLineas* b;
        Resultado* r;
        while (bloques.Siguiente(b, r)) {
          host_.ProcesarEventos();
          if (b->lineas == 0) {
            // The rest of a line longer than the limit: no line to check.
            if (b->fallo) std::rethrow_exception(b->fallo);
            continue;
          }
          if (tipoDoc06 != 0 || b->cortadas) {
            // The block began in a state its worker could not know, or holds a
            // line longer than the limit: check it here.
            if (!RecorreBloque(a, *b, nandina, tipoDoc06)) return;
            continue;
          }
          if (!AplicaBloque(a, *b, *r)) return;
          tipoDoc06 = r->tipoDoc06;
          if (b->fallo) std::rethrow_exception(b->fallo);  // after the lines read before it
        }
        bloques.EsperaEnOrden();
        a.sha1 = sha.Hex();
        entero = true;
      },
      [&] { leido(false); });
  leido(entero);
  return true;
}

// The block line by line on this thread, from the state the lines before
// left; false when the file's loop ends in it.
bool Evaluacion::RecorreBloque(Archivo& a, const BloqueLineas& b, const IndiceNandina* nandina, int16_t& tipoDoc06) {
  Comprobador c(*this, a, nandina, e_.iCampo, false);
  c.ctx.iTipoDoc06 = tipoDoc06;
  Resultado r;
  bool sigue = true;
  b.PorLinea([&](std::string_view vLinea, bool cortada) {
    host_.ProcesarEventos();
    MuestraLinea(e_.lLinea + 1);
    ++e_.lLinea;
    sigue = RecorreLinea(a, c, vLinea, cortada, r);
    return sigue;
  });
  if (!sigue) return false;
  tipoDoc06 = c.ctx.iTipoDoc06;
  if (b.fallo) std::rethrow_exception(b.fallo);
  return true;
}

// A worker's results in line order, as the line-by-line reading would have
// applied them; false when the file's loop ends in the block (the limit
// message shown or the error raised).
bool Evaluacion::AplicaBloque(Archivo& a, const BloqueLineas& b, Resultado& r) {
  const bool es018 = Es(sesion_.Fuente(1), "018");
  const int32_t ultima = b.primera + b.lineas - 1;
  size_t monto = 0;
  auto sumaHasta = [&](int32_t linea) {  // the amounts of the lines before `linea`
    for (; monto < r.montos.size() && r.montos[monto].linea < linea; ++monto)
      a.aSumas[static_cast<size_t>(r.montos[monto].columna)] += r.montos[monto].valor;
  };
  auto razonDe = [&](int32_t linea) {
    for (const auto& [n, razon] : r.razones)
      if (n == linea) e_.sRazonSocial.assign(razon);
  };
  auto falla = [&]() {
    sumaHasta(r.lineaCorte);
    e_.lLinea = r.lineaCorte;
    if (r.iCampoCorte != Resultado::kSinCambio) e_.iCampo = r.iCampoCorte;
    if (es018) razonDe(r.enPreparacion ? r.lineaCorte - 1 : r.lineaCorte);
    MuestraLinea(r.lineaCorte);
    std::rethrow_exception(r.excepcion);
  };
  // The limit reached after line L - 1 ends the loop at line L, after that
  // line's preparation (whose error comes first).
  auto corta = [&](int32_t linea) {
    if (r.excepcion && r.lineaCorte == linea && r.enPreparacion) falla();
    sumaHasta(linea);
    e_.lLinea = linea;
    if (es018) razonDe(linea);
    MuestraLinea(linea);
    Corta(a);
    return false;
  };

  int32_t corteEn = LimiteAlcanzado(a) && b.lineas > 0 ? b.primera : 0;
  size_t entrada = 0;
  for (size_t k = 0; k < r.eventos.size(); ++k) {
    const Resultado::Evento& ev = r.eventos[k];
    if (corteEn != 0 && corteEn <= ev.linea) return corta(corteEn);
    sumaHasta(ev.linea + 1);
    AplicaEvento(a, r, k, entrada);
    if (ev.iCampo != Resultado::kSinCambio) e_.iCampo = ev.iCampo;
    if (corteEn == 0 && LimiteAlcanzado(a)) corteEn = ev.linea + 1;
  }
  if (r.excepcion) {
    if (corteEn != 0 && corteEn <= r.lineaCorte) return corta(corteEn);
    falla();
  }
  if (corteEn != 0 && corteEn <= ultima) return corta(corteEn);
  sumaHasta(INT32_MAX);
  e_.lLinea = ultima;
  if (r.iCampoFinal != Resultado::kSinCambio) e_.iCampo = r.iCampoFinal;
  if (es018) razonDe(ultima);
  MuestraLinea(ultima);
  return true;
}

}  // namespace zev
