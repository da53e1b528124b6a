// The texture upload shared by the OpenGL views.
#pragma once
#include <cstdint>

// Creates a texture name, binds it and uploads w x h RGB texels with linear
// filters and no mipmaps. Needs the caller's context current. `resetUnpack`
// also zeroes row length and skips, which other code may have left set.
// Returns the new name.
unsigned int UploadTexels(const std::uint8_t* texels, int w, int h, bool resetUnpack);
