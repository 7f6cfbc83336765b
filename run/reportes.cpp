/*
 * Turns the validators' error entries into the fixed-column lines of the report, and writes the
 * two constancia reports. LineasEntradaError chooses the layout by source. The sources of
 * FuenteDedicada, and source 031's "ErrBF" entries, are split on "|". Every other entry goes to
 * LineasGenericas, which splits "line-field-code" on "-" and pads by the digits of each part so
 * columns line up. Any path may also fill a DetalleEntrada. EscribeConstancia writes onto a writer
 * the caller owns, while EscribeConstanciaInconsistente opens its own on `ruta`, closes it and
 * returns the bytes it was given.
 */
#include "run/reportes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "engine/campos.h"
#include "platform/errors.h"
#include "platform/vb.h"

namespace zev {

namespace {

std::string Blancos(size_t n) { return std::string(n, ' '); }
std::string Repite(char c, size_t n) { return std::string(n, c); }
// Flecha(31), for example, gives "-->" followed by 31 spaces.
std::string Flecha(size_t blancos) { return "-->" + Blancos(blancos); }

// Sources whose validators write "|" entries listed by their tag.
bool FuenteDedicada(std::string_view f) {
  // An entry of any of these 14 sources takes the "|" path in LineasEntradaError, whatever its
  // tag.
  static constexpr std::array<const char*, 14> kFuentes = {"006", "020", "021", "022", "023", "024", "025",
                                                           "026", "027", "028", "029", "030", "032", "033"};
  return std::any_of(kFuentes.begin(), kFuentes.end(), [&](const char* c) { return TextoIgual(c, f); });
}

bool EtiquetaConocida(std::string_view e) {
  // An entry of a FuenteDedicada source whose first part is not one of these tags writes no line,
  // though its detail is still filled.
  static constexpr std::array<const char*, 13> kEtiquetas = {"ErrTrs", "ErrOnp", "ErrNtr", "ErrOsc",    "ErrPro",
                                                             "ErrRan", "ErrSea", "ErrEle", "ErrOsn",    "ErrRMI",
                                                             "ErrMEDPAGO", "ErrCOA", "ErrSMV"};
  return std::any_of(kEtiquetas.begin(), kEtiquetas.end(), [&](const char* c) { return TextoIgual(c, e); });
}

// Part k of a split entry; an entry without it raises 9 naming the entry.
const std::string& Parte(const std::vector<std::string>& p, size_t k, std::string_view entrada) {
  // A short entry raises error 9 quoting the whole trimmed entry, instead of indexing past the
  // split parts.
  if (k >= p.size())
    throw RuntimeError(9, "Línea de error incompleta: \"" + std::string(entrada) + "\"");
  return p[k];
}

// The field number of an entry's field part.
int32_t NumeroCampo(const std::string& campo) {
  // The clamp keeps the double inside int32_t range before the cast: a value below 0 becomes 0,
  // and a huge one becomes 2147483647.
  return static_cast<int32_t>(std::clamp(Val(campo), 0.0, 2147483647.0));
}

// A validator entry's field (part 3) and message (part 4), where it has them;
// it carries no error code.
void DetalleDe(const std::vector<std::string>& p, DetalleEntrada* detalle) {
  if (detalle == nullptr) return;
  // A missing field part gives field 0, and a missing message part gives an empty message.
  detalle->campo = p.size() > 3 ? NumeroCampo(p[3]) : 0;
  detalle->mensaje = p.size() > 4 ? p[4] : std::string();
  detalle->codigo = 0;
}

// The error code a generic entry's code part `K` names, whose text is `M`;
// 0 where it names none.
int16_t CodigoGenerico(const std::string& K, const std::string& M) {
  int16_t n = 0;
  const auto [fin, error] = std::from_chars(K.data(), K.data() + K.size(), n);
  // The code counts only when K parses whole into an int16_t, has a description, and prints back
  // the same. So "07" gives 0 because it prints back as "7", "40000" gives 0 because it overflows,
  // and "12a" gives 0 because it does not end where it should.
  return error == std::errc() && fin == K.data() + K.size() && !M.empty() && std::to_string(n) == K ? n : 0;
}

void LineasGenericas(std::string_view entrada, std::vector<std::string>& lineas, DetalleEntrada* detalle) {
  const std::string e = Trim(entrada);
  // Only the first three parts are read. For example, "12-3-20" gives L "12", F "3" and K "20",
  // and any further parts are ignored.
  const auto p = Split(e, "-");
  const std::string& L = Parte(p, 0, e);
  const std::string& F = Parte(p, 1, e);
  const std::string& K = Parte(p, 2, e);
  // A one-digit field gets a space, "Campo 3", while longer fields do not, "Campo12".
  const std::string etiqueta = F.size() == 1 ? "Campo " + F : "Campo" + F;
  const std::string& M = DescripcionError(K);
  // The detail is filled before any layout choice, so an entry with field "0", which writes no
  // line, still reports it.
  if (detalle != nullptr) *detalle = {NumeroCampo(F), M, CodigoGenerico(K, M)};
  const std::string ini = "Línea " + L;

  // The layout is chosen by the digit count of the line number, with arrow and gap widths set so
  // the field and message columns line up across branches.
  if (L.size() == 1) {
    // Field "0" writes nothing in this branch and in the three-or-more-digit branch; the two-digit
    // branch has no such return.
    if (F == "0") return;
    if (M.size() > 65)
      lineas.push_back(ini + Flecha(34) + etiqueta + Blancos(17) + Left(M, 65));
    else if (F.size() != 1)
      lineas.push_back(ini + Flecha(31) + etiqueta + Blancos(16) + M);
    else if (K == "9")
      lineas.push_back(ini + Flecha(29) + "Campos 2 al 6" + Blancos(8) + Left(M, 65));
    else if (K == "16")
      lineas.push_back(ini + Flecha(31) + "Campos 2 al 4" + Blancos(8) + Left(M, 65));
    else
      lineas.push_back(ini + Flecha(31) + etiqueta + Blancos(17) + M);
  } else if (L.size() == 2) {
    if (M.size() > 65) {
      // A long message is split over two lines: its first 65 characters here, then the
      // continuation.
      lineas.push_back(ini + Flecha(29) + etiqueta + Blancos(15) + Left(M, 65));
      // The continuation is indented by blanks as wide as the label, and carries up to 83
      // characters starting at the 66th.
      lineas.push_back(" ." + Blancos(54) + RellenaBlancos(etiqueta) + Blancos(10) + Mid(M, 66, 83));
    } else if (F.size() != 1) {
      lineas.push_back(ini + Flecha(29) + etiqueta + Blancos(16) + M);
    } else if (K == "9") {
      lineas.push_back(ini + Flecha(29) + "Campos 2 al 6" + Blancos(8) + Left(M, 65));
    } else if (K == "16") {
      lineas.push_back(ini + Flecha(31) + "Campos 2 al 4" + Blancos(9) + Left(M, 65));
    } else {
      lineas.push_back(ini + Flecha(29) + etiqueta + Blancos(17) + M);
    }
  } else {
    if (F == "0") return;
    // With three or more digits in the line number, a long message is cut to 53 characters and not
    // continued.
    if (M.size() > 65)
      lineas.push_back(ini + Flecha(29) + etiqueta + Blancos(17) + Left(M, 53));
    else if (F.size() == 2)
      lineas.push_back(ini + Flecha(27) + etiqueta + Blancos(15) + M);
    else if (K == "9")
      lineas.push_back(ini + Flecha(29) + "Campos 2 al 6" + Blancos(8) + Left(M, 65));
    else if (Val(K) == 16)
      lineas.push_back(ini + Flecha(31) + "Campos2 al 4" + Blancos(9) + Left(M, 65));
    else
      lineas.push_back(ini + Flecha(27) + etiqueta + Blancos(17) + M);
  }
}

// Date and time of the clock, read when the line is written.
std::string Hoy(const Reloj& r) { return FechaReporte(r.Ahora()); }
// Each call reads the clock again, so the date line and the time line take separate readings.
std::string Hora(const Reloj& r) { return HoraReporte(r.Ahora()); }

// Lines 1-9 shared by both constancias after their first differences.
void Titulo(EscritorReporte& s, const Sesion& sesion, const char* titulo) {
  s.Linea({"\t", "\t", "\t", "\t", titulo});
  s.Linea(Blancos(3));
  // This line prints source 0 upper-cased, while the layout choices in this file test source 1.
  s.Linea({"\t", "\t", "\t", "\t", "\t", UCase(sesion.Fuente(0))});
  s.Linea(Blancos(18));
  s.Linea(Repite('_', 94));
}

// The name line: source 018 the name of its records after `etiqueta018`,
// source 031 none, every other source the name of the registration.
void RazonSocial(EscritorReporte& s, std::string_view fuente, const EstadoEvaluacion& e, const char* etiqueta018) {
  // Source 018's name is trimmed and upper-cased; the registration name of other sources is
  // trimmed only.
  if (TextoIgual(fuente, "018"))
    s.Linea(etiqueta018 + UCase(Trim(e.sRazonSocial)));
  else if (TextoIgual(fuente, "031"))
    s.Linea("Razón Social          :    --");
  else
    s.Linea("Fuente o Razón Social :    " + Trim(e.sFuenteRazonSocial));
}

}  // namespace

// Gives as many blanks as CAMPO has bytes, to indent a continuation line under a label.
std::string RellenaBlancos(std::string_view CAMPO) { return Blancos(CAMPO.size()); }

void LineasEntradaError(std::string_view fuente, std::string_view entrada, std::vector<std::string>& lineas,
                        DetalleEntrada* detalle) {
  if (FuenteDedicada(fuente)) {
    const std::string e = Trim(entrada);
    const auto p = Split(e, "|");
    DetalleDe(p, detalle);
    // Parts 2, 3 and 4 are the line, field and message. A known tag with fewer than five parts
    // raises 9 through Parte.
    if (EtiquetaConocida(p[0]))
      lineas.push_back("Línea " + Parte(p, 2, e) + Flecha(34) + Parte(p, 3, e) + Blancos(17) +
                       Left(Parte(p, 4, e), 65));
    // Dedicated sources return here whatever the tag, so their entries never reach the generic
    // layout.
    return;
  }
  if (TextoIgual(fuente, "031")) {
    const std::string e = Trim(entrada);
    const auto p = Split(e, "|");
    // Source 031 entries not tagged "ErrBF" fall through to the generic "-" parsing.
    if (TextoIgual(p[0], "ErrBF")) {
      DetalleDe(p, detalle);
      lineas.push_back("Línea " + Parte(p, 2, e) + Flecha(31) + "Campo " + Parte(p, 3, e) + Blancos(17) +
                       Left(Parte(p, 4, e), 152));
      return;
    }
  }
  LineasGenericas(entrada, lineas, detalle);
}

std::string LineaMonto(int k, double suma) {
  // For example, LineaMonto(3, 1234.5) gives "campo_3", eleven blanks, then the sum in the
  // "####0.00" format.
  return "campo_" + std::to_string(k) + Blancos(11) + Format(suma, "####0.00");
}

void EscribeConstancia(EscritorReporte& s, const DatosConstancia& d, const std::vector<std::string>& aEstructura,
                       int nCampos, int32_t lLinea) {
  const Sesion& sesion = d.sesion;
  const EstadoEvaluacion& e = d.estado;
  const std::string& fuente = sesion.Fuente(1);
  const bool es031 = TextoIgual(fuente, "031");

  s.Linea({"VANTO", Hoy(d.reloj)});
  s.Linea({"ZEVR01", Hora(d.reloj)});
  s.Linea(Blancos(41));
  Titulo(s, sesion, " CONSTANCIA DE  INFORMACION CONSISTENTE  ");
  s.Linea(Blancos(3));
  if (TextoIgual(fuente, "033") || TextoIgual(fuente, "032"))
    s.Linea("Periodo               :    " + d.anho + d.mes);
  // The RUC is 11 characters of the first file name: from position 6 for source 031 and from
  // position 1 for every other source.
  s.Linea("RUC                   :    " + (es031 ? Mid(e.aArchivos[0], 6, 11) : Mid(e.aArchivos[0], 1, 11)));
  RazonSocial(s, fuente, e, "Razón Social          :    ");
  s.Linea(Repite('_', 94));
  s.Linea();
  s.Linea(" 1) ESTRUCTURA DE ARCHIVOS" + Blancos(55));
  s.Linea(Repite('-', 44) + Blancos(9));
  s.Linea({"Nombre del Archivo       : ", e.sNombreArchivo});
  s.Linea(Blancos(21));
  s.Linea(Blancos(21));
  s.Linea(" 2) RESUMEN DE REGISTROS VALIDADOS  ");
  s.Linea(Repite('-', 59) + Blancos(1));
  s.Linea({Blancos(8), "Cantidad de Registros :     " + std::to_string(lLinea)});
  s.Linea(Blancos(21));
  s.Linea(" 3) ESTRUCTURA DE INFORMACION VALIDADA  ");
  s.Linea(Repite('-', 67) + Blancos(1));
  s.Linea("Campo" + Blancos(16) + "Tipo" + Blancos(26) + "Tamaño" + Blancos(14));
  s.Linea(Repite('_', 41) + Blancos(8));
  for (int k = 1; k <= nCampos; ++k) {
    // aEstructura is read from index 1, so its entry 0 is never printed, and an index past its end
    // describes an empty entry.
    const std::string& entrada = static_cast<size_t>(k) < aEstructura.size() ? aEstructura[k] : std::string();
    // Numbers below 10 are zero-padded, for example "campo03" but "campo12".
    s.Linea((k < 10 ? "campo0" : "campo") + std::to_string(k) + "  |   " + DescripcionFormato(fuente, entrada));
  }
  // Only source 032 leaves out the totals section.
  if (!TextoIgual(fuente, "032")) {
    s.Linea(Blancos(21));
    s.Linea(" 4) TOTALES DE CAMPOS NUMÉRICOS(montos)  ");
    s.Linea(Repite('-', 64));
    s.Linea("   Campo               Sumatoria del Campo");
    s.Linea("   _____               ___________________   ");
    for (const auto& l : e.listnombre_correctos) s.Linea(l);
  }
  s.Linea(Repite('_', 94));
}

std::string EscribeConstanciaInconsistente(const std::string& ruta, const DatosConstancia& d) {
  const Sesion& sesion = d.sesion;
  const EstadoEvaluacion& e = d.estado;
  const std::string& fuente = sesion.Fuente(1);
  const bool es031 = TextoIgual(fuente, "031");

  std::string bytes;
  // The writer is given `bytes`, which is returned after Cerrar.
  EscritorReporte s(ruta, &bytes);
  s.Linea(Blancos(41));
  s.Linea({"VANTO", Hoy(d.reloj)});
  s.Linea({"ZEVR02", Hora(d.reloj)});
  Titulo(s, sesion, " CONSTANCIA DE  INFORMACION INCONSISTENTE  ");
  s.Linea(Blancos(1));
  if (es031)
    s.Linea("RUC                   :    " + Mid(e.aArchivos[0], 6, 11));
  else
    s.Linea("RUC :" + Blancos(25) + Mid(e.aArchivos[0], 1, 11));
  RazonSocial(s, fuente, e, "Razón Social :    ");
  s.Linea();
  s.Linea(
      "Sr. contribuyente,  la información evaluada presenta inconsistencias las cuales se detallarán a "
      "continuación.");
  s.Linea(
      "En estas condiciones no podrá presentar la información a VANTO, por favor sírvase subsanar las "
      "inconsistencias");
  s.Linea("informadas.");
  s.Linea(Repite('_', 94));
  s.Linea();

  if (es031) {
    s.Linea("RESUMEN" + Blancos(53));
    s.Linea(Repite('-', 53) + Blancos(7));
    s.Linea("      Nombre del Archivo              Cant.Errores         ");
    s.Linea(Repite('-', 29) + Blancos(6) + Repite('-', 18) + Blancos(8));
    // An "IQ" item opens a group. Only the list's very first item takes the
    // name without writing a line; an "IQ" item anywhere later first writes
    // the group before it, whose name is still empty when the list began
    // with another item.
    std::string nombre;
    long cuenta = 0;
    auto grupo = [&] { s.Linea({Blancos(4), nombre + Blancos(12) + std::to_string(cuenta)}); };
    for (size_t i = 0; i < e.Listnombre.size(); ++i) {
      const std::string t = Trim(e.Listnombre[i]);
      if (TextoIgual(Left(t, 2), "IQ")) {
        if (i > 0) {
          grupo();
          cuenta = 0;
        }
        // The group name keeps at most the first 20 characters of the "IQ" item.
        nombre = Left(t, 20);
      } else if (!t.empty()) {
        ++cuenta;
      }
    }
    // Traced on ["IQa", "x", "y", "IQb", "z"]: IQa takes the name, x and y count 2, IQb writes
    // "IQa" with 2, and this call writes "IQb" with 1. An empty list still writes one line with no
    // name and a count of 0.
    grupo();
    s.Linea(Repite('_', 94));
    s.Linea(Blancos(1));
    s.Linea("DETALLADO" + Blancos(53));
    s.Linea(Repite('-', 96) + Blancos(9));
  }

  s.Linea(" Archivo" + Blancos(43) + "Campo" + Blancos(26) + "Descripción" + Blancos(4));
  s.Linea(Repite('-', 11) + Blancos(40) + Repite('-', 12) + Blancos(22) + Repite('-', 19));
  s.Linea(Blancos(21));
  for (const auto& l : e.Listnombre) s.Linea({Blancos(8), l});
  // A duplicates message of one character or less adds no pointer line. The file name comes from
  // the first 23 characters of the first listed item.
  if (e.sMsgDuplicados.size() > 1) {
    const std::string primero = e.Listnombre.empty() ? std::string() : e.Listnombre[0];
    s.Linea("Ver archivo duplic_" + Trim(Left(primero, 23)) + ".err");
  }
  s.Linea(Blancos(21));
  // Integrity texts of one character or less are skipped.
  for (const auto& t : e.sIntegridad)
    if (t.size() > 1) s.Linea(t);
  // The writer is closed before the bytes are returned.
  s.Cerrar();
  return bytes;
}

}  // namespace zev
