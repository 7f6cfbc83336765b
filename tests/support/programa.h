// The program directory of a test, filled as an installed program's.
#pragma once
#include <string>

namespace zev::test {

// Copies into `prog` the files of the build's program directory that a run
// uses: the parameter archives (Prmtrs.zip, NANDINA.zip, Prm*.dat) and the
// key tools (dqvexe and librovelink.so, or their Windows names).
void CopiaArchivosDelPrograma(const std::string& prog);

}  // namespace zev::test
