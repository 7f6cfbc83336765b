/*
 * Scripted UI: each message box is recorded, then answered from the front of the queue that Espera
 * fills; a box with the queue empty fails the test and answers vbOK.
 */
#include "tests/support/ui_guion.h"

#include <gtest/gtest.h>

#include "platform/codec.h"

namespace zev::test {

UiGuion::~UiGuion() {
  // Answers queued but never asked for fail the test when the script is destroyed.
  EXPECT_TRUE(respuestas_.empty()) << respuestas_.size() << " expected message box(es) never shown";
}

int UiGuion::MsgBox(const std::string& texto, int botones, const std::string& titulo) {
  cajas.push_back({texto, botones, titulo});
  if (respuestas_.empty()) {
    ADD_FAILURE() << "unexpected message box: \"" << Cp1252ToUtf8(texto) << "\" title \""
                  << Cp1252ToUtf8(titulo) << "\"";
    return vbOK;
  }
  int r = respuestas_.front();
  respuestas_.pop_front();
  return r;
}

bool UiGuion::AbrirAsociado(const std::string& destino) {
  abiertos.push_back(destino);
  return abrirResultado;
}

}  // namespace zev::test
