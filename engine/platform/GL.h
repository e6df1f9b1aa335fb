// The platform's OpenGL ES 2.0 interface, with the extension prototypes
// (vertex array objects among them). Engine code includes this, never the
// GL headers themselves.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// Draws, clears and render buffer storage go through GL::drawArrays and the
// rest (platform/GLDraw.h), which keep a record of what the depth and stencil
// buffers hold; a plain call, or storage and discards made around them,
// would leave it wrong.
#ifndef KT_GL_PLAIN_DRAWS
#pragma GCC poison glDrawArrays glDrawElements glClear glRenderbufferStorage glDeleteRenderbuffers
#pragma GCC poison glRenderbufferStorageMultisampleEXT glRenderbufferStorageMultisampleIMG
#pragma GCC poison glRenderbufferStorageMultisampleAPPLE glDiscardFramebufferEXT
#endif
