// The platform's OpenGL ES 2.0 interface, with the extension prototypes
// (vertex array objects among them). Engine code includes this, never the
// GL headers themselves.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
