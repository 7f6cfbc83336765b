// The cause of a key tool's failure as its messages carry it: the system's
// error number in a mark the program reads back, whatever the language of
// the text around it.
#pragma once
#include <string>
#include <string_view>

namespace zev {

// " [errno N]": appended to a message that tells a failure of cause N.
std::string MarcaErrno(int error);

// The error number of the first mark in `texto`; 0 when it holds none.
int ErrnoDeTexto(std::string_view texto);

}  // namespace zev
