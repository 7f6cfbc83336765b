#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/aplicacion.h"
#include "app/frmlogin.h"
#include "platform/codec.h"
#include "platform/errors.h"
#include "platform/locale.h"
#include "platform/reloj.h"
#include "tests/support/dir_temporal.h"
#include "tests/support/locale_fijo.h"
#include "tests/support/posix.h"
#include "tests/support/reloj_fijo.h"
#include "tests/support/sin_aleatorios.h"
#include "tests/support/ui_guion.h"

namespace zev {
namespace {

// An empty program directory: a sign-in that opened would show its own
// messages (the tables cannot be read), which the scripted UI refuses.
class MainTest : public ::testing::Test {
 protected:
  MainTest() : reloj_(FechaHora{2024, 3, 15, 10, 0, 0, 0}), locale_(test::LocaleFijo("/", "MM/dd/yyyy")) {
    app_.env.dirPrograma = dir_.Ruta();
    app_.env.ui = &ui_;
    app_.env.reloj = &reloj_;
    app_.locale = &locale_;
    app_.terminar = [] {};
  }
  ~MainTest() override { app_.DescargaForm1(); }

  bool HayLogin() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<frmLogin*>(w) != nullptr) return true;
    return false;
  }

  test::DirTemporal dir_;
  test::UiGuion ui_;
  test::RelojFijo reloj_;
  AlmacenLocale locale_;
  Aplicacion app_;
};

// The check at start that fails is shown as one critical message and ends
// the program before any window.
TEST_F(MainTest, UnaMarcaQueNoSePuedeHacerSeMuestraYTermina) {
  ui_.Espera();
  EXPECT_FALSE(Main(app_, [] { throw RuntimeError(5, "Sin marca de contenido"); }));
  ASSERT_EQ(ui_.cajas.size(), 1u);
  EXPECT_EQ(ui_.cajas[0].texto, "Sin marca de contenido");
  EXPECT_EQ(ui_.cajas[0].botones, vbCritical);
  EXPECT_EQ(app_.form1Si(), nullptr);
  EXPECT_FALSE(HayLogin());
}

#ifndef _WIN32
// The program's own check, on a system that gives no random bytes: a
// message that says so, and the end, never an exception that ends the
// process. Run in a child whose getrandom fails.
TEST_F(MainTest, SinNumerosAleatoriosSeMuestraYTermina) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!test::SinAleatorios()) std::_Exit(100);
        ui_.Espera();
        const bool abierto = Main(app_);
        if (abierto || ui_.cajas.size() != 1 || ui_.cajas[0].botones != vbCritical || HayLogin())
          std::_Exit(1);
        // As UTF-8: Qt's locale may be UTF-8, where a pattern matches no CP1252 "ú".
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8(ui_.cajas[0].texto).c_str());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      "El sistema no da n.*meros aleatorios para la marca de contenido: Funci.n no implementada");
}
#else
ZEV_SOLO_POSIX_F(MainTest, SinNumerosAleatoriosSeMuestraYTermina,
                 "C library calls replaced by symbol interposition")
#endif

}  // namespace
}  // namespace zev
