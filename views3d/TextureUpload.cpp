// The texture upload shared by the OpenGL views.
#include "views3d/TextureUpload.h"

#include <GL/gl.h>

// Turns one block of RGB bytes into a new texture, which is still bound on return.
unsigned int UploadTexels(const std::uint8_t* texels, int w, int h, bool resetUnpack)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are 3 x w bytes without padding; the default alignment of 4 would misread a width such
    // as 5.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (resetUnpack) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, 3, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return name;
}
