// Parent/child key integrity between two "|"-separated data files.
//
// RovCheckData(parent file, child file, parent key list, child key list,
//              report of parents without child, report of children without parent)
//
// A key list names 1-based columns, one digit each; "0" and "," are skipped
// ("1,2,0" and "12" both name columns 1 and 2). The key is the named fields
// in list order, joined with "|"; the text after a line's last "|" is a
// field too, and a column past the end reads as empty. Blank lines are not
// records, nor is a line whose text is longer than any record's
// (zev::kLineaMaxima, 4 MiB), which is read past and never held; of parent
// lines with one key only the first counts.
// Each input is read once, to its end: it may be a pipe (a /dev/fd path),
// and it is closed on every way out of the call, so that its writer never
// waits on a reader that is gone.
// Memory: each input is sorted within half the key tools' sort budget
// (PresupuestoOrden: 64 MB, or ZEV_KEYCHECK_MEMORIA), one after the other,
// the orphans within an eighth; the call holds at most the budget and a
// fixed base of 26 MB (the three databases' caches and their loaders'
// buffers among it). This holds at every budget and for any number and
// length of lines: the budget has no floor, a small one costs time only.
// The three database files "kmxpadre.db", "kmxhijo.db" and "kmxhijo2.db"
// are made anew in the current directory once both inputs are read, their
// pages sized by the bytes read, and left there, complete; large files are
// sorted through a temporary file there, unlinked as it is made. Each name
// holds a regular file or nothing: through a link, the file it names is the
// database (made in that file's folder; the link stays); anything else (a
// FIFO, a device, a descriptor, a folder) gives 2 with a message and stays
// as it was.
// Reports hold the offending lines as read, in key order ("\n" added to a
// last line without an end, as to the line stored in a database).
// Result: the number of failed checks, 0 to 2, or -1 for paths refused.
// Both reports are written (empty when their check passed). A report that
// is a regular file, or nothing yet, is named only when complete; reports
// of an earlier call are removed first, so a call that is killed leaves
// none (in a folder that takes no new file they are emptied, and no report
// can be written there). A symbolic link stays a link: the file it names is
// the report. Only a regular file is ever removed or replaced.
// Each path (the inputs, the reports, the three database names) is
// classified once, as the call starts (what it names, and its identity),
// and every later step is handed that answer: a look before a removal or a
// naming compares what is there with that identity. Two of them that lead
// to one file, to one FIFO or to one file yet to be made (however named: a
// link, a hard link, a descriptor), one of them a report or a database, or
// both inputs on one FIFO, give -1 with a message naming both, before
// anything is opened for writing or removed: every file as it was. One
// device given twice is no such pair, nor one regular file as both inputs.
// A report path that names a FIFO or a device is written into as the call
// goes, as opening it for writing does; one that leads, through any links,
// to a descriptor (/proc/self/fd/N, /dev/fd/N, /dev/stdout) is written
// through that descriptor of the caller's (sharing its offset and
// O_APPEND), or, another process's, opened for appending. Neither is ever
// truncated, removed or replaced. The reports are opened in argument order,
// the parents' once both inputs are read: when it is written into as the
// call goes and the children's report is another path, it is closed before
// the children's is opened. A reader of two report FIFOs must read them in
// argument order, each to its end (as "cat parents children" does), or both
// at once. A report whose reader is gone fails its check: SIGPIPE is held
// back on the calling thread for each of the call's writes alone, and only
// the one pending for that thread (the kernel's, for that write) is taken;
// any other (another process's, or one a thread of the caller sends its own
// process) reaches the caller as it comes, and a thread that held SIGPIPE
// back keeps it held back.
// When the check cannot be made at all (an input that cannot be read, a key
// list naming no column or holding another character, a database or
// temporary file failure, a thread that cannot be made, memory that runs
// out) the result is 2 and neither report file exists afterwards, nor any of
// the databases or a file Berkeley DB makes one under ("__db.kmxpadre.db"
// ...); a report that cannot be written counts its check as failed and is
// not left behind. RovCheckFalla says why the call failed where the system
// gave the cause; Berkeley DB's own messages (in English) are not printed.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The library's only exports.
#ifdef _WIN32
#define ROVELINK_API __declspec(dllexport) int32_t
#else
#define ROVELINK_API __attribute__((visibility("default"))) int32_t
#endif

ROVELINK_API RovCheckData(const char* archivoPadre, const char* archivoHijo,
                          const char* columnasPadre, const char* columnasHijo,
                          const char* reportePadres, const char* reporteHijos);

// What dlsym("RovCheckData") gives.
typedef int32_t (*RovCheckDataFn)(const char*, const char*, const char*, const char*,
                                  const char*, const char*);

// Why the last RovCheckData of the calling thread failed, where it failed
// for a cause the system gave: its errno (0 when the call met no such
// failure), and in `archivo` (at most `tamano` bytes, with its final zero)
// the path, as the call named it, of the file it could not read, write or
// name (empty when none is at fault: memory, a thread).
ROVELINK_API RovCheckFalla(char* archivo, uint32_t tamano);
typedef int32_t (*RovCheckFallaFn)(char*, uint32_t);

#ifdef __cplusplus
}
#endif
