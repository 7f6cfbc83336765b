// Duplicate keys within one "|"-separated data file, checked in process.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zev {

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
// `base` is the scratch-database path of the outside interface; the check
// runs in memory and creates nothing there. The report is always created
// (replacing a file of that name) before the input is read. A file that
// cannot be read or written raises its file error (RuntimeError).
int32_t ValidaDuplicado(const std::string& archivo, const std::string& base, int32_t columnas,
                        const std::string& reporte);

// The same with the key made of the fields the caller names (numbers from
// 0, in the order given; a field the line lacks counts as absent, which
// differs from an empty field). An empty list keys the whole line.
int32_t ValidaDuplicado(const std::string& archivo, const std::string& base, const std::vector<int>& columnas,
                        const std::string& reporte);

}  // namespace zev
