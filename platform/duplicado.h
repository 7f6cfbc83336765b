// Duplicate keys within one "|"-separated data file, checked in process.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archivos.h"
#include "platform/cifrado.h"

namespace zev {

struct OpcionesDuplicado {
  // Bytes of memory for the lists the check sorts (24 bytes a line, 32 more
  // a repeated line or one whose key's hash another key has); past it they
  // go through temporary files. The check adds about 2 MiB of read and
  // write buffers.
  size_t memoria = size_t{12} << 20;
  // Hash of a key; null takes the standard one.
  uint64_t (*hash)(std::string_view clave) = nullptr;
  // When it turns true while the file is read, the check stops with
  // run-time error 5 (no report left).
  const std::atomic<bool>* cancelar = nullptr;
  // How the file under check is read; null reads it directly.
  const Lector* lector = nullptr;
  // An open file (without a name, the caller's to name) the report is
  // written into from its current position, instead of a file made at
  // `reporte`, which then only names it in messages; -1: none.
  int reporteEn = -1;
};

// Reads the open file `fd` from its start through `opciones.lector` (its file
// position is neither used nor changed) line by line (LF or CR LF ends a
// line; a last line without an end counts) and writes to `reporte` every
// line whose key an earlier line already had, exactly as read (line end
// included), in file order. The first line with a key is never reported; an
// empty line has no key and is skipped. Returns the number of lines
// reported; `leida` receives the tag (MarcaContenido) of the check's one
// full reading of the file, which every result stands on (left as it was
// when the call raises).
//
// Key: the first `columnas` fields of the line (fields counted from 1; a
// line with fewer fields is keyed by the fields it has, so "a|b" and
// "a|b|" differ only when the key reaches past "b"). `columnas` < 1 keys
// the whole line.
//
// `archivo` names the file in messages; `base` is the scratch-database path
// of the outside interface, and nothing is made there. Temporary files go
// to `dirTemporal` (which must exist) and are gone when the call returns,
// whichever way. The report is always created when the call returns
// (replacing a file of that name): it is written without a name and named
// only when whole, so a check killed midway leaves no report. A call that
// raises leaves no file of that name (one there before is removed). A file
// that cannot be read or written raises its file error (RuntimeError); a
// report that is the file under check (`fd`, or the file at `archivo`), or
// whose name holds anything but a file (a device, a pipe), is refused
// (error 75) and left as it is.
//
// After the full reading, the lines that decide the result are read again
// by offset: those whose key's hash another line has, for their keys, and
// at the end the repeated lines, for the report. Each reading again is
// checked by content, with a keyed sum of lines (SumaDeLineas) whose shares
// of every line, its offset and bytes, are taken during the full reading:
// a line read for its key must have, byte for byte, the share it had then,
// and the lines written to the report must be the repeated lines as the
// full reading found them (the sum of their shares and their count). A
// difference raises ArchivoCambiado (error 75, naming `archivo`).
//
// What the check cannot see: a change to a line it does not read again,
// which leaves the result that of the full reading (the one `leida` names).
//
// A pure function of its arguments and the files: calls may run on several
// threads at once.
int32_t ValidaDuplicado(int fd, const std::string& archivo, const std::string& base, int32_t columnas,
                        const std::string& reporte, const std::string& dirTemporal, Marca& leida,
                        const OpcionesDuplicado& opciones = {});

// The same with the key made of the fields the caller names (numbers from
// 0, in the order given; a field the line lacks counts as absent, which
// differs from an empty field). An empty list keys the whole line.
int32_t ValidaDuplicado(int fd, const std::string& archivo, const std::string& base,
                        const std::vector<int>& columnas, const std::string& reporte,
                        const std::string& dirTemporal, Marca& leida, const OpcionesDuplicado& opciones = {});

// Both on the file at `archivo`, opened here (a file that cannot be opened
// raises its error); the tag is not kept.
int32_t ValidaDuplicado(const std::string& archivo, const std::string& base, int32_t columnas,
                        const std::string& reporte, const std::string& dirTemporal,
                        const OpcionesDuplicado& opciones = {});
int32_t ValidaDuplicado(const std::string& archivo, const std::string& base, const std::vector<int>& columnas,
                        const std::string& reporte, const std::string& dirTemporal,
                        const OpcionesDuplicado& opciones = {});

}  // namespace zev
