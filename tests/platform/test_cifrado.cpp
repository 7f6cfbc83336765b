/*
 * Tests the file cipher, the SHA-1 digests and the content tag. The cipher writes a 16-byte IV
 * followed by an AES-256-CBC body that the openssl tool reads, and it reads what the tool writes.
 * A failed run leaves no output or temporary behind and keeps any older output. The digest and the
 * tag give the same result whether the bytes come whole or in pieces. Failures of the
 * cryptographic library end the process with code 5 and surface as FalloDelSistema.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "tests/support/aleatorio.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/falla_hilo.h"
#include "tests/support/montaje.h"
#include "tests/support/posix.h"
#include "tests/support/sin_algoritmos.h"

namespace zev {
namespace {

using test::Aleatorio;
using test::DirTemporal;
using test::Ejecuta;
using test::EscribeArchivo;
using test::LeeArchivo;
using test::Listado;
using test::Montaje;
using test::SinAlgoritmos;

// Turns raw key or IV bytes into the hex text that openssl's -K and -iv options take.
std::string Hex(const std::string& s) {
  return BytesAHex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// A fixed IV makes openssl's output reproducible, so this IV can be put in front of it to form a
// file in the cipher's format.
const std::string kIvFijo("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);

class Cifrado : public ::testing::Test {
 protected:
  DirTemporal dt;

  // Enciphers `plano` with the openssl tool under the fixed IV and returns
  // the file in our format (IV first).
  std::string CifraConOpenssl(const std::string& plano, const std::string& clave) {
    // The plaintext goes to a file because the tool is run through the shell and reads its input
    // by path.
    EscribeArchivo(dt / "o.plano", plano);
    std::string salida;
    // Paths are in single quotes so spaces in the temporary folder do not split the command.
    int rc = Ejecuta("openssl enc -aes-256-cbc -K " + Hex(clave) + " -iv " + Hex(kIvFijo) + " -in '" +
                         (dt / "o.plano") + "' -out '" + (dt / "o.cifrado") + "'",
                     &salida);
    EXPECT_EQ(rc, 0) << salida;
    // With -K and -iv given, openssl writes only the body and no header, so the IV is prepended by
    // hand.
    return kIvFijo + LeeArchivo(dt / "o.cifrado");
  }
};

TEST_F(Cifrado, LoCifradoLoLeeOpenssl) {
  ZEV_EXIGE_SHELL();
  // Sizes around the block size and past the 1 MiB read chunk.
  for (size_t n : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{(1 << 20) + 5}}) {
    SCOPED_TRACE(n);
    // The size doubles as the seed, so each case gets different bytes.
    std::string plano = Aleatorio(n, static_cast<unsigned>(n));
    EscribeArchivo(dt / "plano", plano);
    ASSERT_EQ(aes_enc_file(dt / "plano", dt / "cifrado", "E", kClave), 0);
    std::string cifrado = LeeArchivo(dt / "cifrado");
    // Padding always adds 1 to 16 bytes. n=0 or 15 gives 16+16=32, n=16 gives 16+32=48, n=17 gives
    // 48.
    ASSERT_EQ(cifrado.size(), 16 + (n / 16 + 1) * 16);
    // openssl is handed the body alone, and the first 16 bytes go in as its IV.
    EscribeArchivo(dt / "cuerpo", cifrado.substr(16));
    std::string salida;
    ASSERT_EQ(Ejecuta("openssl enc -d -aes-256-cbc -K " + Hex(kClave) + " -iv " + Hex(cifrado.substr(0, 16)) +
                          " -in '" + (dt / "cuerpo") + "' -out '" + (dt / "descifrado") + "'",
                      &salida),
              0)
        << salida;
    EXPECT_EQ(LeeArchivo(dt / "descifrado"), plano);
  }
}

TEST_F(Cifrado, DescifraLoQueCifraOpenssl) {
  ZEV_EXIGE_SHELL();
  for (size_t n : {size_t{0}, size_t{31}, size_t{32}, size_t{(1 << 20) + 100}}) {
    SCOPED_TRACE(n);
    std::string plano = Aleatorio(n, 7 + static_cast<unsigned>(n));
    EscribeArchivo(dt / "entrada", CifraConOpenssl(plano, kClave));
    // The "D" mode reads the IV from the first 16 bytes of the input.
    ASSERT_EQ(aes_enc_file(dt / "entrada", dt / "salida", "D", kClave), 0);
    EXPECT_EQ(LeeArchivo(dt / "salida"), plano);
  }
}

TEST_F(Cifrado, IdaYVueltaConIvNuevoCadaVez) {
  // Non-ASCII characters and a CRLF must come back byte for byte.
  std::string plano = "20600000005|01|2021|texto con ñ y €\r\n";
  EscribeArchivo(dt / "p", plano);
  ASSERT_EQ(aes_enc_file(dt / "p", dt / "c1", "E", kClave), 0);
  ASSERT_EQ(aes_enc_file(dt / "p", dt / "c2", "E", kClave), 0);
  // Two runs on the same input differ in their first 16 bytes, so each run draws a new IV.
  EXPECT_NE(LeeArchivo(dt / "c1").substr(0, 16), LeeArchivo(dt / "c2").substr(0, 16));
  ASSERT_EQ(aes_enc_file(dt / "c1", dt / "d", "D", kClave), 0);
  EXPECT_EQ(LeeArchivo(dt / "d"), plano);
}

TEST_F(Cifrado, MismaRutaDeEntradaYSalida) {
  std::string plano = Aleatorio(5000, 3);
  EscribeArchivo(dt / "f", plano);
  ASSERT_EQ(aes_enc_file(dt / "f", dt / "f", "E", kClave), 0);
  EXPECT_NE(LeeArchivo(dt / "f"), plano);
  ASSERT_EQ(aes_enc_file(dt / "f", dt / "f", "D", kClave), 0);
  EXPECT_EQ(LeeArchivo(dt / "f"), plano);
  // Only "f" is listed, so rewriting a file in place leaves no temporary.
  EXPECT_EQ(Listado(dt.Ruta()), std::vector<std::string>{"f"});
}

TEST_F(Cifrado, SalidaExistenteSeReemplaza) {
  EscribeArchivo(dt / "p", "nuevo");
  EscribeArchivo(dt / "c", std::string(100000, 'x'));
  ASSERT_EQ(aes_enc_file(dt / "p", dt / "c", "E", kClave), 0);
  ASSERT_EQ(aes_enc_file(dt / "c", dt / "d", "D", kClave), 0);
  // Were any of the 100000 old bytes kept after the new body, decryption would fail or return more
  // than "nuevo".
  EXPECT_EQ(LeeArchivo(dt / "d"), "nuevo");
}

// Every failure gives a non-zero result and leaves only the files that were
// there before (no output, no temporary).
TEST_F(Cifrado, FallosNoDejanSalida) {
  ZEV_EXIGE_SHELL();
  std::string plano = "datos de prueba que ocupan mas de un bloque de cifra\n";
  EscribeArchivo(dt / "plano", plano);
  std::string bueno = CifraConOpenssl(plano, kClave);
  EscribeArchivo(dt / "bueno", bueno);
  // Dropping 5 bytes leaves a body whose length is not a multiple of 16.
  EscribeArchivo(dt / "cortado", bueno.substr(0, bueno.size() - 5));
  EscribeArchivo(dt / "sin_bloque", bueno.substr(0, 16));
  EscribeArchivo(dt / "menor_que_iv", bueno.substr(0, 10));
  std::string alterado = bueno;
  // Flipping bits in the last byte spoils the padding that decryption checks.
  alterado.back() = static_cast<char>(alterado.back() ^ 0x55);
  EscribeArchivo(dt / "alterado", alterado);
  // A key of the right length that differs from kClave.
  const std::string otraClave = "00000000000000000000000000000000";

  struct Caso {
    const char* nombre;
    std::string entrada, modo, clave;
  };
  const std::vector<Caso> casos = {
      {"clave equivocada", "bueno", "D", otraClave},
      {"cifrado cortado", "cortado", "D", kClave},
      {"solo el IV", "sin_bloque", "D", kClave},
      {"menor que un IV", "menor_que_iv", "D", kClave},
      {"ultimo bloque alterado", "alterado", "D", kClave},
      {"clave de 31", "plano", "E", std::string(kClave).substr(1)},
      {"clave de 33", "plano", "E", std::string(kClave) + "1"},
      {"clave vacia", "plano", "D", ""},
      {"modo en minuscula", "plano", "e", kClave},
      {"modo desconocido", "plano", "X", kClave},
      {"modo vacio", "plano", "", kClave},
      {"modo largo", "plano", "ED", kClave},
      {"entrada inexistente", "no_existe", "E", kClave},
      {"entrada es carpeta", ".", "E", kClave},
  };
  const auto antes = Listado(dt.Ruta());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // -1 shows that the call writes 0 when the cause is not a failed write of the output.
    int errSalida = -1;
    EXPECT_NE(aes_enc_file(dt / c.entrada, dt / "salida", c.modo, c.clave, &errSalida), 0);
    EXPECT_EQ(errSalida, 0);  // not a failure to write
    // Nothing is added, whether a partial output or a temporary.
    EXPECT_EQ(Listado(dt.Ruta()), antes);
  }
}

TEST_F(Cifrado, FalloConservaSalidaAnterior) {
  EscribeArchivo(dt / "basura", Aleatorio(100, 9));
  EscribeArchivo(dt / "salida", "anterior");
  // 100 random bytes leave an 84-byte body after the IV, which is not a multiple of 16, so
  // decryption fails.
  EXPECT_NE(aes_enc_file(dt / "basura", dt / "salida", "D", kClave), 0);
  EXPECT_EQ(LeeArchivo(dt / "salida"), "anterior");
}

TEST_F(Cifrado, CarpetaDeSalidaInexistente) {
  EscribeArchivo(dt / "p", "x");
  EXPECT_NE(aes_enc_file(dt / "p", dt / "no/existe/c", "E", kClave), 0);
}

// An output that cannot be written reports the write's errno and leaves
// nothing behind, an older output included.
TEST_F(Cifrado, SalidaEnDiscoLlenoODeSoloLectura) {
  EscribeArchivo(dt / "p", Aleatorio(40000, 4));  // 10 pages
  ASSERT_EQ(::mkdir((dt / "d").c_str(), 0777), 0);
  EscribeArchivo(dt / "d/c", "anterior");
  {
    // A small mount makes the disk fill up without writing much.
    auto m = Montaje::Pequeno(dt / "d", 128 * 1024);
    ZEV_EXIGE_MONTAJE(m);
    for (size_t libres : {size_t{0}, size_t{4}}) {  // no room for a page / for the whole output
      SCOPED_TRACE(libres);
      ASSERT_TRUE(m.Llena(dt / "d/relleno", libres));
      int errSalida = 0;
      EXPECT_NE(aes_enc_file(dt / "p", dt / "d/c", "E", kClave, &errSalida), 0);
      EXPECT_EQ(errSalida, ENOSPC);
      EXPECT_EQ(LeeArchivo(dt / "d/c"), "anterior");
      // Only the old output and the filler are left, with no partial file.
      EXPECT_EQ(Listado(dt / "d"), (std::vector<std::string>{"c", "relleno"}));
      ::unlink((dt / "d/relleno").c_str());
    }
  }
  auto m = Montaje::SoloLectura(dt / "d");
  ZEV_EXIGE_MONTAJE(m);
  int errSalida = 0;
  EXPECT_NE(aes_enc_file(dt / "p", dt / "d/c", "E", kClave, &errSalida), 0);
  // A read-only mount reports EROFS through the same out-parameter.
  EXPECT_EQ(errSalida, EROFS);
  EXPECT_EQ(LeeArchivo(dt / "d/c"), "anterior");
}

// The cipher of an open file reads it from its start, in pieces, whatever
// its position, which stays.
TEST_F(Cifrado, DeUnArchivoAbierto) {
  // Over 1 MiB, so the input is read in several pieces.
  const std::string plano = Aleatorio((1 << 20) + 100, 5);
  EscribeArchivo(dt / "p", plano);
  const CierraFd in(::open((dt / "p").c_str(), O_RDONLY));
  // The cipher must ignore this offset and restore it afterwards.
  ASSERT_EQ(::lseek(in.fd, 7, SEEK_SET), 7);
  ASSERT_EQ(aes_enc_fd(in.fd, dt / "c", "E", kClave), 0);
  EXPECT_EQ(::lseek(in.fd, 0, SEEK_CUR), 7);
  const CierraFd c(::open((dt / "c").c_str(), O_RDONLY));
  ASSERT_EQ(::lseek(c.fd, 5, SEEK_SET), 5);
  ASSERT_EQ(aes_enc_fd(c.fd, dt / "d", "D", kClave), 0);
  // EXPECT_TRUE keeps gtest from printing megabytes of bytes on a mismatch.
  EXPECT_TRUE(LeeArchivo(dt / "d") == plano);
  // An invalid descriptor gives 3 and creates no "e", as the listing below shows.
  EXPECT_EQ(aes_enc_fd(-1, dt / "e", "E", kClave), 3);
  EXPECT_EQ(Listado(dt.Ruta()), (std::vector<std::string>{"c", "d", "p"}));
}

#ifndef _WIN32
// The SHA-1 of what the cipher writes, taken as it writes it: sha1sum's of
// the file once named.
TEST_F(Cifrado, ShaDeLoQueEscribe) {
  for (size_t n : {size_t{0}, size_t{100}, size_t{(1 << 20) * 2 + 5}}) {
    SCOPED_TRACE(n);
    EscribeArchivo(dt / "p", Aleatorio(n, 3));
    const CierraFd in(::open((dt / "p").c_str(), O_RDONLY));
    // The output is written under a new, unpublished file until Publica puts it at its name.
    ArchivoNuevo salida(dt / "c");
    std::string sha1;
    ASSERT_EQ(aes_enc_fd(in.fd, salida, "E", kClave, nullptr, &sha1), 0);
    ASSERT_TRUE(salida.Publica());
    std::string sha1sum;
    ASSERT_EQ(Ejecuta("sha1sum '" + (dt / "c") + "'", &sha1sum), 0);
    // sha1sum prints 40 hex characters, then the name.
    EXPECT_EQ(sha1, sha1sum.substr(0, 40));
  }
  // Where the thread of the SHA-1 cannot start, it is taken as the cipher
  // goes: the same digest.
  {
    const CierraFd in(::open((dt / "c").c_str(), O_RDONLY));
    ArchivoNuevo salida(dt / "d");
    std::string sha1;
    // Makes one thread start fail, forcing the digest onto the cipher's own path.
    test::FallaHilo falla(1);
    ASSERT_EQ(aes_enc_fd(in.fd, salida, "D", kClave, nullptr, &sha1), 0);
    // Confirms that the forced failure really took place.
    EXPECT_TRUE(falla.Fallo());
    ASSERT_TRUE(salida.Publica());
    std::string sha1sum;
    ASSERT_EQ(Ejecuta("sha1sum '" + (dt / "d") + "'", &sha1sum), 0);
    EXPECT_EQ(sha1, sha1sum.substr(0, 40));
    // Decrypting the last file written gives back the last plaintext.
    EXPECT_TRUE(LeeArchivo(dt / "d") == LeeArchivo(dt / "p"));
  }
  // A cipher that fails gives none.
  ArchivoNuevo salida(dt / "e");
  // A failed call must leave the caller's string as it was.
  std::string sha1 = "previo";
  EXPECT_NE(aes_enc_fd(-1, salida, "E", kClave, nullptr, &sha1), 0);
  EXPECT_EQ(sha1, "previo");
}
#else
// On Windows the test is only declared and gives the reason it cannot run.
ZEV_SOLO_POSIX_F(Cifrado, ShaDeLoQueEscribe, "C library calls replaced by symbol interposition")
#endif

TEST_F(Cifrado, ShaIgualASha1sum) {
  ZEV_EXIGE_SHELL();
  for (size_t n : {size_t{0}, size_t{3}, size_t{(1 << 20) * 2 + 1}}) {
    SCOPED_TRACE(n);
    EscribeArchivo(dt / "f", Aleatorio(n, 11));
    std::array<uint8_t, 20> d{};
    // FileToSha fills the 20-byte array and returns 0 on success.
    ASSERT_EQ(FileToSha(dt / "f", d), 0);
    std::string salida;
    ASSERT_EQ(Ejecuta("sha1sum '" + (dt / "f") + "'", &salida), 0);
    EXPECT_EQ(BytesAHex(d.data(), d.size()), salida.substr(0, 40));
  }
}

TEST_F(Cifrado, ShaDeValoresConocidos) {
  EscribeArchivo(dt / "vacio", "");
  EscribeArchivo(dt / "abc", "abc");
  std::array<uint8_t, 20> d{};
  ASSERT_EQ(FileToSha(dt / "vacio", d), 0);
  // The digests of the empty input and of "abc" are checked against fixed hex strings.
  EXPECT_EQ(BytesAHex(d.data(), d.size()), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  ASSERT_EQ(FileToSha(dt / "abc", d), 0);
  EXPECT_EQ(BytesAHex(d.data(), d.size()), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST_F(Cifrado, ShaDeArchivoIlegibleNoTocaElDigest) {
  std::array<uint8_t, 20> d;
  // A marker fill that would show any partial write on failure.
  d.fill(0xAB);
  const auto antes = d;
  EXPECT_NE(FileToSha(dt / "no_existe", d), 0);
  EXPECT_NE(FileToSha(dt.Ruta(), d), 0);  // a folder
  EXPECT_EQ(d, antes);
}

// The SHA-1 and the tag of bytes given piece by piece are those of all of
// them, whatever the pieces; the objects then start anew.
TEST_F(Cifrado, ResumenPorPiezas) {
  ZEV_EXIGE_SHELL();
  const std::string bytes = Aleatorio(3'000'000, 12);
  EscribeArchivo(dt / "f", bytes);
  std::string salida;
  ASSERT_EQ(Ejecuta("sha1sum '" + (dt / "f") + "'", &salida), 0);
  ResumenEnCurso todo;
  todo.Agrega(bytes.data(), bytes.size());
  const Resumen entero = todo.Final();
  EXPECT_EQ(entero.sha1, salida.substr(0, 40));
  // Piece sizes from single bytes to the whole input, including ones that straddle 1 MiB and
  // 65536.
  for (size_t pieza : {size_t{1}, size_t{7}, size_t{65'537}, size_t{1} << 20, size_t{3'000'000}}) {
    SCOPED_TRACE(pieza);
    ResumenEnCurso r;
    MarcaContenido m;
    // The second pass checks that Final resets both objects for new input.
    for (int vez = 0; vez < 2; ++vez) {
      const size_t total = pieza < 8 ? 100'000 : bytes.size();  // tiny pieces: a shorter stretch
      for (size_t i = 0; i < total; i += pieza) {
        r.Agrega(bytes.data() + i, std::min(pieza, total - i));
        m.Agrega(bytes.data() + i, std::min(pieza, total - i));
      }
      const Resumen hecho = r.Final();
      // The tag kept by ResumenEnCurso equals the one MarcaContenido builds on its own.
      EXPECT_EQ(m.Final(), hecho.marca);
      // Only full-length passes can be compared with the digest of the whole input.
      if (total == bytes.size()) {
        EXPECT_EQ(hecho, entero);
      }
    }
  }
  // A new object with nothing added gives the SHA-1 of empty input.
  EXPECT_EQ(ResumenEnCurso().Final().sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// Any change of the bytes changes the tag: one bit, one byte more or less,
// pieces swapped, the same bytes at other offsets.
TEST(CifradoMarca, OtrosBytesOtraMarca) {
  const std::string base = Aleatorio(200'000, 13);
  auto marca = [](const std::string& b) {
    MarcaContenido m;
    m.Agrega(b.data(), b.size());
    return m.Final();
  };
  // The empty input and 16 or 17 zero bytes differ only in length.
  std::vector<std::string> variantes = {base, base + "\n",           base.substr(0, base.size() - 1),
                                        "",   std::string(16, '\0'), std::string(17, '\0')};
  // Single-bit flips at the first byte, on both sides of a 16-byte boundary, in the middle and at
  // the last byte.
  for (size_t p : {size_t{0}, size_t{15}, size_t{16}, size_t{99'999}, base.size() - 1}) {
    std::string v = base;
    v[p] = static_cast<char>(v[p] ^ 1);
    variantes.push_back(v);
  }
  // A rotation keeps the same bytes but moves them to other offsets.
  variantes.push_back(base.substr(100'000) + base.substr(0, 100'000));
  std::vector<Marca> marcas;
  for (const auto& v : variantes) marcas.push_back(marca(v));
  // Every pair of variants must differ.
  for (size_t i = 0; i < marcas.size(); ++i)
    for (size_t j = i + 1; j < marcas.size(); ++j) EXPECT_NE(marcas[i], marcas[j]) << i << " " << j;
  EXPECT_EQ(marca(base), marcas[0]);  // the same bytes, the same tag
}

// The one comparison of tags: equal passes, different raises the file's
// change naming it.
TEST(CifradoMarca, ExigeMarca) {
  auto marca = [](const std::string& b) {
    MarcaContenido m;
    m.Agrega(b.data(), b.size());
    return m.Final();
  };
  const Marca uno = marca("uno"), dos = marca("dos");
  EXPECT_NO_THROW(ExigeMarca(uno, marca("uno"), "/d/f.txt"));
  try {
    ExigeMarca(uno, dos, "/d/f.txt");
    ADD_FAILURE() << "sin error";
  } catch (const ArchivoCambiado& e) {
    EXPECT_EQ(e.Ruta(), "/d/f.txt");
    // ArchivoCambiado carries error number 75 and the path it was given.
    EXPECT_EQ(e.Number(), 75);
  }
  // With the library intact, CompruebaMarca does not throw.
  EXPECT_NO_THROW(CompruebaMarca());
}

// A failure of the cryptographic library is said as it is: error 5 naming
// what failed, with the library's own text; never "memoria insuficiente".
TEST(CifradoErrores, FalloDeLaBibliotecaSeDiceComoEs) {
  // The threadsafe style runs each death test in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With the library's algorithms withheld, each call must exit with code 5 and a message that
  // names what failed and ends with the library's own text.
  EXPECT_EXIT(SinAlgoritmos([] { CompruebaMarca(); }), ::testing::ExitedWithCode(5),
              "La biblioteca criptogr.+ no ofrece la marca de contenido \\(Poly1305\\): .*unsupported");
  EXPECT_EXIT(SinAlgoritmos([] { MarcaContenido m; }), ::testing::ExitedWithCode(5),
              "no ofrece la marca de contenido");
  EXPECT_EXIT(SinAlgoritmos([] { Sha1 s; }), ::testing::ExitedWithCode(5),
              "La biblioteca criptogr.+ al calcular el resumen SHA-1: .*unsupported");
  EXPECT_EXIT(SinAlgoritmos([] { ResumenEnCurso r; }), ::testing::ExitedWithCode(5), "resumen SHA-1");
}

// And it is the machine's failure (FalloDelSistema), which the run shows
// alone, never a plain run-time error, which it would take for the data's.
TEST(CifradoErrores, FalloDeLaBibliotecaEsDelSistema) {
  // Exit code 0 only when FalloDelSistema was caught. Any other exception gives 1, and no
  // exception gives 2.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* que;
    std::function<void()> f;
  } casos[] = {{"marca", [] { CompruebaMarca(); }},
               {"MarcaContenido", [] { MarcaContenido m; }},
               {"Sha1", [] { Sha1 s; }},
               {"ResumenEnCurso", [] { ResumenEnCurso r; }}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    EXPECT_EXIT(
        {
          test::QuitaAlgoritmos();
          try {
            c.f();
          } catch (const FalloDelSistema&) {
            std::_Exit(0);
          } catch (...) {
            std::_Exit(1);
          }
          std::_Exit(2);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(CifradoHex, BytesAHex) {
  const uint8_t b[] = {0x00, 0x09, 0x0a, 0x7f, 0x80, 0xf0, 0xff};
  // Each byte becomes two lowercase digits, with a leading zero kept.
  EXPECT_EQ(BytesAHex(b, sizeof b), "00090a7f80f0ff");
  // Zero bytes give an empty string.
  EXPECT_EQ(BytesAHex(b, 0), "");
}

}  // namespace
}  // namespace zev
