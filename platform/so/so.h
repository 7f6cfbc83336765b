// The one seam to the operating system: everything outside platform/so/
// reaches the system through these headers, with one implementation per
// system chosen at build time (so_posix.cpp; so_windows_*.cpp with
// windows_texto.h).
#pragma once
#include "platform/so/archivos.h"
#include "platform/so/procesos.h"
#include "platform/so/sistema.h"
