// A clock that tells the time a test sets.
#pragma once
#include "platform/reloj.h"

namespace zev::test {

class RelojFijo : public Reloj {
 public:
  explicit RelojFijo(FechaHora t) : t_(t) {}
  FechaHora Ahora() const override { return t_; }
  void Fijar(FechaHora t) { t_ = t; }

 private:
  FechaHora t_;
};

}  // namespace zev::test
