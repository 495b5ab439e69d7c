/*
 * Copies RGBA pixels into a new OpenGL texture and returns its name, which the caller then owns,
 * as nothing here deletes it.
 */
#include "ui/widgets/picture_texture.h"

#include <GL/gl.h>
#include <SDL.h>

namespace calvera::ui {

std::uint32_t upload_rgba_texture(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
                                  TextureSampling sampling)
{
    if (!SDL_GL_GetCurrentContext())
        return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    // Read before the new texture is bound, so the earlier binding can be restored at the end.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, name);
    const GLint filter = sampling == TextureSampling::Exact ? GL_NEAREST : GL_LINEAR;
    // The default minifying filter needs mipmaps; with only level 0 uploaded, the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return name;
}

}
