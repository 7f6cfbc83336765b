// What the run reads, writes or removes, against the report's path and the
// --salida folder: by name and folder, and by identity (a hard link, a
// descriptor).
#include <gtest/gtest.h>

#include <filesystem>

#include "lote/propias.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/posix.h"

namespace fs = std::filesystem;

namespace zev::lote {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;

// Each case pairs a name with whether it is one the run itself makes. A 40-character hex digest,
// in either case, followed by a name counts, and so do summary, "BF_" and "db" names with any
// letter case in the extension. A bare digest, 39 hex characters plus a 'g', and report-like
// ".json" names do not.
TEST(EsNombreDeLaCorrida, PorSuForma) {
  const std::string hex(40, 'a');
  const std::pair<std::string, bool> casos[] = {
      {hex + "20600000005001202411.zip", true},
      {hex + "20600000005Rep.zip", true},
      {hex + "_IQ1C_20600000005.txt.zip", true},
      {"0123456789ABCDEF0123456789abcdef01234567x.ZIP", true},
      {hex + ".zip", false},                               // no name after the digest
      {std::string(39, 'a') + "g20600000005.zip", false},  // not 40 digits
      {"20600000005001202411.zip", false},
      {"20600000005RepSum.txt", true},
      {"20123456786repsum.TXT", true},
      {"BF_20600000005_01122024_101010.C01", true},
      {"db20600000005001202411.01.txt", true},
      {"informe.json", false},
      {"20600000005RepSum.txt.json", false},
      {"dbx.json", false},
  };
  // The name is streamed with each expectation, so a failure says which case broke.
  for (const auto& [nombre, es] : casos) EXPECT_EQ(EsNombreDeLaCorrida(nombre), es) << nombre;
}

// The folders of a run: the program directory with its files and report
// folders, the data folder with its files, a folder below it, earlier
// packages and summary, the --salida folder, and a folder elsewhere.
class Choques : public ::testing::Test {
 protected:
  // The layout mirrors a run: program files and a report folder in prog; data, a file below and
  // earlier packages in datos; and in salida a plain file that carries the report folder's name,
  // so a kSalida hit is checked on an entry that exists.
  void SetUp() override {
    fs::create_directories(prog / "Errores Encontrados");
    EscribeArchivo(prog / "Prmtrs.zip", "p");
    EscribeArchivo(prog / "Errores Encontrados/error_x.txt", "e");
    fs::create_directories(datos / "sub");
    EscribeArchivo(datos / kDato, "d");
    EscribeArchivo(datos / ("sub/" + kDatoAbajo), "d");
    EscribeArchivo(datos / kPaquete, "z");
    EscribeArchivo(datos / "20600000005RepSum.txt", "s");
    EscribeArchivo(datos / "informe.json", "{}");
    // Here "Errores Encontrados" is a file, not a folder, so the kSalida rule must hold for any
    // entry in the --salida folder.
    EscribeArchivo(salida / "Errores Encontrados", "x");
    // Only prog, datos and salida are given to p; otra stays outside the run and stands for any
    // other folder.
    p.dirPrograma = prog.Ruta();
    p.datos = datos.Ruta();
    p.salida = salida.Ruta();
  }

  // Con goes through QueNombra and asks ChoqueDelInforme against the current p, so a test that
  // changes p (subcarpetas, extension, datos) before a call sees the new rule at once.
  std::optional<Choque> Con(const std::string& ruta) const { return ChoqueDelInforme(QueNombra(ruta), p); }
  // Tipo keeps only the kind of clash, and is empty when there is none, for cases where the path
  // it resolves to does not matter.
  std::optional<Choque::Con> Tipo(const std::string& ruta) const {
    const std::optional<Choque> c = Con(ruta);
    return c ? std::optional<Choque::Con>(c->con) : std::nullopt;
  }

