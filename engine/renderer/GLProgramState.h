// One use of a GL program: the values its user uniforms and vertex
// attributes take for a draw. Values are stored without GL calls and sent on
// apply through the program's uniform cache, so many states share a program.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Ref.h"

namespace kite {

class GLProgram;
class Mat4;
class Node;
class Texture2D;
class Vec2;
class Vec3;
class Vec4;
struct Uniform;
struct VertexAttrib;

// Holds what one uniform of a state is set to: the setters fill the union or _callback, and
// apply() takes no arguments because the uniform and program it needs are stored here.
class UniformValue {
 public:
  UniformValue();
  UniformValue(Uniform* uniform, GLProgram* glprogram);

  void setInt(int value);
  void setFloat(float value);
  // An array can appear in the union only as floatv, which is a pointer and a count; no member of
  // the union holds more than 16 floats.
  void setFloatv(ssize_t size, const float* pointer);
  void setVec2(const Vec2& value);
  void setVec2v(ssize_t size, const Vec2* pointer);
  void setVec3(const Vec3& value);
  void setVec3v(ssize_t size, const Vec3* pointer);
  void setVec4(const Vec4& value);
  void setVec4v(ssize_t size, const Vec4* pointer);
  void setMat4(const Mat4& value);
  void setTexture(uint32_t textureId, uint32_t textureUnit);
  void setCallback(const std::function<void(GLProgram*, Uniform*)>& callback);

  void apply();

  const Uniform* getUniform() const { return _uniform; }
  // Reads tex.textureUnit out of the union whatever was written last, so the result means
  // something only after setTexture.
  uint32_t getTextureUnit() const { return _value.tex.textureUnit; }

 private:
  friend class GLProgramState;
  // Tags the stored form. The union's members share storage, so only the member written last can
  // be read back meaningfully.
  enum class Type : int32_t { VALUE = 0, POINTER = 1, CALLBACK_FN = 2 };

  Uniform* _uniform = nullptr;
  GLProgram* _glprogram = nullptr;
  Type _type = Type::VALUE;
  // Sized by its largest member, the 16 floats of matrixValue; tex and floatv overlay the same
  // bytes.
  union {
    int intValue;
    float floatValue;
    float v2Value[2];
    float v3Value[3];
    float v4Value[4];
    float matrixValue[16];
    struct {
      uint32_t textureId;
      uint32_t textureUnit;
    } tex;
    struct {
      const float* pointer;
      ssize_t size;
    } floatv;
  } _value;
  // Kept outside the union because std::function has a non-trivial destructor, and a union member
  // would need hand-written code to run it.
  std::function<void(GLProgram*, Uniform*)> _callback;
};

// Holds one attribute's glVertexAttribPointer-style arguments (size, type, normalized, stride,
// pointer) or a callback that receives the VertexAttrib.
class VertexAttribValue {
 public:
  VertexAttribValue();
  explicit VertexAttribValue(VertexAttrib* vertexAttrib);

  void setPointer(int32_t size, uint32_t type, bool normalized, int32_t stride, void* pointer);
  void setCallback(const std::function<void(VertexAttrib*)>& callback);
  void apply();

  bool isEnabled() const { return _enabled; }
  const VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }

 private:
  friend class GLProgramState;

  VertexAttrib* _vertexAttrib = nullptr;
  // Both flags start false, so a new value neither uses a callback nor counts as enabled until a
  // setter changes them.
  bool _useCallback = false;
  bool _enabled = false;
  struct {
    int32_t size = 0;
    uint32_t type = 0;
    // Stored as a byte rather than a bool, the same way GL's GLboolean is.
    uint8_t normalized = 0;
    int32_t stride = 0;
    void* pointer = nullptr;
  } _value;
  std::function<void(VertexAttrib*)> _callback;
};

// Reference-counted through Ref. GLProgramStateCache keeps one of these per program for nodes that
// have no uniforms of their own.
class GLProgramState : public Ref {
 public:
  // Turns a uniform's binding text into a value once the state has a node.
  // A resolver joins the process-wide list while it exists.
  class AutoBindingResolver {
   public:
    AutoBindingResolver();
    virtual ~AutoBindingResolver();
    // Pure virtual: each subclass decides which binding texts it turns into values for the named
    // uniform of the given state.
    virtual bool resolveAutoBinding(GLProgramState* state, Node* node, const std::string& uniform,
                                    const std::string& autoBinding) = 0;
  };

  // Texture units below this belong to the built-in samplers.
  static constexpr int FIRST_FREE_TEXTURE_UNIT = 4;

