// The one shared program state of each program, for nodes that use a
// program without uniforms of their own.
#pragma once

#include "foundation/Map.h"

namespace kite {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
 public:
  static GLProgramStateCache* getInstance();
  static void destroyInstance();

  // Made and kept on the first request for the program; not autoreleased.
  GLProgramState* getGLProgramState(GLProgram* program);
  void removeAllGLProgramState();

 private:
  GLProgramStateCache() = default;
  ~GLProgramStateCache() = default;

  Map<GLProgram*, GLProgramState*> _glProgramStates;

  static GLProgramStateCache* s_instance;
};

}  // namespace kite