  // kDato and kDatoAbajo have a data file's form, one in datos and one in datos/sub; kPaquete has
  // a package's form, with a 40-character digest before the name.
  static inline const std::string kDato = "20600000005003202411.01.txt";
  static inline const std::string kDatoAbajo = "20600000005004202411.01.txt";
  static inline const std::string kPaquete = std::string(40, 'b') + "20600000005003202411.zip";
  // Each DirTemporal is a fresh folder for each test.
  DirTemporal prog, datos, salida, otra;
  Propias p;
};

// By name and folder, a file or a name yet to be made.
TEST_F(Choques, PorNombreYCarpeta) {
  using C = Choque::Con;
  // An empty con means the report may be written at ruta.
  struct Caso {
    std::string ruta;
    std::optional<C> con;
  };
  // A data file's name clashes whether or not it exists; the program directory claims new names
  // too ("nuevo.json"); and an earlier report in datos, or any .json there, is free.
  const Caso casos[] = {
      {datos / kDato, C::kDatos},
      // Of any RUC and period, made or not.
      {datos / "20123456786001202312.01.txt", C::kDatos},
      {datos / "IQ1C_20123456786.txt", C::kDatos},
      {datos / kPaquete, C::kCorrida},
      {datos / (std::string(40, 'c') + "20600000005001202411.zip"), C::kCorrida},
      {datos / "20600000005RepSum.txt", C::kCorrida},
      {datos / "db1.txt", C::kCorrida},
      {datos / "informe.json", std::nullopt},  // an earlier report
      {datos / "nuevo.json", std::nullopt},
      {datos / ("sub/" + kDatoAbajo), C::kDatos},
      {datos / "sub/informe.json", std::nullopt},
      {prog / "Prmtrs.zip", C::kPrograma},
      {prog / "nuevo.json", C::kPrograma},
      {prog / "Errores Encontrados/error_x.txt", C::kPrograma},
      {salida / "informe.json", C::kSalida},
      {salida / "Errores Encontrados", C::kSalida},
      {otra / "informe.json", std::nullopt},
      // A data file's, a package's or a summary's name wherever it stands;
      // the scratch is removed in the data folder alone.
      {otra / kDato, C::kDatos},
      {otra / kPaquete, C::kCorrida},
      {otra / "20600000005RepSum.txt", C::kCorrida},
      {otra / "db1.txt", std::nullopt},
  };
  // SCOPED_TRACE tags every failure with the path. The ASSERT on has_value stops the case before
  // *c.con is read when only one side has a value.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ruta);
    const std::optional<Choque> choque = Con(c.ruta);
    ASSERT_EQ(choque.has_value(), c.con.has_value());
    if (!choque) continue;
    EXPECT_EQ(choque->con, *c.con);
    // Nothing here is a link, so the path reported back is the path asked about.
    EXPECT_EQ(choque->ruta, c.ruta);
  }
  // Below the data folder too, with --subcarpetas.
  p.subcarpetas = true;
  ASSERT_TRUE(Con(datos / ("sub/" + kDatoAbajo)));
  EXPECT_EQ(Tipo(datos / "sub/20600000005006202411.01.txt"), Choque::Con::kDatos);
  EXPECT_FALSE(Con(datos / "sub/informe.json"));
  EXPECT_FALSE(Con(datos / "sub/dbx.txt"));  // the run's names are in the data folder itself
  // The extension pattern decides what counts as data below the folder: with "*.zip", any zip in
  // sub is one.
  p.extension = "*.zip";
  EXPECT_EQ(Tipo(datos / "sub/a.zip"), Choque::Con::kDatos);
}