  static GLProgramState* create(GLProgram* glprogram);
  static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);
  static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);
  static GLProgramState* getOrCreateWithShaders(const std::string& vertexShader,
                                                const std::string& fragShader,
                                                const std::string& compileTimeDefines);

  GLProgramState();
  ~GLProgramState() override;

  bool init(GLProgram* glprogram);
  GLProgramState* clone() const;

  void apply(const Mat4& modelView);
  void applyGLProgram(const Mat4& modelView);
  void applyAttributes(bool applyAttribFlags = true);
  void applyUniforms();

  void setGLProgram(GLProgram* glprogram);
  GLProgram* getGLProgram() const { return _glprogram; }
  void resetGLProgram();

  uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
  // Converts the unsigned container size to ssize_t, the same signed type the v-setters use for
  // their size arguments.
  ssize_t getVertexAttribCount() const { return static_cast<ssize_t>(_attributes.size()); }
  ssize_t getUniformCount() const { return static_cast<ssize_t>(_uniforms.size()); }

  void setVertexAttribPointer(const std::string& name, int32_t size, uint32_t type,
                              bool normalized, int32_t stride, void* pointer);

  void setUniformInt(const std::string& uniformName, int value);
  void setUniformFloat(const std::string& uniformName, float value);
  void setUniformFloatv(const std::string& uniformName, ssize_t size, const float* pointer);
  void setUniformVec2(const std::string& uniformName, const Vec2& value);
  void setUniformVec2v(const std::string& uniformName, ssize_t size, const Vec2* pointer);
  void setUniformVec3(const std::string& uniformName, const Vec3& value);
  void setUniformVec3v(const std::string& uniformName, ssize_t size, const Vec3* pointer);
  void setUniformVec4(const std::string& uniformName, const Vec4& value);
  void setUniformVec4v(const std::string& uniformName, ssize_t size, const Vec4* pointer);
  void setUniformMat4(const std::string& uniformName, const Mat4& value);
  void setUniformTexture(const std::string& uniformName, Texture2D* texture);
  void setUniformTexture(const std::string& uniformName, uint32_t textureId);

  // Location overloads, keyed by int32_t in the same way as _uniforms.
  void setUniformInt(int32_t uniformLocation, int value);
  void setUniformFloat(int32_t uniformLocation, float value);
  void setUniformVec2(int32_t uniformLocation, const Vec2& value);
  void setUniformVec2v(int32_t uniformLocation, ssize_t size, const Vec2* pointer);
  void setUniformVec3(int32_t uniformLocation, const Vec3& value);
  void setUniformVec3v(int32_t uniformLocation, ssize_t size, const Vec3* pointer);
  void setUniformVec4(int32_t uniformLocation, const Vec4& value);
  void setUniformVec4v(int32_t uniformLocation, ssize_t size, const Vec4* pointer);
  void setUniformMat4(int32_t uniformLocation, const Mat4& value);
  void setUniformTexture(int32_t uniformLocation, Texture2D* texture);
  void setUniformTexture(int32_t uniformLocation, uint32_t textureId);

  UniformValue* getUniformValue(const std::string& uniformName);
  UniformValue* getUniformValue(int32_t uniformLocation);
  VertexAttribValue* getVertexAttribValue(const std::string& attributeName);

  void setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding);
  void setNodeBinding(Node* node);
  Node* getNodeBinding() const { return _nodeBinding; }
  void applyAutoBinding(const std::string& uniformName, const std::string& autoBinding);

 private:
  void updateUniformsAndAttributes();
  // The unit the uniform's name keeps, or a new one; -1 when none is left.
  int textureUnitFor(const std::string& uniformName);
  void setTextureOn(UniformValue* value, uint32_t textureId);

  // Starts true, so a new state counts its uniform and attribute tables as out of date.
  bool _uniformAttributeValueDirty = true;
  // Lets the name overloads find their entry in _uniforms through its int32_t key.
  std::unordered_map<std::string, int32_t> _uniformsByName;
  std::unordered_map<int32_t, UniformValue> _uniforms;
  std::unordered_map<std::string, VertexAttribValue> _attributes;
  // Maps a texture uniform's name to the unit it holds, which textureUnitFor hands back on later
  // calls for that name.
  std::unordered_map<std::string, int> _boundTextureUnits;
  // The next unit to give out. It starts at FIRST_FREE_TEXTURE_UNIT, which is 4, so units 0 to 3
  // stay with the built-in samplers.
  int _textureUnitIndex = FIRST_FREE_TEXTURE_UNIT;
  // Bit mask of attribute flags, as getVertexAttribsFlags reports it.
  uint32_t _vertexAttribsFlags = 0;
  GLProgram* _glprogram = nullptr;
  Node* _nodeBinding = nullptr;
  // Maps a uniform name to its binding text, as given to setParameterAutoBinding.
  std::unordered_map<std::string, std::string> _autoBindings;

  // The process-wide list each AutoBindingResolver belongs to while it exists; it holds plain
  // pointers and owns none of them.
  static std::vector<AutoBindingResolver*> _customAutoBindingResolvers;
};

}  // namespace kite
