# Cross build of the Windows program on Linux with mingw-w64: Debian's
# g++-mingw-w64-x86-64 in its POSIX thread model, which GoogleTest needs.
# The programs it builds run on 64-bit Windows, and under Wine for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PAGLOOM_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PAGLOOM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PAGLOOM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PAGLOOM_MINGW_PREFIX}-windres)
set(CMAKE_AR ${PAGLOOM_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${PAGLOOM_MINGW_PREFIX}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${PAGLOOM_MINGW_PREFIX}-objdump CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${PAGLOOM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is linked statically: the C++ runtime goes inside the .exe,
# so nothing has to lie beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# -O2 rather than -O3 for Release: at -O3, g++ 12 reports a false
# -Wrestrict inside std::string's concatenation, and warnings are errors.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the Release build")

# Test programs run under Wine, in the prefix of the run.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine_env.sh run)
