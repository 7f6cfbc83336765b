/*
 * form1() builds the main window on first call; DescargaForm1 destroys it and the next call builds
 * another.
 */
#include "app/aplicacion.h"

#include "app/form1.h"

namespace zev {

Aplicacion::Aplicacion() = default;
Aplicacion::~Aplicacion() = default;

Form1& Aplicacion::form1() {
  if (!form1_) form1_ = std::make_unique<Form1>(*this);
  return *form1_;
}

void Aplicacion::DescargaForm1() { form1_.reset(); }

}  // namespace zev
