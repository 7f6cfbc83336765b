// Key checks at the end of a data file: duplicate keys (in-process check, or
// the console program "dqvexe" for source "030") and parent/child key
// integrity between the files of a set (export "RovCheckData" of
// "librovelink.so", bound by name at first use).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/lectura.h"
#include "engine/sesion.h"
#include "engine/tablas.h"
#include "platform/cifrado.h"
#include "platform/entorno.h"

namespace zev {

class EnlaceRovelink;  // the bound library (defined in duplicados.cpp)

// Run state of the key checks, owned by the evaluation run.
struct EstadoDuplicados {
  // Integrity texts of the last integrity check, printed by the constancia
  // of inconsistent information. Each check writes only the text of the
  // outcome it found.
  std::string sIntegridad1, sIntegridad2, sIntegridad3, sIntegridad4, sIntegridad5, sIntegridad6,
      sIntegridad7, sIntegridad8, sIntegridad9;
  // Duplicate message of the file being evaluated ("" when none); the
  // evaluation run stores here what VerificaDuplicados /
  // VerificaDuplicadosCOA return.
  std::string sMsgDuplicados;
  // Names (no folder) of the listings the checks left in "Errores
  // Encontrados" during the run, in the order they were written:
  // "duplic_..." listings and the non-empty "msd<n>.txt" / "dmsc<n>.txt".
  std::vector<std::string> listados;
  // For each entry of `listados`, at the same position, the paths (as the
  // run opened them) of the data files it was made from, and the number of
  // lines it holds (counted as the check wrote or copied it).
  std::vector<std::vector<std::string>> origenes;
  std::vector<int64_t> lineas;
  // The items of "DuplicadoIR.txt" split on "|", read at the first check of
  // a run.
  std::shared_ptr<const std::vector<std::vector<std::string>>> duplicadoIR;
  // Library binding, made at the first integrity check and kept (Limpia
  // keeps it too).
  std::shared_ptr<EnlaceRovelink> rovelink;
  // A duplicate check made beforehand on the file being checked: given the
  // key-column count and listing path VerificaDuplicados would check with,
  // it either puts that check's report at the listing path and gives its
  // count and the tag of the bytes it read (true), or does nothing (false)
  // and the check is made here.
  std::function<bool(int32_t columnas, const std::string& listado, int32_t& duplicados, Marca& leida)> anticipado;

  // Start of a run: every text, the listing names and the set read cleared.
  void Limpia();
  // Records a listing left in "Errores Encontrados", made from the data
  // files at `rutas`, holding `nLineas` lines.
  void Anota(const std::string& listado, std::vector<std::string> rutas, int64_t nLineas);
  // Forgets the listing recorded last under the name `listado` (one the
  // check removed again).
  void Olvida(const std::string& listado);
  // Names of the listings made from the data file at `ruta`.
  std::vector<std::string> ListadosDe(const std::string& ruta) const;
  // sIntegridad1 .. sIntegridad9 by number (1-9); any other number raises 9.
  std::string& Integridad(int k);
};

// Folder of the listings: program directory & "/Errores Encontrados".
inline constexpr const char* kCarpetaErrores = "Errores Encontrados";

// Sizes s1, s2 of the two files: both > 0 -> 3; only s1 > 0 -> 2 (the second
// deleted); only s2 > 0 -> 1 (the first deleted); both 0 -> 4 (both
// deleted). A missing file raises 53.
int32_t LeeBytes(const std::string& sarchivo1, const std::string& sarchivo2);
// LeeBytes' outcome for the sizes s1, s2, deleting nothing.
int32_t ResultadoTamanos(uintmax_t s1, uintmax_t s2);

// Key-column count VerificaDuplicados passes for the file `Nom_archivo` of
// source `sname`: "016" files 002 and 004 10, 003 4, 005 5; any other 6.
int32_t ColumnasDuplicados(const std::string& sname, const std::string& Nom_archivo);

// Key column list "1,2,...,n,0"; n = 0 gives "0".
std::string cadenapksIR(int16_t sparametro);

// Duplicate-key check of one data file of the run (`archivo`, named
// Nom_archivo) against the duplicate relation of its structure key in
// "DuplicadoIR.txt" (set "004"). sfuente = aFuente(4) (the check runs only
// for "1"), sname = aFuente(1). Returns "" (no duplicates, no relation, no
// check) or the message sRucUsuario & file number & 34 blanks & "Presenta
// duplicados " & CR; with duplicates the listing "duplic_" & name without
// ".txt" & "err" is left in "Errores Encontrados". Run-time errors raise
// RuntimeError; a check that read other bytes than the run's raises
// ArchivoCambiado.
std::string VerificaDuplicados(const Entorno& env, TablasParametro& tablas, const Sesion& sesion,
                               const ArchivoDelRun& archivo, const std::string& Nom_archivo,
                               const std::string& sfuente, const std::string& sname,
                               EstadoDuplicados& estado);

// Duplicate-key check of a source "030" file of the run through "dqvexe" of
// the program directory (key: fields 2, 3, 5, 6, 7), which reads the run's
// own reading of the file through a pipe on its standard input; the bytes
// fed are proven against the run's. Returns "" or the same message as
// VerificaDuplicados; with duplicates the listing "duplic_" & RUC and file
// number & ".err" is left in "Errores Encontrados". Its scratch files
// ("testdb.db", its provisional "__db.testdb.db", "testdb.out") live in the
// program directory: cleared before the program starts (DespejaTemporal:
// what is no file at one of them raises 75 naming it) and deleted after it.
// A dqvexe that cannot be started, that
// does not read all it is fed or that ends in failure without output raises
// RuntimeError.
std::string VerificaDuplicadosCOA(const Entorno& env, const Sesion& sesion, const ArchivoDelRun& archivo,
                                  const std::string& Nom_archivo, EstadoDuplicados& estado);

// The data file of that name (no folder) of the set being evaluated, as the
// run holds it open.
using ArchivoDe = std::function<ArchivoDelRun&(const std::string& nombre)>;

// Parent/child integrity of the set, once per set after its last file: every
// integrity relation of "DuplicadoIR.txt" whose field 0 is scodFuente runs
// RovCheckData on the files field 1 / field 2 & anho & mes & the last 7
// characters of Nom_archivo, as archivoDe(their name) holds them: each is
// fed to the library through a pipe from the run's own reading, proven
// against the run's other readings of it (a change raises ArchivoCambiado
// naming it, with the other file of the relation as affected). The parent
// and the child of a relation may lie in different folders. The library
// writes its reports "msd<i>.txt" and "dmsc<i>.txt" into files without a
// name in "Errores Encontrados" (through their descriptors); those not
// empty are named there once both readings are proven (a relation 3's
// "msd3.txt" never), and recorded with their lines. The outcome is in
// estado.sIntegridad1 .. 9; the result is always "". nrovalidacion
// (aFuente(6)) and sfuentVIR (aFuente(5)) are not consulted. The library's
// databases ("kmxpadre.db", "kmxhijo.db", "kmxhijo2.db" and their "__db."
// names, in the program directory) are
// cleared before each relation (DespejaTemporal: what is no file at one of
// them raises 75 naming it) and deleted at the end. A missing parent or
// child raises 53 naming it; a library that cannot be loaded, or that does
// not read all it is fed, raises RuntimeError.
std::string ValidaIntegridad(const Entorno& env, const ArchivoDe& archivoDe, const std::string& anho,
                             const std::string& mes, const std::string& Nom_archivo,
                             const std::string& nrovalidacion, const std::string& sfuentVIR,
                             const std::string& scodFuente, EstadoDuplicados& estado);

}  // namespace zev
