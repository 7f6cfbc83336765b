#include "platform/qt/ui_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/codec.h"
#include "platform/ruta_fs.h"
#include "platform/so/escritorio.h"

namespace zev {

QString AQt(const std::string& cp1252) {
  const std::string u = Cp1252ToUtf8(cp1252);
  return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

std::string DeQt(const QString& texto) {
  const QByteArray u = texto.toUtf8();
  return Utf8ToCp1252(std::string_view(u.constData(), static_cast<size_t>(u.size())));
}

namespace {

// "scheme:" at the start, RFC 3986 style; two letters at least, so that a
// name such as "C:..." is not taken for one.
bool TieneEsquema(const std::string& s) {
  const size_t dosPuntos = s.find(':');
  if (dosPuntos == std::string::npos || dosPuntos < 2) return false;
  for (size_t i = 0; i < dosPuntos; ++i) {
    const char c = s[i];
    const bool letra = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool otro = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letra && !(i > 0 && otro)) return false;
  }
  return true;
}

constexpr int kDefaultButton3 = 512;  // vbDefaultButton3

struct Boton {
  QMessageBox::StandardButton estandar;
  const char* texto;
  int resultado;
};

constexpr Boton kAceptar{QMessageBox::Ok, "Aceptar", vbOK};
constexpr Boton kCancelar{QMessageBox::Cancel, "Cancelar", vbCancel};
constexpr Boton kAnular{QMessageBox::Abort, "&Anular", vbAbort};
constexpr Boton kReintentar{QMessageBox::Retry, "&Reintentar", vbRetry};
constexpr Boton kOmitir{QMessageBox::Ignore, "&Omitir", vbIgnore};
constexpr Boton kSi{QMessageBox::Yes, "&Sí", vbYes};
constexpr Boton kNo{QMessageBox::No, "&No", vbNo};

struct Juego {
  Boton botones[3];
  int cuantos;
  int alCerrar;  // answer when the box goes away without a click
};

Juego JuegoDeBotones(int botones) {
  switch (botones & 7) {
    case vbOKCancel:
      return {{kAceptar, kCancelar}, 2, vbCancel};
    case vbAbortRetryIgnore:
      return {{kAnular, kReintentar, kOmitir}, 3, vbAbort};
    case vbYesNoCancel:
      return {{kSi, kNo, kCancelar}, 3, vbCancel};
    case vbYesNo:
      return {{kSi, kNo}, 2, vbNo};
    case vbRetryCancel:
      return {{kReintentar, kCancelar}, 2, vbCancel};
    default:
      return {{kAceptar}, 1, vbOK};
  }
}

QMessageBox::Icon Icono(int botones) {
  switch (botones & 0x70) {
    case vbCritical:
      return QMessageBox::Critical;
    case vbQuestion:
      return QMessageBox::Question;
    case vbExclamation:
      return QMessageBox::Warning;
    case vbInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

QUrl UrlDeDestino(const std::string& destino) {
  if (TieneEsquema(destino)) return QUrl(AQt(destino));
#ifdef _WIN32
  // Made whole by Qt: this runtime's std::filesystem takes a server's path
  // ("\\servidor\carpeta") for a folder of the working drive. Qt writes
  // the drive ("file:///C:/...") or the server ("file://servidor/..."), "/"
  // for "\", and the name's UTF-8.
  const QString ruta = QDir::fromNativeSeparators(AQt(destino));
  return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(ruta).absoluteFilePath()));
#else
  std::error_code ec;
  std::filesystem::path ruta = std::filesystem::absolute(RutaFs(destino), ec);
  if (ec) ruta = RutaFs(destino);
  // Percent-encode the bytes so a name that is not UTF-8 reaches the
  // launcher unchanged.
  const std::string bytes = RutaDeFs(ruta.lexically_normal());
  const QByteArray codificada =
      QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toPercentEncoding("/");
  return QUrl::fromEncoded(QByteArray("file://") + codificada);
#endif
}

int UiQt::MsgBox(const std::string& texto, int botones, const std::string& titulo) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return UiConsola().MsgBox(texto, botones, titulo);
  }
  // On the heap and watched: if the parent window goes away while the box
  // is open, it takes the box with it.
  QPointer<QMessageBox> caja = new QMessageBox(QApplication::activeWindow());
  caja->setWindowTitle(AQt(titulo.empty() ? std::string(kTituloPrograma) : titulo));
  caja->setTextFormat(Qt::PlainText);
  caja->setText(AQt(texto));
  caja->setIcon(Icono(botones));
  caja->setWindowModality(Qt::ApplicationModal);
  caja->setWindowFlag(Qt::WindowStaysOnTopHint, true);

  const Juego juego = JuegoDeBotones(botones);
  QPushButton* creados[3] = {};
  for (int i = 0; i < juego.cuantos; ++i) {
    creados[i] = caja->addButton(juego.botones[i].estandar);
    creados[i]->setText(AQt(juego.botones[i].texto));
  }
  const int porDefecto = (botones & vbDefaultButton2) != 0 ? 1 : (botones & kDefaultButton3) != 0 ? 2 : 0;
  caja->setDefaultButton(creados[porDefecto < juego.cuantos ? porDefecto : 0]);

  caja->exec();
  if (caja.isNull()) return juego.alCerrar;
  const QAbstractButton* pulsado = caja->clickedButton();
  int respuesta = juego.alCerrar;
  for (int i = 0; i < juego.cuantos; ++i) {
    if (pulsado == creados[i]) respuesta = juego.botones[i].resultado;
  }
  delete caja.data();
  return respuesta;
}

bool UiQt::AbrirAsociado(const std::string& destino) {
  if (destino.empty()) return false;
  // The system's shell where it has one (Windows), else the toolkit's.
  if (const int r = so::AbreConAsociado(destino); r != ENOSYS) return r == 0;
  return QDesktopServices::openUrl(UrlDeDestino(destino));
}

void UiQt::ProcesarEventos() {
  if (QCoreApplication::instance() == nullptr) return;
  const long long ahora = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
  if (ultimo_ != 0 && ahora - ultimo_ < 30) return;
  ultimo_ = ahora;
  QCoreApplication::processEvents();
}

}  // namespace zev
