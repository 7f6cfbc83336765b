// dqvexe entrada base "columnas" salida
//
// Finds duplicate keys in a "|"-separated data file. The lines are sorted by
// the key built from the chosen columns (in memory, past a budget through
// temporary runs beside the database); the first line of each key in input
// order is stored in a btree file, in key order, and every later line with
// that key is copied, as read, to the output, in input order (Repetidas:
// within a sixteenth of the sort budget beside it; past that, an input file
// is read again at the end and checked by content, a pipe's lines go through
// temporary runs). Prints "Dup=n" and ends with n (capped at 254), or with -1
// when the run cannot be done (a file it cannot read or write, a thread it
// cannot make, memory that runs out ...), and then leaves no output file,
// so that a failed run never reads as "no duplicates" nor as an earlier
// run's answer (in a folder that takes no new file, where no output can be
// made, the earlier output is emptied and the run fails). The output gets its
// name only when it is complete, so a run that is killed leaves none either;
// a failed run leaves no database. Only a run refused for two paths of one
// file (below) leaves every file as it was, an earlier output included.
// Each path is classified once, as the run starts (what it names, and
// its identity), and every later step is handed that answer: a look before
// a removal or a naming compares what is there with that identity. Two of
// the paths that lead to one file, to one FIFO or to one file yet to be
// made (however named: a link, a hard link, a descriptor) are refused
// before anything is opened or removed: -1 with a message naming both, every
// file as it was. One device as input and output is no such pair (a
// terminal as /dev/stdin and /dev/stdout).
// An output that names a FIFO or a device (/dev/null) is written into as
// the run goes, as opening it for writing does; one that leads, through any
// links, to a descriptor (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N) is written through the descriptor the shell or caller
// set up (so "> file" and ">> file" hold the duplicates, then "Dup=n"), or,
// another process's, opened for appending. Neither is ever truncated,
// removed or replaced: a failed run just stops writing, and a reader that
// is gone fails the run. SIGPIPE is held back for each of the run's own
// writes alone: one another process sends ends dqvexe as it comes, and the
// output it had not named is never named. A socket cannot be opened. A
// symbolic link stays a link: the file it names is the output, named in
// that file's folder. Only a regular file is ever removed or replaced, and
// never the input; where standard output is the input or the database the
// messages and the count go to standard error. The database is a regular
// file or nothing (through a link, the file it names, the link staying, the
// temporary runs beside it); anything else (a FIFO, a device, a
// descriptor) is refused and left as it was.
//
// Memory: the whole process stays within the sort budget (PresupuestoOrden),
// its sixteenth for the repeated lines, and a fixed base of 14 MB: the
// program and its libraries, the input's read buffer, a run's write buffer,
// the merges' smallest read buffers, and then, once the sort holds only
// half its budget, the database's cache and the loader's two bulk buffers.
// This holds at every budget and for any number and length of lines: a
// line of up to the read buffer's megabyte costs nothing more, a longer one
// a few times its length, and one whose text is longer than any record's
// (zev::kLineaMaxima, 4 MiB) is no record: read past, never held, keyed or
// written. Nothing kept grows with the lines read, so the budget has no
// floor, and a small one costs time only. The input is read once, to its end,
// whatever it is (a file, a pipe, /dev/stdin); only a regular file is read
// again, for the repeated lines past their share.
#include "keycheck/common/duplicados.h"

int main(int argc, char** argv) { return zev::keycheck::CorreDqvexe(argc, argv, nullptr); }