#ifndef _WIN32
// A link, a hard link elsewhere or a descriptor leads to the file itself.
TEST_F(Choques, PorIdentidad) {
  // The symlink and the hard links all carry names that clash by nothing, so only the file they
  // lead to can make a clash.
  fs::create_symlink(datos / kDato, otra / "enlace");
  fs::create_hard_link(datos / kDato, otra / "duro.json");
  fs::create_hard_link(datos / kPaquete, otra / "paquete.json");
  fs::create_hard_link(prog / "Prmtrs.zip", otra / "prm.json");
  fs::create_hard_link(prog / "Errores Encontrados/error_x.txt", otra / "listado.json");
  fs::create_hard_link(salida / "Errores Encontrados", otra / "salida.json");
  fs::create_hard_link(datos / ("sub/" + kDatoAbajo), otra / "abajo.json");
  const std::pair<std::string, std::pair<Choque::Con, std::string>> casos[] = {
      {otra / "enlace", {Choque::Con::kDatos, datos / kDato}},
      {otra / "duro.json", {Choque::Con::kDatos, datos / kDato}},
      {otra / "paquete.json", {Choque::Con::kCorrida, datos / kPaquete}},
      {otra / "prm.json", {Choque::Con::kPrograma, prog / "Prmtrs.zip"}},
      {otra / "listado.json", {Choque::Con::kPrograma, prog / "Errores Encontrados/error_x.txt"}},
      {otra / "salida.json", {Choque::Con::kSalida, salida / "Errores Encontrados"}},
  };
  for (const auto& [ruta, esperado] : casos) {
    SCOPED_TRACE(ruta);
    const std::optional<Choque> c = Con(ruta);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->con, esperado.first);
    // The path reported is the file's own place in the run's folders, not the link's path.
    EXPECT_EQ(c->ruta, esperado.second);
  }
  // By identity, the file in sub clashes only once --subcarpetas makes the run read it, even
  // though its name alone matched before.
  EXPECT_FALSE(Con(otra / "abajo.json"));
  p.subcarpetas = true;
  EXPECT_TRUE(Con(otra / "abajo.json"));

  // A descriptor of a data file, and one of a file elsewhere.
  const int fd = ::open((datos / kDato).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The descriptor is closed before the asserts run, so a failed ASSERT leaves nothing open.
  const std::optional<Choque> c = ChoqueDelInforme(NombraDescriptor(fd), p);
  ::close(fd);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->ruta, datos / kDato);
  EscribeArchivo(otra / "libre.json", "");
  const int libre = ::open((otra / "libre.json").c_str(), O_WRONLY | O_CLOEXEC);
  // A descriptor of a file outside every folder of the run gives no clash.
  EXPECT_FALSE(ChoqueDelInforme(NombraDescriptor(libre), p));
  ::close(libre);
}
#else
ZEV_SOLO_POSIX_F(Choques, PorIdentidad, "symbolic and hard links")
#endif

#ifndef _WIN32
// A FIFO or a pipe is written into: nothing is replaced.
TEST_F(Choques, UnaFifoOUnaTuberiaNo) {
  // The FIFO carries a data file's name in the data folder itself, yet the report may be written
  // through it.
  ASSERT_EQ(::mkfifo((datos / "20600000005009202411.01.txt").c_str(), 0600), 0);
  EXPECT_FALSE(Con(datos / "20600000005009202411.01.txt"));
  int tubo[2];
  ASSERT_EQ(::pipe2(tubo, O_CLOEXEC), 0);
  // The write end of a pipe, passed by descriptor, is free in the same way.
  EXPECT_FALSE(ChoqueDelInforme(NombraDescriptor(tubo[1]), p));
  ::close(tubo[0]);
  ::close(tubo[1]);
}
#else
ZEV_SOLO_POSIX_F(Choques, UnaFifoOUnaTuberiaNo, "FIFOs, sockets and devices in a folder")
#endif

#ifndef _WIN32
// A data folder below the program directory keeps its own rule there; one
// that is the program directory leaves nothing of it to the report.
TEST_F(Choques, DatosEnElDirectorioDelPrograma) {
  fs::create_directories(prog / "datos");
  EscribeArchivo(prog / ("datos/" + kDato), "d");
  // The data folder sits inside the program directory for the first half of the test.
  p.datos = prog / "datos";
  // The data folder's rule holds inside it: an earlier report there is free although the folder
  // lies in the program directory.
  EXPECT_FALSE(Con(prog / "datos/informe.json"));
  EXPECT_EQ(Tipo(prog / ("datos/" + kDato)), Choque::Con::kDatos);
  EXPECT_EQ(Tipo(prog / "nuevo.json"), Choque::Con::kPrograma);
  fs::create_hard_link(prog / "Prmtrs.zip", prog / "datos/prm.json");
  // A hard link inside datos to a program file still clashes by identity, as kPrograma.
  EXPECT_EQ(Tipo(prog / "datos/prm.json"), Choque::Con::kPrograma);
  EscribeArchivo(prog / "datos/viejo.json", "");
  fs::create_hard_link(prog / "datos/viejo.json", otra / "viejo.json");
  // A file inside prog/datos that matches no data rule gives no clash, even when reached by a hard
  // link from elsewhere.
  EXPECT_FALSE(Con(otra / "viejo.json"));

  // When the data folder is the program directory itself, the program rule takes every name.
  p.datos = prog.Ruta();
  EXPECT_EQ(Tipo(prog / "informe.json"), Choque::Con::kPrograma);
}
#else
ZEV_SOLO_POSIX_F(Choques, DatosEnElDirectorioDelPrograma, "symbolic and hard links")
#endif

