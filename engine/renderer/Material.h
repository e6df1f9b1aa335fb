// How a mesh is drawn: techniques of passes, one technique current, read
// from a material file, a parsed properties tree or one program state.
#pragma once

#include <string>

#include "foundation/Vector.h"
#include "renderer/RenderState.h"
#include "renderer/Technique.h"

namespace kite {

class GLProgramState;
class Node;
class Pass;
class Properties;

class Material : public RenderState {
 public:
  // Null when the path does not resolve.
  static Material* createWithFilename(const std::string& path);
  static Material* createWithProperties(Properties* materialProperties);
  static Material* createWithGLStateProgram(GLProgramState* programState);

  const std::string& getName() const { return _materialName; }
  void setName(const std::string& name) { _materialName = name; }

  Technique* getTechnique() const { return _currentTechnique; }
  const Vector<Technique*>& getTechniques() const { return _techniques; }
  ssize_t getTechniqueCount() const { return _techniques.size(); }
  Technique* getTechniqueByIndex(ssize_t index) const { return _techniques.at(index); }
  Technique* getTechniqueByName(const std::string& name) const;
  void setTechnique(const std::string& name);
  void addTechnique(Technique* technique);

  Node* getTarget() const { return _target; }
  void setTarget(Node* target) { _target = target; }
  // The target's program state, which passes without their own draw with;
  // null without a target. The nodes install how a node's state is read.
  GLProgramState* getTargetProgramState() const;
  using TargetProgramStateReader = GLProgramState* (*)(const Node* target);
  static void setTargetProgramStateReader(TargetProgramStateReader reader);

  Material* clone() const;

 protected:
  Material() = default;
  ~Material() override;

  bool initWithFile(const std::string& path);
  bool initWithGLProgramState(GLProgramState* state);

  bool parseProperties(Properties* materialProperties);
  bool parseTechnique(Properties* techniqueProperties);
  bool parsePass(Technique* technique, Properties* passProperties);
  bool parseShader(Pass* pass, Properties* shaderProperties);
  bool parseSampler(GLProgramState* state, Properties* samplerProperties);
  bool parseUniform(GLProgramState* state, Properties* properties, const char* name);
  void parseRenderState(RenderState* renderState, Properties* properties);

  std::string _materialName;
  Vector<Technique*> _techniques;
  Technique* _currentTechnique = nullptr;
  Node* _target = nullptr;  // not retained
  static TargetProgramStateReader s_targetProgramStateReader;
};

}  // namespace kite
