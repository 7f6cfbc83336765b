#!/usr/bin/env bash
# Fails when a source outside platform/so/ (the seam to the operating
# system) includes a header of the system or names a path of /proc or /dev:
# every call to the system goes through the seam, so that a second
# implementation of it (Windows) is all another system needs. Tests and
# benchmarks may reach the POSIX side directly; scripts hold no product code.
#   solo_la_costura.sh <source dir>
set -euo pipefail
raiz="${1:-$(dirname "$0")/../..}"
cd "$raiz"

# Headers of POSIX, Linux, glibc and Windows; the C and C++ standard headers
# are not among them.
cabeceras='unistd|fcntl|signal|dirent|pthread|poll|termios|dlfcn|spawn|pwd|grp|malloc|stdio_ext|sched|semaphore'
cabeceras+='|syslog|libgen|fnmatch|glob|ftw|mntent|utime|aio|mqueue|netdb|ifaddrs|wordexp|utmp|(sys|linux|asm|arpa|netinet)/[a-z_/]+'
cabeceras+='|windows|winbase|windef|winnt|winuser|winioctl|winsock2?|ws2tcpip|shlobj|shellapi|shlwapi|io|direct|process|conio'
cabeceras+='|share|fileapi|handleapi|processthreadsapi|synchapi|bcrypt|ntsecapi|psapi|tlhelp32|wincrypt|versionhelpers'
inclusion="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($cabeceras)\\.h[>\"]"
# A path of /proc or /dev written as a string.
ruta='"/(proc|dev)(/|")'

fuentes() {
  find . \( -path ./.git -o -path './build*' -o -path ./tests -o -path ./bench -o -path ./scripts \
    -o -path ./platform/so \) -prune -o -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' \
    -o -name '*.hpp' -o -name '*.inl' \) -print0
}

# The check itself must see what the seam includes and names.
if ! grep -Eiq "$inclusion" platform/so/so_posix.cpp || ! grep -Eq "$ruta" platform/so/so_posix.cpp; then
  echo "solo_la_costura: the patterns find nothing in platform/so/so_posix.cpp: the check is broken" >&2
  exit 2
fi

hallados=$(fuentes | xargs -0 grep -EinH -e "$inclusion" -e "$ruta" || true)
if [[ -n "$hallados" ]]; then
  echo "Outside platform/so/, these lines reach the operating system directly:" >&2
  echo "$hallados" >&2
  echo "Ask the seam (platform/so/) instead." >&2
  exit 1
fi
echo "solo_la_costura: no source outside platform/so/ includes a system header or names /proc or /dev"
