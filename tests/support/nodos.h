// Special files for tests of what a path names: a FIFO, a socket, a device.
#pragma once
#include <string>

namespace zev::test {

// Makes a FIFO at `ruta`; throws std::runtime_error when it cannot.
void HazFifo(const std::string& ruta);
// Makes a Unix socket at `ruta` (bound, then closed: only its node stays);
// throws std::runtime_error when it cannot.
void HazSocket(const std::string& ruta);
// Makes a character device (as /dev/null is) at `ruta`: only root can, so
// false, with nothing made, for anyone else; throws when root cannot.
bool HazDispositivo(const std::string& ruta);

}  // namespace zev::test
