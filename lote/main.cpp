// zev-lote: the evaluation of the windows from the command line.
#include "lote/corrida.h"

int main(int argc, char** argv) { return zev::lote::Main(argc, argv); }
