// Everything the windows share: the seams, the sign-in values and the
// catalogue. One instance lives for the whole program; tests build their own.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/catalogo.h"
#include "engine/sesion.h"
#include "platform/cerrojo.h"
#include "platform/cifrado.h"
#include "platform/entorno.h"
#include "platform/locale.h"
#include "run/cerrojos.h"

namespace zev {

class Form1;

struct Aplicacion {
  Entorno env;
  Sesion sesion;
  Catalogo aTipoParametro;
  AlmacenLocale* locale = nullptr;
  // Ends the program (the exit buttons); the program quits the event loop,
  // tests record the call.
  std::function<void()> terminar;
  // The lock on the program directory, taken by Main and held until the
  // program ends.
  CerrojoDirectorio cerrojo;
  // The lock on the data folder the main window listed, held through its
  // evaluation and, after a consistent one, through the copy step.
  CerrojoDatos cerrojoDatos;

  // The main window's default instance, created on first use.
  Form1& form1();
  Form1* form1Si() { return form1_.get(); }  // null when not created
  void DescargaForm1();

  Aplicacion();
  ~Aplicacion();
  Aplicacion(const Aplicacion&) = delete;
  Aplicacion& operator=(const Aplicacion&) = delete;

 private:
  std::unique_ptr<Form1> form1_;
};

// The program: first the lock on the program directory (held elsewhere, or
// not to be taken: its box, and the end), then `compruebaMarca` (a failure
// is shown as a message and ends it, before any window), then the sign-in
// modally, then the main window. Returns when the lock, the check or the
// sign-in did not succeed (false) or once the main window is shown (true).
bool Main(Aplicacion& app, void (*compruebaMarca)() = CompruebaMarca);

}  // namespace zev
