// The command line of zev-lote: its options, their checks and its usage.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zev::lote {

// The options as given (native bytes); what the window's controls would hold.
struct Opciones {
  std::optional<std::string> ruc;         // --ruc
  std::optional<std::string> fuente;      // --fuente, the source code
  std::optional<std::string> periodo;     // --periodo, "AAAA/MM"
  std::string extension = ".txt";         // --extension (Text1(0)); the window's default
  bool subcarpetas = false;               // --subcarpetas (Check1)
  bool transporte = false;                // --transporte (Check12)
  bool servTransporte = false;            // --servicio-transporte (Check13)
  std::optional<std::string> informe;     // --informe; "-" is standard output
  std::optional<std::string> salida;      // --salida: where the reports are copied
  bool sinPaquetes = false;               // --sin-paquetes: nothing written in the data folder
  bool espera = false;                    // --espera
  bool silencioso = false;                // --silencioso
  std::optional<std::string> directorio;  // DIRECTORIO
};

struct LineaDeOrdenes {
  enum class Accion { kEvalua, kAyuda, kVersion, kError };
  Accion accion = Accion::kEvalua;
  // What was read, also on an error (--informe then still names the report).
  Opciones opciones;
  std::string error;  // kError: what is wrong (CP1252)
};

// Reads the arguments after the program's name. "--opcion VALOR" and
// "--opcion=VALOR" are both taken; "--" ends the options. --ayuda (--help,
// -h) or --version anywhere wins over everything else, unless given a
// value. Arguments are told in messages as given (native bytes in their
// CP1252 form).
LineaDeOrdenes LeeLineaDeOrdenes(const std::vector<std::string>& args);

// "AAAA/MM": four digits, "/", two digits.
bool PeriodoBienEscrito(const std::string& periodo);

// The usage, options and exit statuses (CP1252).
std::string TextoUso();

}  // namespace zev::lote
