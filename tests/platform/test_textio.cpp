/*
 * Tests the text I/O layer through real files in a DirTemporal. LectorLineas splits a file into
 * lines on LF or CR LF and feeds each byte to a running digest. LectorItems splits those lines
 * into comma-separated items with quoting. EscritorReporte writes CR LF lines whose items are
 * padded to 14-column print zones. Each case writes bytes, reads them back and compares them with
 * an expected vector, while failures are caught as RuntimeError and judged by Number() and
 * Description(). On Windows, cases that need POSIX descriptors, FIFOs or permission bits are
 * replaced by ZEV_SOLO_POSIX entries.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/textio.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/error_de.h"
#include "tests/support/marca.h"
#include "tests/support/montaje.h"
#include "tests/support/nodos.h"
#include "tests/support/paquetes.h"
#include "tests/support/plazo.h"
#include "tests/support/posix.h"

namespace zev {
namespace {

using test::DirTemporal;
using test::EscribeArchivo;
using test::ErrorDe;
using test::LeeArchivo;
using test::Montaje;
using Lineas = std::vector<std::string>;

// Builds the string with an explicit length so that embedded NUL bytes survive; a plain char*
// literal would stop at the first NUL.
std::string B(const char* s, size_t n) { return std::string(s, n); }

// The lines of a file; the reader's digest and tag of what it read must be
// the file's.
Lineas LeeLineas(const std::string& ruta) {
  // The reader updates this digest with every byte it consumes, so after the loop Final() should
  // cover the whole file exactly once.
  ResumenEnCurso resumen;
  // CierraFd owns the descriptor and closes it when the helper returns; the reader only borrows
  // fd.fd.
  const CierraFd fd(AbreLectura(ruta));
  LectorLineas l(fd.fd, ruta, &resumen);
  Lineas v;
  std::string s;
  while (l.Leer(s)) v.push_back(s);
  // After Leer returns false the output string must be left empty, so a caller's loop cannot see
  // the last line twice.
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(l.Fin());
  const Resumen r = resumen.Final();
  // Comparing against an independent sha1sum and the file's tag shows that no byte was skipped or
  // read twice, including a CR and LF that straddle two read blocks.
  EXPECT_EQ(r.sha1, test::Sha1sum(ruta));
  EXPECT_EQ(r.marca, test::MarcaDeArchivo(ruta));
  return v;
}

// Every item of every line goes into one flat vector, so line boundaries do not show; a blank line
// still adds one empty item.
Lineas LeeItems(const std::string& ruta) {
  LectorItems l(ruta);
  Lineas v;
  std::string s;
  while (l.Leer(s)) v.push_back(s);
  return v;
}

// Returns the RuntimeError's Number(), or 0 when f throws nothing; any other exception type
// escapes and fails the test.
int NumeroError(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.Number();
  }
  return 0;
}

TEST(TextioLectorLineas, FinesDeLinea) {
  struct Caso {
    const char* nombre;
    std::string bytes;
    Lineas lineas;
  };
  // Only LF ends a line, and a single CR directly before it is dropped: "a\rb\r\n" keeps the inner
  // CR, and "a\r\r\n" loses only the last one, leaving "a\r". A last line without LF still counts.
  // An empty file gives no lines, while "\n" gives one empty line. Bytes such as NUL or CP1252
  // pass through unchanged.
  const Caso casos[] = {
      {"vacio", "", {}},
      {"LF", "a\nbb\n", {"a", "bb"}},
      {"CR LF", "a\r\nbb\r\n", {"a", "bb"}},
      {"mezcla", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"sin fin de linea", "a\r\nultima", {"a", "ultima"}},
      {"solo LF", "\n", {""}},
      {"lineas vacias", "\r\n\n\r\nx", {"", "", "", "x"}},
      {"CR suelto", "a\rb\r\n", {"a\rb"}},
      {"CR al final", "a\r", {"a\r"}},
      {"CR CR LF", "a\r\r\n", {"a\r"}},
      {"NUL", B("a\0b\nc", 5), {B("a\0b", 3), "c"}},
      {"CP1252", "L\xEDnea \x80\r\n", {"L\xEDnea \x80"}},
  };
  DirTemporal dir;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // One file name is rewritten for every case, and SCOPED_TRACE names the case that fails.
    EscribeArchivo(dir / "f.txt", c.bytes);
    EXPECT_EQ(LeeLineas(dir / "f.txt"), c.lineas);
  }
}

TEST(TextioLectorLineas, LineaDeUnMega) {
  DirTemporal dir;
  // The 2^20-byte line is longer than the largest block size tried in CrLfPartidoEntreBloques, so
  // the reader must build a single line from several reads.
  std::string larga(1 << 20, 'x');
  larga[12345] = ',';
  EscribeArchivo(dir / "f.txt", "corta\r\n" + larga + "\r\nfin");
  EXPECT_EQ(LeeLineas(dir / "f.txt"), (Lineas{"corta", larga, "fin"}));
  // g.txt holds the same line with no line end at all, so the whole file is one final line.
  EscribeArchivo(dir / "g.txt", larga);
  EXPECT_EQ(LeeLineas(dir / "g.txt"), (Lineas{larga}));
}

// CR at the last byte of a read block and its LF at the first of the next.
TEST(TextioLectorLineas, CrLfPartidoEntreBloques) {
  DirTemporal dir;
  // A line of bloque-1 bytes puts the CR at offset bloque-1 and the LF at offset bloque. For 4096,
  // the 'a' bytes fill offsets 0 to 4094, the CR sits at 4095 and the LF at 4096.
  for (size_t bloque : {size_t{4096}, size_t{65536}, size_t{131072}, size_t{262144}, size_t{524288}}) {
    SCOPED_TRACE(bloque);
    std::string a(bloque - 1, 'a');
    EscribeArchivo(dir / "f.txt", a + "\r\nb\r\n");
    EXPECT_EQ(LeeLineas(dir / "f.txt"), (Lineas{a, "b"}));
  }
}

TEST(TextioLectorLineas, MuchasLineas) {
  DirTemporal dir;
  std::string bytes;
  Lineas esperadas;
  for (int64_t i = 0; i < 300000; ++i) {
    // 64-bit arithmetic: i * 7919 passes 2^31 (a long has 32 bits on Windows).
    std::string s = std::to_string(i) + "|" + std::string(static_cast<size_t>((i * 7919) % 37), 'z');
    bytes += s + (i % 3 ? "\r\n" : "\n");
    esperadas.push_back(std::move(s));
  }
  EscribeArchivo(dir / "f.txt", bytes);
  EXPECT_EQ(LeeLineas(dir / "f.txt"), esperadas);
}

TEST(TextioLectorLineas, Fin) {
  DirTemporal dir;
  EscribeArchivo(dir / "vacio.txt", "");
  // This constructor opens the path itself, unlike the descriptor form that LeeLineas uses.
  LectorLineas v(dir / "vacio.txt");
  EXPECT_TRUE(v.Fin());

  EscribeArchivo(dir / "f.txt", "a\r\nb");
  LectorLineas l(dir / "f.txt");
  std::string s;
  // Fin stays false after the first of two lines and becomes true as soon as the last line is
  // returned, before Leer reports false; that final Leer also clears s.
  EXPECT_FALSE(l.Fin());
  EXPECT_TRUE(l.Leer(s));
  EXPECT_FALSE(l.Fin());
  EXPECT_TRUE(l.Leer(s));
  EXPECT_EQ(s, "b");
  EXPECT_TRUE(l.Fin());
  EXPECT_FALSE(l.Leer(s));
  EXPECT_EQ(s, "");
}

#ifndef _WIN32
// A reader of an open file starts at its start, leaves its position as it
// was and does not close it; a read error names the file.
TEST(TextioLectorLineas, DeUnArchivoAbierto) {
  DirTemporal dir;
  EscribeArchivo(dir / "f.txt", "uno\r\ndos\r\n");
  const CierraFd fd(::open((dir / "f.txt").c_str(), O_RDONLY));
  // The offset is moved to 4 before the reader is built, yet the first line is still "uno", so the
  // reader reads from the start of the file whatever the descriptor's offset is.
  ASSERT_EQ(::lseek(fd.fd, 4, SEEK_SET), 4);
  {
    LectorLineas l(fd.fd, dir / "f.txt");
    std::string s;
    ASSERT_TRUE(l.Leer(s));
    EXPECT_EQ(s, "uno");
    ASSERT_TRUE(l.Leer(s));
    EXPECT_EQ(s, "dos");
    EXPECT_TRUE(l.Fin());
  }
  // Checked after the reader's scope has ended: the descriptor is still usable and its offset is
  // back at 4.
  EXPECT_EQ(::lseek(fd.fd, 0, SEEK_CUR), 4);
  // A directory descriptor opens, but read() on it fails, which exercises the read-error path; the
  // message names the path passed in, not the folder.
  const CierraFd carpeta(::open(dir.Ruta().c_str(), O_RDONLY | O_DIRECTORY));
  LectorLineas l(carpeta.fd, dir / "f.txt");
  std::string s;
  const RuntimeError e = ErrorDe([&] { l.Leer(s); });
  EXPECT_EQ(e.Number(), 75);
  EXPECT_NE(e.Description().find("No se pudo leer el archivo '" + (dir / "f.txt") + "'"), std::string::npos)
      << e.what();
}
#else
ZEV_SOLO_POSIX(TextioLectorLineas, DeUnArchivoAbierto, "POSIX descriptors and pipes")
#endif

TEST(TextioApertura, ErroresAlLeer) {
  DirTemporal dir;
  ::mkdir((dir / "carpeta").c_str(), 0755);
  struct Caso {
    const char* nombre;
    std::string ruta;
    int numero;
  };
  // Each case is tried with both readers, which must raise the same number: 53 for a missing file,
  // 76 when the parent is missing or is a file, and 75 for a directory.
  const Caso casos[] = {
      {"archivo que falta", dir / "no.txt", 53},
      {"carpeta que falta", dir / "nada/no.txt", 76},
      {"ruta bajo un archivo", dir / "f.txt/x.txt", 76},
      {"una carpeta", dir / "carpeta", 75},
  };
  EscribeArchivo(dir / "f.txt", "x");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(NumeroError([&] { LectorLineas l(c.ruta); }), c.numero);
    EXPECT_EQ(NumeroError([&] { LectorItems l(c.ruta); }), c.numero);
  }
}

#ifndef _WIN32
// A FIFO or a device where a file was expected is refused at once, never
// waited on (a FIFO without writer would hold the open for ever; the case
// runs in a process of its own with a deadline), naming it and what it is,
// and stays as it was.
TEST(TextioApertura, LoQueNoEsArchivoSeRechazaSinEsperar) {
  DirTemporal dir;
  test::HazFifo(dir / "fifo.txt");
  const bool dispositivo = test::HazDispositivo(dir / "nulo.txt");
  struct Caso {
    std::string ruta;
    const char* es;
  };
  // The description must also state what the path is instead of a file, so each case carries its
  // expected wording.
  std::vector<Caso> casos{{dir / "fifo.txt", "una tubería (FIFO)"}};
  // The device case is added only when HazDispositivo managed to create the node.
  if (dispositivo) casos.push_back({dir / "nulo.txt", "un dispositivo"});
  test::EnProcesoPropio(30, [&] {
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.ruta);
      const RuntimeError e = ErrorDe([&] { LectorLineas l(c.ruta); });
      EXPECT_EQ(e.Number(), 75);
      EXPECT_EQ(e.Description(),
                "No se pudo leer el archivo '" + c.ruta + "': no es un archivo, es " + c.es + ".");
    }
  });
  // Checked after the child process has finished: the path is still a FIFO, so the refused open
  // neither removed nor replaced it.
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "fifo.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // The skip comes last so that the FIFO checks above still count as run.
  if (!dispositivo) GTEST_SKIP() << "a device node is made by root only: only the FIFO was checked";
}
#else
ZEV_SOLO_POSIX(TextioApertura, LoQueNoEsArchivoSeRechazaSinEsperar, "FIFOs, sockets and devices in a folder")
#endif

TEST(TextioLectorItems, ReglaDeItems) {
  struct Caso {
    const char* nombre;
    std::string bytes;
    Lineas items;
  };
  // Blanks before an item are dropped and trailing ones kept ("  a " gives "a "). A quote right
  // after those blanks opens an item that may hold commas, and anything after the closing quote up
  // to the next comma is discarded. An unclosed quote ends with its line. A quote inside an
  // unquoted item is kept literally. A trailing comma adds an empty item, and a blank line gives
  // one empty item.
  const Caso casos[] = {
      {"vacio", "", {}},
      {"comas", "a|1,b|2,c\r\n", {"a|1", "b|2", "c"}},
      {"blancos iniciales", "  a ,   b\r\n", {"a ", "b"}},
      {"entre comillas con coma", "\"x,y\",z\r\n", {"x,y", "z"}},
      {"blancos antes de comilla", "   \"x,y\"\r\n", {"x,y"}},
      {"resto tras comilla", "\"x\" basura,z\r\n", {"x", "z"}},
      {"resto tras comilla al final", "\"x\"yy\r\n", {"x"}},
      {"comilla sin cerrar", "a,\"abierta, sigue\r\nb\r\n", {"a", "abierta, sigue", "b"}},
      {"comilla dentro", "a\"b,c\r\n", {"a\"b", "c"}},
      {"coma final", "a,\r\n", {"a", ""}},
      {"solo coma", ",\r\n", {"", ""}},
      {"linea en blanco", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"linea de blancos", "   \r\n", {""}},
      {"comillas vacias", "\"\",x\r\n", {"", "x"}},
      {"sin fin de linea", "a,b", {"a", "b"}},
      {"LF", "a\nb,c\n", {"a", "b", "c"}},
  };
  DirTemporal dir;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EscribeArchivo(dir / "f.txt", c.bytes);
    EXPECT_EQ(LeeItems(dir / "f.txt"), c.items);
  }
}

// Print zones: 14 columns; the padding runs to the next zone start strictly
// after the cursor, so a 14-character item pushes the next to column 29.
struct CasoZonas {
  const char* nombre;
  std::vector<std::string> items;
  std::string linea;
};

std::string Blancos(size_t n) { return std::string(n, ' '); }

// A function-local static builds the cases once, on first use.
const std::vector<CasoZonas>& CasosZonas() {
  // The cursor is the column where the next character would go, and zones start at columns 1, 15,
  // 29 and 43. "VANTO" leaves the cursor at 6, so 9 blanks reach 15. An empty item leaves it at 1,
  // which is not strictly after 1, so 14 blanks are added. Thirty characters leave it at 31, so 12
  // blanks reach 43. A TAB, and each CP1252 byte, counts as one column.
  static const std::vector<CasoZonas> casos = {
      {"un item", {"VANTO"}, "VANTO"},
      {"fecha en columna 15", {"VANTO", "01/02/2024"}, "VANTO" + Blancos(9) + "01/02/2024"},
      {"TAB es una columna", {"\t", "x"}, "\t" + Blancos(13) + "x"},
      {"cuatro TAB", {"\t", "\t", "\t", "\t", " TITULO"},
       "\t" + Blancos(13) + "\t" + Blancos(13) + "\t" + Blancos(13) + "\t" + Blancos(13) + " TITULO"},
      {"ocho blancos", {"        ", "Cantidad"}, Blancos(14) + "Cantidad"},
      {"27 caracteres", {"Nombre del Archivo       : ", "f.txt"}, "Nombre del Archivo       : " + Blancos(1) + "f.txt"},
      {"zona llena", {"12345678901234", "x"}, "12345678901234" + Blancos(14) + "x"},
      {"13 caracteres", {"1234567890123", "x"}, "1234567890123" + Blancos(1) + "x"},
      {"item vacio", {"", "x"}, Blancos(14) + "x"},
      {"item largo", {std::string(30, 'L'), "x"}, std::string(30, 'L') + Blancos(12) + "x"},
      {"ultimo vacio", {"a", ""}, "a" + Blancos(13)},
      {"acentos", {"Raz\xF3n", "x"}, "Raz\xF3n" + Blancos(9) + "x"},
  };
  return casos;
}

TEST(TextioZonas, LineaDelEscritor) {
  DirTemporal dir;
  for (const auto& c : CasosZonas()) {
    SCOPED_TRACE(c.nombre);
    // initializer_list needs fixed arity: build the line through a helper of
    // up to five items.
    std::vector<std::string_view> v(c.items.begin(), c.items.end());
    // Padding with empty views makes v[0] to v[4] always valid; only the switch decides how many
    // items are passed.
    v.resize(5);
    {
      EscritorReporte w(dir / "r.txt");
      switch (c.items.size()) {
        case 1:
          w.Linea({v[0]});
          break;
        case 2:
          w.Linea({v[0], v[1]});
          break;
        case 5:
          w.Linea({v[0], v[1], v[2], v[3], v[4]});
          break;
        // Any other count means the case table is wrong; FAIL ends the test there.
        default: FAIL();
      }
      w.Cerrar();
    }
    // The file is read after the writer's scope has ended, and every line the writer emits ends in
    // CR LF.
    EXPECT_EQ(LeeArchivo(dir / "r.txt"), c.linea + "\r\n");
  }
}

TEST(TextioEscritor, TextoSigueLaColumna) {
  DirTemporal dir;
  EscritorReporte w(dir / "r.txt");
  // Texto writes without ending the line and moves the column. "abc" then "d" leaves the cursor at
  // 5, so 10 blanks reach column 15 before "e".
  w.Texto("abc");
  w.Linea({"d", "e"});
  w.Linea({"f", "g"});  // the column restarts with each line
  // An empty Texto followed by Linea() yields an empty line.
  w.Texto("");
  w.Linea();
  w.Linea("L\xEDnea");
  w.Cerrar();
  EXPECT_EQ(LeeArchivo(dir / "r.txt"),
            "abcd" + Blancos(10) + "e\r\n" + "f" + Blancos(13) + "g\r\n" + "\r\n" + "L\xEDnea\r\n");
}

TEST(TextioEscritor, CrearReemplaza) {
  DirTemporal dir;
  // Opening an existing path truncates it: "viejo" is gone after the rewrite.
  EscribeArchivo(dir / "r.txt", "viejo\r\n");
  {
    EscritorReporte w(dir / "r.txt");
    w.Linea("uno");
    w.Cerrar();
  }
  EXPECT_EQ(LeeArchivo(dir / "r.txt"), "uno\r\n");
  {
    EscritorReporte w(dir / "nuevo.txt");
    w.Linea("tres");
    w.Cerrar();
    w.Cerrar();  // a second close does nothing
  }
  EXPECT_EQ(LeeArchivo(dir / "nuevo.txt"), "tres\r\n");
  {
    // Closing without writing anything still leaves an empty file behind.
    EscritorReporte w(dir / "vacio.txt");
    w.Cerrar();
  }
  EXPECT_EQ(LeeArchivo(dir / "vacio.txt"), "");
}

#ifndef _WIN32
// With a copy, every byte the file gets is kept in memory too; after the
// close, the seal is the file's as the last write left it, with the mode of
// the file it replaced.
TEST(TextioEscritor, CopiaYSello) {
  DirTemporal dir;
  EscribeArchivo(dir / "r.txt", "viejo\r\n");
  // UTIME_OMIT leaves the access time alone, and the mtime is set to 1000000000 so that a seal
  // taken from the old file would show that value.
  const timespec antiguo[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};  // what the seal must not keep
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "r.txt").c_str(), antiguo, 0), 0);
  ASSERT_EQ(::chmod((dir / "r.txt").c_str(), 0640), 0);
  // The writer appends to the copy, so the "antes|" prefix must still lead it.
  std::string copia = "antes|";
  EscritorReporte w(dir / "r.txt", &copia);
  w.Linea({"a", "b"});
  w.Texto("sin fin");
  w.Linea();
  w.Linea("L\xEDnea " + std::string(100000, 'x'));
  w.Cerrar();
  EXPECT_TRUE(copia == "antes|" + LeeArchivo(dir / "r.txt"));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "r.txt").c_str(), &st), 0);
  // The seal must equal what stat reports after the close, both mtime and mode.
  EXPECT_EQ(w.Sello(), (SelloArchivo{st.st_mtime, st.st_mode}));
  EXPECT_NE(w.Sello().mtime, 1'000'000'000);
  EXPECT_EQ(w.Sello().modo, S_IFREG | 0640);
}
#else
ZEV_SOLO_POSIX(TextioEscritor, CopiaYSello, "permission bits")
#endif

TEST(TextioEscritor, ErroresAlAbrir) {
  DirTemporal dir;
  ::mkdir((dir / "carpeta").c_str(), 0755);
  EscribeArchivo(dir / "f.txt", "x");
  struct Caso {
    const char* nombre;
    std::string ruta;
    int numero;
  };
  // The writer raises the same numbers as the readers: 76 when the parent is missing or is a file,
  // and 75 for a directory.
  const Caso casos[] = {
      {"carpeta que falta", dir / "nada/r.txt", 76},
      {"ruta bajo un archivo", dir / "f.txt/r.txt", 76},
      {"una carpeta", dir / "carpeta", 75},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(NumeroError([&] { EscritorReporte w(c.ruta); }), c.numero);
  }
}

// The error names the file and the cause; 75, not 70.
TEST(TextioEscritor, CarpetaDeSoloLectura) {
  DirTemporal dir;
  const std::string ro = dir / "ro";
  ASSERT_EQ(::mkdir(ro.c_str(), 0755), 0);
  EscribeArchivo(ro + "/viejo.txt", "viejo");
  auto m = Montaje::SoloLectura(ro);
  ZEV_EXIGE_MONTAJE(m);
  // A new name and an existing file fail in the same way, and the check after the loop shows that
  // the existing file kept its content.
  for (const std::string nombre : {"r.txt", "viejo.txt"}) {
    SCOPED_TRACE(nombre);
    const RuntimeError e = ErrorDe([&] { EscritorReporte w(ro + "/" + nombre); });
    EXPECT_EQ(e.Number(), 75);
    EXPECT_EQ(e.Description(),
              "No se pudo escribir el archivo '" + ro + "/" + nombre + "': Permiso denegado (solo lectura).");
  }
  EXPECT_EQ(LeeArchivo(ro + "/viejo.txt"), "viejo");
}

// A full file system: the write or the close fails with 61, naming the file.
TEST(TextioEscritor, DiscoLlenoNombraElArchivo) {
  DirTemporal dir;
  const std::string d = dir / "d";
  ASSERT_EQ(::mkdir(d.c_str(), 0755), 0);
  auto m = Montaje::Pequeno(d, 64 * 1024);
  ZEV_EXIGE_MONTAJE(m);
  // Llena fills the 64 KiB mount, so any further data the writer puts out has no room.
  ASSERT_TRUE(m.Llena(d + "/relleno"));
  for (size_t largo : {size_t{10}, size_t{1} << 20}) {  // fails on the close / on a write
    SCOPED_TRACE(largo);
    const RuntimeError e = ErrorDe([&] {
      EscritorReporte w(d + "/RepSum.txt");
      w.Linea(std::string(largo, 'x'));
      w.Cerrar();
    });
    EXPECT_EQ(e.Number(), 61);
    EXPECT_EQ(e.Description(), "No se pudo escribir el archivo '" + d + "/RepSum.txt': Disco lleno.");
  }
}

#ifndef _WIN32
// A device or a pipe is no report file: it is refused, never replaced by
// one.
TEST(TextioEscritor, UnArchivoEspecialNoSeReemplaza) {
  DirTemporal dir;
  ASSERT_EQ(::mkfifo((dir / "tubo").c_str(), 0644), 0);
  // Writing to a FIFO must raise 75 rather than write into the pipe.
  EXPECT_EQ(NumeroError([&] {
              EscritorReporte w(dir / "tubo");
              w.Linea("poco");
              w.Cerrar();
            }),
            75);
  struct stat st {};
  // The path is still a FIFO afterwards, so the writer did not unlink it and create a regular file
  // in its place.
  ASSERT_EQ(::stat((dir / "tubo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#else
ZEV_SOLO_POSIX(TextioEscritor, UnArchivoEspecialNoSeReemplaza, "FIFOs, sockets and devices in a folder")
#endif

TEST(TextioEscritor, EscribirTrasCerrar) {
  DirTemporal dir;
  EscritorReporte w(dir / "r.txt");
  w.Cerrar();
  // Once Cerrar has run, any further Linea raises 52.
  EXPECT_EQ(NumeroError([&] { w.Linea("x"); }), 52);
}

}  // namespace
}  // namespace zev