#ifndef _WIN32
TEST(TextoChoque, NombraAmbasRutas) {
  // The message names the path asked for. It adds "lleva a" with the resolved path only when that
  // differs, writes "-" as the standard output, and cites dirPrograma or salida by the kind of
  // clash.
  Propias p;
  p.dirPrograma = "/prog";
  p.salida = "/s";
  EXPECT_EQ(
      TextoChoque("d/a.txt", {Choque::Con::kDatos, "d/a.txt"}, p),
      "No se escribe el informe en 'd/a.txt': es un archivo de datos que la evaluación lee o podría leer.");
  EXPECT_EQ(TextoChoque("/proc/self/fd/3", {Choque::Con::kCorrida, "/d/x.zip"}, p),
            "No se escribe el informe en '/proc/self/fd/3': lleva a '/d/x.zip', un nombre que la evaluación "
            "escribe o borra en la carpeta de datos (sus paquetes y su sumario).");
  EXPECT_EQ(
      TextoChoque("-", {Choque::Con::kPrograma, "/prog/Prmtrs.zip"}, p),
      "No se escribe el informe en la salida estándar: lleva a '/prog/Prmtrs.zip', en el directorio del "
      "programa '/prog'.");
  EXPECT_EQ(TextoChoque("/s/i.json", {Choque::Con::kSalida, "/s/i.json"}, p),
            "No se escribe el informe en '/s/i.json': está en la carpeta de --salida '/s'.");
  // The UTF-8 bytes of a path appear unchanged in the message.
  EXPECT_EQ(TextoChoque("a\xC3\xB1o.json", {Choque::Con::kPrograma, "/prog/a\xC3\xB1o.json"}, p),
            "No se escribe el informe en 'año.json': lleva a '/prog/año.json', en el directorio del programa "
            "'/prog'.");
}
#else
ZEV_SOLO_POSIX(TextoChoque, NombraAmbasRutas, "the descriptors of /proc/self/fd")
#endif

TEST(RechazoDeSalida, CadaCarpeta) {
  // No --salida, or an existing folder outside the run, is accepted. A missing path, a file, or
  // the program directory or data folder or anything below them each gets its own rejection text.
  DirTemporal prog, datos, otra;
  fs::create_directories(prog / "sub");
  fs::create_directories(datos / "sub");
  EscribeArchivo(otra / "archivo", "");
  Propias p;
  p.dirPrograma = prog.Ruta();
  p.datos = datos.Ruta();
  const std::pair<std::optional<std::string>, std::string> casos[] = {
      {std::nullopt, ""},
      {otra.Ruta(), ""},
      {otra / "falta", "La carpeta de --salida '" + otra / "falta" + "' no existe."},
      {otra / "archivo", "La carpeta de --salida '" + otra / "archivo" + "' no es una carpeta."},
      {prog.Ruta(), "La carpeta de --salida '" + prog.Ruta() + "' está en el directorio del programa '" +
                        prog.Ruta() + "', que cada evaluación vacía: elija otra."},
      {prog / "sub", "La carpeta de --salida '" + prog / "sub" + "' está en el directorio del programa '" +
                         prog.Ruta() + "', que cada evaluación vacía: elija otra."},
      {datos.Ruta(), "La carpeta de --salida '" + datos.Ruta() + "' está en la carpeta de datos '" +
                         datos.Ruta() + "': elija otra."},
      {datos / "sub", "La carpeta de --salida '" + datos / "sub" + "' está en la carpeta de datos '" +
                          datos.Ruta() + "': elija otra."},
  };
  for (const auto& [salida, texto] : casos) {
    p.salida = salida;
    // value_or("") makes "no rejection" compare as the empty text; the streamed value names the
    // failing case.
    EXPECT_EQ(RechazoDeSalida(p).value_or(""), texto) << salida.value_or("(none)");
  }
}

}  // namespace
}  // namespace zev::lote
