# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads). The runtime is
# linked statically, so pelmar.exe needs no MinGW DLLs beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELMAR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PELMAR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELMAR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PELMAR_MINGW_TRIPLET}-windres)

# Libraries and packages come from the MinGW tree and the prefixes the caller names
# (the static Qt, GoogleTest); programs such as moc run from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${PELMAR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine.
find_program(PELMAR_WINE NAMES wine wine64)
if(PELMAR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PELMAR_WINE})
endif()
