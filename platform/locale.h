// User locale store: the date separator and the short-date format the
// program reads at sign-in, forces, and restores at exit. In-process, seeded
// from the environment's LC_TIME; made with DelUsuario, the user's own
// settings where the system keeps them (Windows), which every program of
// the user then reads.
#pragma once
#include <cstdint>
#include <string>

namespace zev {

enum : int { LOCALE_SDATE = 29, LOCALE_SSHORTDATE = 31 };

class AlmacenLocale {
 public:
  // Seeded from the first non-empty of LC_ALL, LC_TIME, LANG: C/POSIX/unset
  // "/" "MM/dd/yyyy"; territory US "/" "M/d/yyyy"; German "." "dd.MM.yyyy";
  // any other "/" "dd/MM/yyyy".
  AlmacenLocale();
  // The user's settings where the system keeps them (so::HayLocaleDelUsuario:
  // reads and writes go to the system, for the user's default locale);
  // elsewhere the in-process store above.
  struct DelUsuario {};
  explicit AlmacenLocale(DelUsuario);
  AlmacenLocale(const AlmacenLocale&) = default;
  AlmacenLocale& operator=(const AlmacenLocale&) = default;
  virtual ~AlmacenLocale() = default;

  int32_t GetUserDefaultLCID() const { return lcid_; }
  // Only LOCALE_SDATE and LOCALE_SSHORTDATE. False (value untouched) when
  // the item is unknown or the locale is not this one (the system's
  // settings: when the system's call fails). Virtual: a store whose calls
  // fail can stand in for this one.
  virtual bool GetLocaleInfo(int32_t lcid, int item, std::string& valor) const;
  virtual bool SetLocaleInfo(int32_t lcid, int item, const std::string& valor);

 private:
  int32_t lcid_ = 0x280a;  // user default locale identifier
  bool delSistema_ = false;  // the items live in the system's settings
  std::string separador_;
  std::string formatoCorto_;
};

}  // namespace zev
