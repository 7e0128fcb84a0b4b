# The web page's toolchain: Debian's Emscripten, compiling C++ to WebAssembly.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc's JavaScript optimizer needs Debian's acorn, which a Node.js from outside Debian does not
# look for where Debian installs it; Debian's own Node.js finds it there anyway.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
