# SPDX-FileCopyrightText: 2026 the Dunmarrow developers
# SPDX-License-Identifier: MIT

# Cross-building for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686).
#
#   cmake -S . -B build-windows/game -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
#         -DDUNMARROW_WINDOWS_DEPS=/path/to/prefix
#
# DUNMARROW_WINDOWS_DEPS is the prefix holding the cross-built FreeType and
# Allegro (scripts/build-windows makes it). Only that prefix and the MinGW
# sysroot are searched, so the host's own Allegro is never picked up.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(mingw_triplet i686-w64-mingw32)
# The win32 thread model: nothing here uses C++ threads, and it needs no
# winpthread DLL beside the game.
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-win32)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-win32)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

# Try-compiles run this file again in a fresh project; hand them the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DUNMARROW_WINDOWS_DEPS)
if(NOT DUNMARROW_WINDOWS_DEPS AND DEFINED ENV{DUNMARROW_WINDOWS_DEPS})
    set(DUNMARROW_WINDOWS_DEPS $ENV{DUNMARROW_WINDOWS_DEPS})
endif()

set(CMAKE_FIND_ROOT_PATH ${DUNMARROW_WINDOWS_DEPS} /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks in the cross prefix only.
if(DUNMARROW_WINDOWS_DEPS)
    set(ENV{PKG_CONFIG_LIBDIR} ${DUNMARROW_WINDOWS_DEPS}/lib/pkgconfig)
else()
    set(ENV{PKG_CONFIG_LIBDIR} /usr/${mingw_triplet}/lib/pkgconfig)
endif()
set(ENV{PKG_CONFIG_PATH} "")
