// Scripted user-interface services for tests: every message box is recorded
// and answered from a queue; a box nobody expected fails the test.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace zev::test {

struct Caja {
  std::string texto;   // CP1252
  int botones = 0;
  std::string titulo;  // CP1252
};

class UiGuion : public ServiciosUI {
 public:
  ~UiGuion() override;
  // Expect one more box; it answers `respuesta`.
  void Espera(int respuesta = vbOK) { respuestas_.push_back(respuesta); }
  int MsgBox(const std::string& texto, int botones, const std::string& titulo) override;
  bool AbrirAsociado(const std::string& destino) override;
  void ProcesarEventos() override { ++eventos; }

  std::vector<Caja> cajas;             // every box shown, in order
  std::vector<std::string> abiertos;   // every AbrirAsociado target
  int eventos = 0;
  bool abrirResultado = true;

 private:
  std::deque<int> respuestas_;
};

}  // namespace zev::test
