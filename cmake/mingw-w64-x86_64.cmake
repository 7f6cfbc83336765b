# Cross build for 64-bit Windows with Debian's MinGW-w64 compiler (posix thread
# model: std::thread and std::mutex).
#
# Alone it builds the dependencies (scripts/windows/deps.sh). With ZEV_WINDEPS
# set to the dependency cache that script prints (-DZEV_WINDEPS=<folder>, or
# the environment variable of that name) it also finds OpenSSL (static
# libcrypto), libzip (pkg-config), Berkeley DB, GoogleTest, nlohmann json and Qt
# there, and runs the programs it builds (tests, gtest_discover_tests) under
# Wine: the caller sets Wine's environment first (scripts/windows/wine.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEV_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZEV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT ZEV_WINDEPS AND DEFINED ENV{ZEV_WINDEPS})
  set(ZEV_WINDEPS "$ENV{ZEV_WINDEPS}")
endif()
if(ZEV_WINDEPS)
  if(NOT EXISTS "${ZEV_WINDEPS}/clave.txt")
    message(FATAL_ERROR "ZEV_WINDEPS=${ZEV_WINDEPS} is not a dependency cache of scripts/windows/deps.sh")
  endif()
  # try_compile projects read this file again.
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEV_WINDEPS)

  list(APPEND CMAKE_FIND_ROOT_PATH "${ZEV_WINDEPS}")
  foreach(dep openssl libzip db gtest json qt6)
    list(APPEND CMAKE_PREFIX_PATH "${ZEV_WINDEPS}/${dep}")
  endforeach()

  set(OPENSSL_ROOT_DIR "${ZEV_WINDEPS}/openssl")
  set(OPENSSL_USE_STATIC_LIBS TRUE)

  # Only the cross .pc files: libzip's and the MinGW ones (zlib).
  set(PKG_CONFIG_EXECUTABLE /usr/bin/${ZEV_MINGW_TRIPLET}-pkg-config)
  set(ENV{PKG_CONFIG_LIBDIR} "${ZEV_WINDEPS}/libzip/lib/pkgconfig:/usr/${ZEV_MINGW_TRIPLET}/lib/pkgconfig")

  # moc, rcc and uic: Debian's host tools of the same Qt version.
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/wine)
endif()
