/*
 * Keeps one GLProgramState per GLProgram in a process-wide cache that is created on first use.
 * getGLProgramState returns the stored state when there is one, and otherwise builds, initialises
 * and stores a new one. removeAllGLProgramState and destroyInstance are the only ways shown to
 * drop entries.
 */
#include "renderer/GLProgramStateCache.h"

#include <new>

#include "renderer/GLProgramState.h"

namespace kite {

GLProgramStateCache* GLProgramStateCache::s_instance = nullptr;

GLProgramStateCache* GLProgramStateCache::getInstance() {
  // The nothrow new can leave s_instance null, and then this call returns null.
  if (!s_instance) s_instance = new (std::nothrow) GLProgramStateCache();
  return s_instance;
}

void GLProgramStateCache::destroyInstance() {
  delete s_instance;
  s_instance = nullptr;
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program) {
  if (!program) return nullptr;
  const auto found = _glProgramStates.find(program);
  if (found != _glProgramStates.end()) return found->second;

  auto* state = new (std::nothrow) GLProgramState();
  if (!state) return nullptr;
  state->init(program);
  _glProgramStates.insert(program, state);
  // Drops the reference taken by new, so the state lives on only for as long as the map keeps it.
  state->release();
  return state;
}

void GLProgramStateCache::removeAllGLProgramState() { _glProgramStates.clear(); }

}  // namespace kite
