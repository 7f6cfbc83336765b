// Duplicate keys within one "|"-separated data file, checked in process.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zev {

struct OpcionesDuplicado {
  // Bytes of memory for the lists the check sorts (16 bytes a line, 24 more
  // a repeated line); past it they go through temporary files. The check
  // adds about 2 MiB of read and write buffers.
  size_t memoria = size_t{12} << 20;
  // Hash of a key; null takes the standard one.
  uint64_t (*hash)(std::string_view clave) = nullptr;
  // When it turns true while the file is read, the check stops with
  // run-time error 5 (the report left empty).
  const std::atomic<bool>* cancelar = nullptr;
};

// Reads `archivo` line by line (LF or CR LF ends a line; a last line without
// an end counts) and writes to `reporte` every line whose key an earlier line
// already had, exactly as read (line end included), in file order. The
// first line with a key is never reported; an empty line has no key and is
// skipped. Returns the number of lines reported.
//
// Key: the first `columnas` fields of the line (fields counted from 1; a
// line with fewer fields is keyed by the fields it has, so "a|b" and
// "a|b|" differ only when the key reaches past "b"). `columnas` < 1 keys
// the whole line.
//
// `base` is the scratch-database path of the outside interface; nothing is
// made there. Temporary files go to `dirTemporal` (which must exist) and are
// gone when the call returns, whichever way. The report is always created
// (replacing a file of that name) before the input is read. A file that
// cannot be read or written raises its file error (RuntimeError); a report
// path naming the input is refused.
//
// A pure function of its arguments and the files: calls may run on several
// threads at once.
int32_t ValidaDuplicado(const std::string& archivo, const std::string& base, int32_t columnas,
                        const std::string& reporte, const std::string& dirTemporal,
                        const OpcionesDuplicado& opciones = {});

// The same with the key made of the fields the caller names (numbers from
// 0, in the order given; a field the line lacks counts as absent, which
// differs from an empty field). An empty list keys the whole line.
int32_t ValidaDuplicado(const std::string& archivo, const std::string& base, const std::vector<int>& columnas,
                        const std::string& reporte, const std::string& dirTemporal,
                        const OpcionesDuplicado& opciones = {});

}  // namespace zev
