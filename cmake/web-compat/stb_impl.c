/* The browser build's stb_truetype and stb_image_write: the desktop links Debian's libstb, compiled for the
   host only, so the web build compiles the implementations from the same headers once, here (cmake/web.cmake). */
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
