// Presses a button of the next modal dialog from the event loop.
#pragma once
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace zev::test {

// Presses the named button of the modal dialog as soon as one is shown.
class PulsaEnModal {
 public:
  explicit PulsaEnModal(const char* boton) {
    QObject::connect(&timer_, &QTimer::timeout, [this, boton] {
      QWidget* w = QApplication::activeModalWidget();
      if (w == nullptr) return;
      if (auto* b = w->findChild<QPushButton*>(boton)) {
        timer_.stop();
        b->click();
      }
    });
    timer_.start(5);
  }

 private:
  QTimer timer_;
};

}  // namespace zev::test
