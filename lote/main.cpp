// zev-lote: the evaluation of the windows from the command line.
#include "lote/corrida.h"
#include "platform/memoria.h"

int main(int argc, char** argv) {
  zev::MemoriaDevueltaAlLiberar();
  return zev::lote::Main(argc, argv);
}
