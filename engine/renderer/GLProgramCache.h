// The process-wide registry of linked programs by key: the built-in programs
// compiled from the sources in the executable (on their first lookup),
// programs other parts add, and programs loaded on first lookup from
// "shader/<key>.vsh" and ".fsh".
#pragma once

#include <string>
#include <unordered_map>

#include "foundation/Ref.h"

namespace kite {

class EventDispatcher;
class EventListenerCustom;
class GLProgram;

class GLProgramCache : public Ref {
 public:
  static GLProgramCache* getInstance();
  static void destroyInstance();

  GLProgramCache();
  ~GLProgramCache() override;

  bool init();
  void loadDefaultGLPrograms();
  // Rebuilds the built-in programs in place after the GL context was recreated.
  void reloadDefaultGLPrograms();
  void reloadDefaultGLProgramsRelativeToLights();

  // The program under the key; a key never seen is loaded from its shader
  // files, and one whose files fail stays registered with no program.
  GLProgram* getGLProgram(const std::string& key);
  void addGLProgram(GLProgram* program, const std::string& key);

  std::string getShaderMacrosForLight() const;

 private:
  void loadDefaultGLProgram(GLProgram* program, int type);
  void reloadLoadedProgram(int type);

  std::unordered_map<std::string, GLProgram*> _programs;
  EventListenerCustom* _configListener = nullptr;  // retained
  WeakRef<EventDispatcher> _configDispatcher;
};

}  // namespace kite
