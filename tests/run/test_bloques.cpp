// The blocks a file is cut into reach the caller and the in-order reader
// whole and in file order, and a block's memory is not read into again
// while either still holds it.
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#endif
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/archivos.h"
#include "platform/cifrado.h"
#include "platform/errors.h"
#include "platform/textio.h"
#include "run/bloques.h"
#include "tests/support/cambio_lectura.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/falla_hilo.h"
#include "tests/support/marca.h"
#include "tests/support/posix.h"

namespace zev::test {
namespace {

struct Nada {};

// Takes every block of `bloques` in file order, each numbered on from the
// one before, and hands it to `cada`.
template <class F>
void TomaBloques(LineasEnParalelo<Nada>& bloques, F&& cada) {
  const BloqueLineas* b;
  Nada* r;
  int32_t siguiente = 1;
  while (bloques.Siguiente(b, r)) {
    EXPECT_EQ(b->primera, siguiente);
    siguiente += b->lineas;
    cada(*b);
  }
}

TEST(LineasEnParalelo, ElLectorEnOrdenVeCadaBloqueEntero) {
  DirTemporal dir;
  std::string texto;
  for (int i = 0; i < 20000; ++i) texto += std::to_string(i * 7919) + "|x" + (i % 3 ? "\r\n" : "\n");
  texto += "sin fin";
  EscribeArchivo(dir / "f.txt", texto);
  struct Caso {
    int hilos;
    size_t bloque;
    bool lentoEnOrden;  // the in-order reader lags behind the caller
  } casos[] = {{1, 100, false}, {3, 4096, true}, {4, 1000, false}, {2, 64 << 10, true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.hilos) + " hilos, bloques de " + std::to_string(c.bloque));
    const int fd = ::open((dir / "f.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    MarcaContenido marca;
    std::string enOrden, llamador;
    int lineas = 0;
    {
      LineasEnParalelo<Nada> bloques(
          fd, LectorDirecto(), c.hilos, [](const BloqueLineas&, Nada&) {}, c.bloque, &marca,
          [&](const BloqueLineas& b) {
            if (c.lentoEnOrden) std::this_thread::sleep_for(std::chrono::microseconds(200));
            enOrden += b.texto;
          });
      TomaBloques(bloques, [&](const BloqueLineas& b) {
        lineas += b.lineas;
        llamador += b.texto;
      });
      bloques.EsperaEnOrden();
    }
    ::close(fd);
    EXPECT_EQ(lineas, 20001);
    EXPECT_TRUE(llamador == texto);
    EXPECT_TRUE(enOrden == texto);
    EXPECT_EQ(marca.Final(), MarcaDe(texto));
  }
}

// A line past the limit of a line's text, as both readers of the run give
// it: its first bytes, marked cut. The lines a reader gives, in order.
struct LineaLeida {
  std::string texto;
  bool cortada;
  bool operator==(const LineaLeida&) const = default;
};
void PrintTo(const LineaLeida& l, std::ostream* os) { *os << (l.cortada ? "cortada:" : "") << l.texto; }

// Every line the line-by-line reader gives of `fd`, lines limited to
// `maxima` (of a cut line, its first 4 bytes).
std::vector<LineaLeida> LineasDelLector(int fd, const std::string& ruta, size_t maxima) {
  std::vector<LineaLeida> leidas;
  LectorLineas lector(fd, ruta);
  lector.Limita(maxima, 4);
  std::string l;
  while (lector.Leer(l)) leidas.push_back({l, lector.Cortada()});
  return leidas;
}

// The lines of a block, onto `leidas` (of a cut line, its first 4 bytes).
void LineasDelBloque(const BloqueLineas& b, std::vector<LineaLeida>& leidas) {
  b.PorLinea([&](std::string_view l, bool cortada) {
    leidas.push_back({std::string(l.substr(0, cortada ? 4 : l.size())), cortada});
    return true;
  });
}

// Lines of every length about the limit (10 here): whole up to it, cut
// past it, whatever ends them (LF, CR LF, a lone CR that stays in the line,
// none) and however the blocks fall; a long line is never held by a block
// whole. The block reader and the line-by-line reader give the same lines,
// the blocks hold every byte once, in order, and the tag is the file's.
TEST(LineasEnParalelo, LineasMasLargasQueElLimite) {
  constexpr size_t kMaxima = 10;
  const std::string largo(10000, 'z');
  const std::string finales[] = {"0123456789A", "0123456789\r", "0123456789", ""};
  for (const std::string& final : finales) {
    SCOPED_TRACE("fin: " + final);
    const std::string texto = "ab\n0123456789\n0123456789\r\n01234567890\n0123456789\r\r\n" + largo +
                              "\n\nx\r\n" + largo + "\r\n" + "a\rb\rc\rd\re\rf\r\n" + largo + "\n" + final;
    DirTemporal dir;
    EscribeArchivo(dir / "f.txt", texto);
    const int fd = ::open((dir / "f.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::vector<LineaLeida> esperadas = LineasDelLector(fd, dir / "f.txt", kMaxima);
    ASSERT_EQ(esperadas.size(), final.empty() ? 11u : 12u);
    EXPECT_EQ(esperadas[2], (LineaLeida{"0123456789", false}));
    EXPECT_EQ(esperadas[3], (LineaLeida{"0123", true}));
    EXPECT_EQ(esperadas[4], (LineaLeida{"0123", true}));
    EXPECT_EQ(esperadas[5], (LineaLeida{"zzzz", true}));
    if (!final.empty()) EXPECT_EQ(esperadas.back().cortada, final.size() > kMaxima);
    struct Caso {
      int hilos;
      size_t bloque;
    } casos[] = {{1, 1}, {2, 3}, {3, 8}, {2, 16}, {4, 1000}, {2, 64 << 10}};
    for (const auto& c : casos) {
      SCOPED_TRACE(std::to_string(c.hilos) + " hilos, bloques de " + std::to_string(c.bloque));
      MarcaContenido marca;
      std::string llamador, enOrden;
      std::vector<LineaLeida> leidas;
      size_t mayor = 0;  // the largest block
      {
        LineasEnParalelo<Nada> bloques(
            fd, LectorDirecto(), c.hilos, [](const BloqueLineas&, Nada&) {}, c.bloque, &marca,
            [&](const BloqueLineas& b) { enOrden += b.texto; }, dir / "f.txt", kMaxima);
        TomaBloques(bloques, [&](const BloqueLineas& b) {
          llamador += b.texto;
          mayor = std::max(mayor, b.texto.size());
          LineasDelBloque(b, leidas);
        });
        bloques.EsperaEnOrden();
      }
      EXPECT_EQ(leidas, esperadas);
      EXPECT_TRUE(llamador == texto);
      EXPECT_TRUE(enOrden == texto);
      EXPECT_EQ(marca.Final(), MarcaDe(texto));
      // Whole lines of about a block, and what a cut line began with.
      EXPECT_LE(mayor, 2 * c.bloque + kMaxima + 2);
    }
    ::close(fd);
  }
}

// The short lines read in one piece with the end of a long line, and a last
// line without an end that comes in a later read: none of them is cut,
// wherever the reads fall, by either reader.
TEST(LineasEnParalelo, LineasCortasTrasElFinDeUnaLarga) {
  constexpr size_t kMaxima = 10;
  const std::vector<LineaLeida> esperadas = {{"zzzz", true}, {"a", false},         {"b", false},
                                             {"c", false},   {"d", false},         {"e", false},
                                             {"f", false},   {"0123456789", false}};
  for (size_t largo = 150; largo < 170; ++largo) {
    SCOPED_TRACE("larga de " + std::to_string(largo));
    const std::string texto = std::string(largo, 'z') + "\na\nb\nc\nd\ne\nf\n0123456789";
    DirTemporal dir;
    EscribeArchivo(dir / "f.txt", texto);
    const int fd = ::open((dir / "f.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(LineasDelLector(fd, dir / "f.txt", kMaxima), esperadas);
    for (size_t bloque : {8, 13, 16, 20}) {
      SCOPED_TRACE("bloques de " + std::to_string(bloque));
      std::vector<LineaLeida> leidas;
      {
        LineasEnParalelo<Nada> bloques(
            fd, LectorDirecto(), 2, [](const BloqueLineas&, Nada&) {}, bloque, nullptr, nullptr,
            dir / "f.txt", kMaxima);
        TomaBloques(bloques, [&](const BloqueLineas& b) { LineasDelBloque(b, leidas); });
      }
      EXPECT_EQ(leidas, esperadas);
    }
    ::close(fd);
  }
}

// The CR of a CR LF as the last byte of a read and its LF the first of the
// next, on a line at the limit (10 here), under it and past it: the CR LF
// ends the line as anywhere else, in both readers. The line-by-line reader
// reads 256 KiB at a time; the blocks are read here by sizes that divide it.
TEST(LineasEnParalelo, CrLfPartidoEntreDosLecturas) {
  constexpr size_t kMaxima = 10;
  constexpr size_t kLectura = size_t{256} << 10;
  for (const std::string linea : {"0123456789", "012345678", "01234567890"}) {
    SCOPED_TRACE(linea);
    // Short lines up to the line, whose CR is then the byte kLectura - 1.
    const size_t antes = kLectura - 1 - linea.size();
    std::string texto;
    while (texto.size() + 9 <= antes) texto += "abcdefgh\n";
    if (texto.size() < antes) texto += std::string(antes - texto.size() - 1, 'x') + "\n";
    const size_t numero = static_cast<size_t>(std::count(texto.begin(), texto.end(), '\n'));
    texto += linea + "\r\nfin\r\n";
    ASSERT_EQ(texto.substr(kLectura - 1, 2), "\r\n");
    DirTemporal dir;
    EscribeArchivo(dir / "f.txt", texto);
    const CierraFd fd(::open((dir / "f.txt").c_str(), O_RDONLY));
    ASSERT_GE(fd.fd, 0);
    const std::vector<LineaLeida> esperadas = LineasDelLector(fd.fd, dir / "f.txt", kMaxima);
    ASSERT_EQ(esperadas.size(), numero + 2);
    const bool cortada = linea.size() > kMaxima;
    EXPECT_EQ(esperadas[numero], (LineaLeida{cortada ? linea.substr(0, 4) : linea, cortada}));
    EXPECT_EQ(esperadas[numero + 1], (LineaLeida{"fin", false}));
    for (const size_t bloque : {size_t{4096}, size_t{1} << 16, kLectura}) {
      SCOPED_TRACE("bloques de " + std::to_string(bloque));
      std::vector<LineaLeida> leidas;
      {
        LineasEnParalelo<Nada> bloques(
            fd.fd, LectorDirecto(), 2, [](const BloqueLineas&, Nada&) {}, bloque, nullptr, nullptr,
            dir / "f.txt", kMaxima);
        TomaBloques(bloques, [&](const BloqueLineas& b) { LineasDelBloque(b, leidas); });
      }
      EXPECT_EQ(leidas, esperadas);
    }
  }
}

// Lines ten times longer than blocks: the blocks read and not yet given
// back hold about the bytes of the blocks in flight of short lines and one
// more block, never that many long lines.
TEST(LineasEnParalelo, LineasLargasNoMultiplicanLaMemoria) {
  constexpr size_t kBloque = 1000;
  constexpr int kHilos = 4;
  constexpr size_t kLinea = 10 * kBloque;
  DirTemporal dir;
  std::string texto;
  for (int i = 0; i < 300; ++i) texto += std::string(kLinea, static_cast<char>('a' + i % 26)) + "\r\n";
  EscribeArchivo(dir / "f.txt", texto);
  const CierraFd fd(::open((dir / "f.txt").c_str(), O_RDONLY));
  ASSERT_GE(fd.fd, 0);
  std::atomic<size_t> enVuelo{0}, mayor{0};
  std::string leido;
  {
    LineasEnParalelo<size_t> bloques(
        fd.fd, LectorDirecto(), kHilos,
        [&](const BloqueLineas& b, size_t& bytes) {
          bytes = b.texto.size();
          const size_t ahora = enVuelo += bytes;
          for (size_t m = mayor; ahora > m && !mayor.compare_exchange_weak(m, ahora);) {
          }
        },
        kBloque);
    const BloqueLineas* b;
    size_t* bytes;
    while (bloques.Siguiente(b, bytes)) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));  // a caller slower than the workers
      leido += b->texto;
      enVuelo -= *bytes;
    }
  }
  EXPECT_TRUE(leido == texto);
  // The blocks of short lines in flight: two a thread.
  EXPECT_LE(mayor, 2 * kHilos * kBloque + kLinea + 2 * kBloque);
}

std::string Texto(int lineas) {
  std::string t;
  for (int i = 0; i < lineas; ++i) t += std::to_string(i * 7919) + "|x\r\n";
  return t;
}

// Stopped after its first block, with blocks still being read and checked:
// the threads end, and what was read is known and tagged.
TEST(LineasEnParalelo, DetenidoAntesDelFin) {
  DirTemporal dir;
  const std::string texto = Texto(20000);
  EscribeArchivo(dir / "f.txt", texto);
  const int fd = ::open((dir / "f.txt").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  MarcaContenido marca;
  uint64_t leidos = 0;
  {
    LineasEnParalelo<Nada> bloques(
        fd, LectorDirecto(), 3,
        [](const BloqueLineas&, Nada&) { std::this_thread::sleep_for(std::chrono::microseconds(100)); }, 1000,
        &marca, [](const BloqueLineas&) { std::this_thread::sleep_for(std::chrono::microseconds(300)); });
    const BloqueLineas* b;
    Nada* r;
    ASSERT_TRUE(bloques.Siguiente(b, r));
    bloques.Detiene();
    leidos = bloques.Leidos();
    // Waiting for the in-order reader before the last block is a misuse,
    // not a wait for ever.
    EXPECT_THROW(bloques.EsperaEnOrden(), std::logic_error);
  }
  ::close(fd);
  ASSERT_GT(leidos, 0u);
  ASSERT_LT(leidos, texto.size());
  EXPECT_EQ(marca.Final(), MarcaDe(texto.substr(0, leidos)));
}

#ifndef _WIN32
// A read that fails: the lines read before it reach the caller, then the
// error, and nothing after it; the in-order reader is not left waiting.
TEST(LineasEnParalelo, LecturaQueFalla) {
  DirTemporal dir;
  const std::string texto = Texto(5000);
  EscribeArchivo(dir / "f.txt", texto);
  const int fd = ::open((dir / "f.txt").c_str(), O_RDONLY);
  const int carpeta = ::open(dir.Ruta().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_GE(carpeta, 0);
  int lecturas = 0;
  // At its third read the descriptor names a folder, which cannot be read.
  const LectorVigilado lector([&](int f) {
    if (f == fd && ++lecturas == 3) ::dup2(carpeta, fd);
  });
  std::string llamador, enOrden;
  bool fallo = false;
  {
    LineasEnParalelo<Nada> bloques(
        fd, lector, 2, [](const BloqueLineas&, Nada&) {}, 4096, nullptr,
        [&](const BloqueLineas& b) { enOrden += b.texto; });
    const BloqueLineas* b;
    Nada* r;
    while (bloques.Siguiente(b, r)) {
      llamador += b->texto;
      if (b->fallo) {
        fallo = true;
        EXPECT_THROW(std::rethrow_exception(b->fallo), RuntimeError);
      }
    }
    bloques.EsperaEnOrden();
    // A read that fails is no end of the file: what was read before it is
    // not the whole file.
    EXPECT_FALSE(bloques.VioElFin());
    EXPECT_EQ(bloques.Leidos(), 2 * 4096u);
  }
  ::close(fd);
  ::close(carpeta);
  EXPECT_TRUE(fallo);
  // Two reads of 4096 bytes: their whole lines.
  const size_t completas = texto.rfind('\n', 2 * 4096 - 1) + 1;
  EXPECT_TRUE(llamador == texto.substr(0, completas)) << llamador.size() << " " << completas;
  EXPECT_TRUE(enOrden == llamador);
}
#else
ZEV_SOLO_POSIX(LineasEnParalelo, LecturaQueFalla, "POSIX descriptors and pipes")
#endif

// What the in-order reader raises reaches the caller at EsperaEnOrden, after
// every block went by.
TEST(LineasEnParalelo, ElErrorDelLectorEnOrdenLlegaAlLlamador) {
  DirTemporal dir;
  const std::string texto = Texto(5000);
  EscribeArchivo(dir / "f.txt", texto);
  const int fd = ::open((dir / "f.txt").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int vistos = 0;
  std::string llamador;
  {
    LineasEnParalelo<Nada> bloques(
        fd, LectorDirecto(), 2, [](const BloqueLineas&, Nada&) {}, 1000, nullptr,
        [&](const BloqueLineas&) {
          if (++vistos == 2) throw RuntimeError(5, "falla el lector en orden");
        });
    const BloqueLineas* b;
    Nada* r;
    while (bloques.Siguiente(b, r)) llamador += b->texto;
    try {
      bloques.EsperaEnOrden();
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Description(), "falla el lector en orden");
    }
  }
  ::close(fd);
  EXPECT_EQ(vistos, 2);
  EXPECT_TRUE(llamador == texto);
}

#ifndef _WIN32
// A thread that cannot be started, a worker or the in-order reader, while
// others run: those stop, and the error reaches the caller.
TEST(LineasEnParalelo, HiloQueNoArranca) {
  DirTemporal dir;
  EscribeArchivo(dir / "f.txt", Texto(5000));
  const CierraFd fd(::open((dir / "f.txt").c_str(), O_RDONLY));
  ASSERT_GE(fd.fd, 0);
  for (const int n : {2, 3}) {  // the second of two workers; the in-order reader after them
    SCOPED_TRACE(n);
    FallaHilo falla(n);
    auto crea = [&] {
      LineasEnParalelo<Nada> bloques(
          fd.fd, LectorDirecto(), 2, [](const BloqueLineas&, Nada&) {}, 1000, nullptr,
          [](const BloqueLineas&) {});
    };
    EXPECT_THROW(crea(), RuntimeError);
    EXPECT_TRUE(falla.Fallo());
  }
}
#else
ZEV_SOLO_POSIX(LineasEnParalelo, HiloQueNoArranca, "C library calls replaced by symbol interposition")
#endif

#ifndef _WIN32
// Threads of this process, as the system counts them.
long HilosDelProceso() {
  std::ifstream estado("/proc/self/status");
  std::string linea;
  while (std::getline(estado, linea))
    if (linea.rfind("Threads:", 0) == 0) return std::stol(linea.substr(8));
  return -1;
}
#endif

#ifndef _WIN32
// In a child process: starts the reader when the system admits only
// `admitidos` more threads. 0: it raised error 7 naming the thread, with
// every thread it had started gone; other codes tell what went wrong.
int SinHilosSuficientes(int fd, int hilos, bool enOrden, int admitidos) {
  // A user of its own, whose tasks are only these (root passes any limit).
  if (::setuid(static_cast<uid_t>(60000 + ::getpid() % 5000)) != 0) return 10;
  // A thread made and joined first: a runtime that starts a helper thread of
  // its own at the first new thread of a forked process (ThreadSanitizer's)
  // has started it before the count.
  std::thread([] {}).join();
  const long antes = HilosDelProceso();
  const rlimit limite{static_cast<rlim_t>(antes + admitidos), static_cast<rlim_t>(antes + admitidos)};
  if (antes < 1 || ::setrlimit(RLIMIT_NPROC, &limite) != 0) return 11;
  try {
    LineasEnParalelo<Nada> bloques(
        fd, LectorDirecto(), hilos, [](const BloqueLineas&, Nada&) {}, 1000, nullptr,
        enOrden ? [](const BloqueLineas&) {} : LineasEnParalelo<Nada>::EnOrden());
    return 1;
  } catch (const RuntimeError& e) {
    if (e.Number() != 7 || e.Description().rfind("No se pudo iniciar un hilo", 0) != 0) return 2;
  } catch (...) {
    return 3;
  }
  // A thread joined may still count for a moment.
  for (int i = 0; i < 1000 && HilosDelProceso() != antes; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return HilosDelProceso() == antes ? 0 : 4;
}
#endif

#ifndef _WIN32
// A thread the system will not start, wherever it falls (the first worker,
// one while others run, the in-order reader once every worker runs): a
// run-time error, the threads already started stopped, never the end of
// the process. Each case runs in a child process under a thread limit.
TEST(LineasEnParalelo, HiloQueNoSePuedeIniciar) {
  if (::geteuid() != 0) GTEST_SKIP() << "a thread limit of its own needs a user id of its own (root)";
  DirTemporal dir;
  EscribeArchivo(dir / "f.txt", Texto(5000));
  struct Caso {
    int hilos;
    bool enOrden;
    int admitidos;
  } casos[] = {{2, false, 0}, {4, false, 2}, {3, true, 3}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.hilos) + " hilos" + (c.enOrden ? " y el lector en orden, " : ", ") +
                 std::to_string(c.admitidos) + " admitidos");
    const int fd = ::open((dir / "f.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) ::_exit(SinHilosSuficientes(fd, c.hilos, c.enOrden, c.admitidos));
    ::close(fd);
    int estado = 0;
    pid_t fin = 0;
    for (int i = 0; i < 3000 && (fin = ::waitpid(hijo, &estado, WNOHANG)) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (fin == 0) {
      ::kill(hijo, SIGKILL);
      ::waitpid(hijo, &estado, 0);
      ADD_FAILURE() << "the reader was left waiting";
      continue;
    }
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0)
        << (WIFEXITED(estado) ? "exit " + std::to_string(WEXITSTATUS(estado))
                              : "ended by signal " + std::to_string(WTERMSIG(estado)));
  }
}
#else
ZEV_SOLO_POSIX(LineasEnParalelo, HiloQueNoSePuedeIniciar, "fork and signals")
#endif

}  // namespace
}  // namespace zev::test
