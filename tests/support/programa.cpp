/*
 * Copies into a test's program directory the files of the build's binary directory that a run
 * needs, chosen by exact name or, for the .dat files, by a "Prm" prefix.
 */
#include "tests/support/programa.h"

#include <filesystem>

#include "platform/so/procesos.h"

namespace fs = std::filesystem;

namespace zev::test {

void CopiaArchivosDelPrograma(const std::string& prog) {
  for (const auto& e : fs::directory_iterator(ZEV_BIN_DIR)) {
    const std::string n = e.path().filename().string();
    if (n == "Prmtrs.zip" || n == "NANDINA.zip" || n == so::NombreDePrograma("dqvexe") ||
        n == so::NombreDeBiblioteca("rovelink") || (n.rfind("Prm", 0) == 0 && e.path().extension() == ".dat"))
      fs::copy_file(e.path(), fs::path(prog) / n);
  }
}

}  // namespace zev::test
