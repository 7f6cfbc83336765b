/*
 * Entry point. It creates the Qt application, loads Qt's own Spanish texts when they are present,
 * builds the UI, the clock and the user's locale store, and ties them into one Aplicacion. It then
 * runs Main and enters the event loop only when Main returns true.
 */
#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include "app/aplicacion.h"
#include "platform/locale.h"
#include "platform/memoria.h"
#include "platform/qt/ui_qt.h"

int main(int argc, char** argv) {
  zev::MemoriaDevueltaAlLiberar();
  QApplication qapp(argc, argv);
  // Qt's own texts in Spanish, where the program directory ships them.
  QTranslator textosQt;
  if (textosQt.load(QLocale(QLocale::Spanish), "qtbase", "_",
                    QCoreApplication::applicationDirPath() + "/translations")) {
    QCoreApplication::installTranslator(&textosQt);
  }
  // These live in main's frame, and app keeps pointers to them, so they must last until exec
  // returns.
  zev::UiQt ui;
  zev::RelojSistema reloj;
  zev::AlmacenLocale locale{zev::AlmacenLocale::DelUsuario{}};

  zev::Aplicacion app;
  app.env.dirPrograma = zev::DirectorioEjecutable();
  app.env.ui = &ui;
  app.env.reloj = &reloj;
  app.locale = &locale;
  // terminar leaves the event loop with status 0.
  app.terminar = [] { QApplication::exit(0); };

  if (!zev::Main(app)) return 0;
  return QApplication::exec();
}
