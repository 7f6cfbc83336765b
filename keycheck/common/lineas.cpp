#include "keycheck/common/lineas.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace zev::keycheck {

LectorCrudo::~LectorCrudo() { std::free(buf_); }

bool LectorCrudo::Leer(std::string_view& linea) {
  ssize_t n = getline(&buf_, &cap_, f_);
  if (n < 0) return false;
  linea = std::string_view(buf_, static_cast<size_t>(n));
  return true;
}

std::string_view SinFinDeLinea(std::string_view linea) {
  if (!linea.empty() && linea.back() == '\n') {
    linea.remove_suffix(1);
    if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
  }
  return linea;
}

ConstructorClave::ConstructorClave(std::vector<int> columnas) : columnas_(std::move(columnas)) {
  for (int c : columnas_) necesarios_ = std::max(necesarios_, static_cast<size_t>(c) + 1);
  campos_.reserve(necesarios_);
}

bool ConstructorClave::Armar(std::string_view contenido, std::string& clave) {
  campos_.clear();
  size_t pos = 0;
  while (campos_.size() < necesarios_) {
    size_t fin = contenido.find('|', pos);
    if (fin == std::string_view::npos) {
      campos_.push_back(contenido.substr(pos));
      break;
    }
    campos_.push_back(contenido.substr(pos, fin - pos));
    pos = fin + 1;
  }
  clave.clear();
  bool lleno = false;
  for (size_t i = 0; i < columnas_.size(); ++i) {
    if (i > 0) clave += kSeparadorClave;
    size_t c = static_cast<size_t>(columnas_[i]);
    if (c < campos_.size()) {
      clave += campos_[c];
      lleno = lleno || !campos_[c].empty();
    }
  }
  return lleno;
}

bool MismoArchivo(const std::string& a, const std::string& b) {
  struct stat sa;
  struct stat sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool BorraArchivo(const std::string& ruta) {
  return std::remove(ruta.c_str()) == 0 || errno == ENOENT;
}

}  // namespace zev::keycheck
