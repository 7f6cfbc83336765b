// User locale store: the date separator and the short-date format the
// program reads at sign-in, forces, and restores at exit. In-process, seeded
// from the environment's LC_TIME.
#pragma once
#include <cstdint>
#include <string>

namespace zev {

enum : int { LOCALE_SDATE = 29, LOCALE_SSHORTDATE = 31 };

class AlmacenLocale {
 public:
  // Seeded from LC_ALL / LC_TIME / LANG of the environment.
  AlmacenLocale();
  AlmacenLocale(std::string separador, std::string formatoCorto);

  int32_t GetUserDefaultLCID() const { return lcid_; }
  // False when the item is unknown or the locale is not this one.
  bool GetLocaleInfo(int32_t lcid, int item, std::string& valor) const;
  bool SetLocaleInfo(int32_t lcid, int item, const std::string& valor);

  // Test seams: make reads or writes fail.
  bool fallarLecturas = false;
  bool fallarEscrituras = false;

 private:
  int32_t lcid_ = 0x280a;  // user default locale identifier
  std::string separador_;
  std::string formatoCorto_;
};

}  // namespace zev
