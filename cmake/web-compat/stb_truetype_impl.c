/* The browser build's stb_truetype: the desktop links Debian's libstb, compiled for the host only, so the
   web build compiles the implementation from the same header once, here (cmake/web.cmake). */
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
