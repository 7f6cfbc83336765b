// The file half of the seam on Windows.
#include <cerrno>

#include "platform/so/archivos.h"
#include "platform/so/windows_texto.h"

namespace zev::so {

namespace {
int NoHay() {
  errno = ENOSYS;
  return -1;
}
}  // namespace

int Abre(const char*, int, uint32_t) { return NoHay(); }
int AbrePadre(int) { return NoHay(); }
int Cierra(int) { return NoHay(); }
int64_t Lee(int, void*, size_t) { return NoHay(); }
int64_t Escribe(int, const void*, size_t) { return NoHay(); }
int64_t LeeEn(int, void*, size_t, uint64_t) { return NoHay(); }
int64_t EscribeEn(int, const void*, size_t, uint64_t) { return NoHay(); }
bool EscribeTodo(int, const void*, size_t) { return NoHay() == 0; }
int64_t Transfiere(int, int, uint64_t&, size_t) { return NoHay(); }
int Duplica(int) { return NoHay(); }
int Sincroniza(int) { return NoHay(); }
int SincronizaTodo(int) { return NoHay(); }
int Trunca(int, uint64_t) { return NoHay(); }
int CambiaModo(int, uint32_t) { return NoHay(); }
int FichaDe(int, Ficha&) { return NoHay(); }
int DevuelveBloques(int, uint64_t, uint64_t) { return NoHay(); }
int AbiertoParaEscritura(int) { return NoHay(); }
int EsperaAlLeer(int) { return NoHay(); }
int Bloquea(int, bool) { return ENOSYS; }
int CreaEnMemoria() { return NoHay(); }
int Tuberia(int[2]) { return NoHay(); }
int AgrandaTuberia(int, size_t) { return NoHay(); }
int CapacidadTuberia(int) { return NoHay(); }
int PorLeer(int, int&) { return NoHay(); }
int FichaEn(const char*, Ficha&, bool) { return NoHay(); }
int LeeEnlace(const char*, std::string&, size_t) { return NoHay(); }
int Borra(const char*) { return NoHay(); }
int Renombra(const char*, const char*) { return NoHay(); }
int CreaCarpeta(const char*) { return NoHay(); }
int PuedeEscribirse(const char*) { return NoHay(); }
int CambiaDirectorio(const char*) { return NoHay(); }
int VuelveADirectorio(int) { return NoHay(); }
bool NombraSinNombre() { return false; }
int Nombra(int, const char*) { return NoHay(); }
std::string RutaDeDescriptor(int) { return {}; }
const char* RutaEntradaEstandar() { return ""; }
bool EnSistemaDeProcesos(const std::string&) { return false; }
int DescriptorPropioEn(const std::string&, std::string_view) { return -1; }
std::FILE* FlujoDe(int, const char*) {
  errno = ENOSYS;
  return nullptr;
}
int DescriptorDe(std::FILE*) { return NoHay(); }
void DescartaPendiente(std::FILE*) {}

ListaCarpeta::~ListaCarpeta() = default;
int ListaCarpeta::Abre(const std::string&) { return ENOSYS; }
bool ListaCarpeta::Siguiente(std::string&, Tipo&) { return NoHay() == 0; }
int ListaCarpeta::FichaDeEntrada(const std::string&, Ficha&, bool) const { return NoHay(); }

}  // namespace zev::so
