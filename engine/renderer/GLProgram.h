// One linked GLSL ES program: compiles its two shaders behind the engine's
// prologue, binds the fixed attribute locations, records its attributes and
// user uniforms, and sends uniforms through a per-location cache of the last
// value sent so that an unchanged value costs no GL call.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/Ref.h"

namespace kite {

class Mat4;

// One active vertex input as parseVertexAttribs records it: index is the location GL reports, size
// and type come from glGetActiveAttrib.
struct VertexAttrib {
  uint32_t index = 0;
  int32_t size = 0;
  uint32_t type = 0;
  std::string name;
};

// One user uniform from parseUniforms; name has any array suffix cut off, and location stays -1
// unless GL finds that name.
struct Uniform {
  int32_t location = -1;
  int32_t size = 0;
  uint32_t type = 0;
  std::string name;
};

// Reference counted through Ref; the create functions return an autoreleased, linked object with
// its built-ins looked up, while an object built by hand must call an init, then link, then
// updateUniforms before use.
class GLProgram : public Ref {
 public:
  // Attribute locations: the first seven are bound to their names before every link, while
  // BLEND_WEIGHT and BLEND_INDEX only name slots and their real locations come from the link.
  enum {
    VERTEX_ATTRIB_POSITION = 0,
    VERTEX_ATTRIB_COLOR,
    VERTEX_ATTRIB_TEX_COORD,
    VERTEX_ATTRIB_TEX_COORD1,
    VERTEX_ATTRIB_TEX_COORD2,
    VERTEX_ATTRIB_TEX_COORD3,
    VERTEX_ATTRIB_NORMAL,
    VERTEX_ATTRIB_BLEND_WEIGHT,
    VERTEX_ATTRIB_BLEND_INDEX,
    VERTEX_ATTRIB_MAX,
  };

  // Slots of the built-in uniforms, in lookup order.
  enum {
    // Each slot's value also selects its name in kBuiltinUniformNames, and the four sampler slots
    // must stay consecutive because updateUniforms reaches them as UNIFORM_SAMPLER0 + unit.
    UNIFORM_AMBIENT_COLOR = 0,
    UNIFORM_P_MATRIX,
    UNIFORM_MV_MATRIX,
    UNIFORM_MVP_MATRIX,
    UNIFORM_NORMAL_MATRIX,
    UNIFORM_TIME,
    UNIFORM_SIN_TIME,
    UNIFORM_COS_TIME,
    UNIFORM_RANDOM01,
    UNIFORM_SAMPLER0,
    UNIFORM_SAMPLER1,
    UNIFORM_SAMPLER2,
    UNIFORM_SAMPLER3,
    UNIFORM_MAX,
  };

  // Names of the stock programs; GLProgram itself only defines these strings.
  static const char* SHADER_NAME_POSITION_TEXTURE_COLOR;
  static const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
  static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
  static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
  static const char* SHADER_NAME_POSITION_COLOR;
  static const char* SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE;
  static const char* SHADER_NAME_POSITION_COLOR_NO_MVP;
  static const char* SHADER_NAME_POSITION_TEXTURE;
  static const char* SHADER_NAME_POSITION_TEXTURE_U_COLOR;
  static const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
  // The same pixels from vertices the renderer's batch already placed.
  static const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR_NO_MVP;
  static const char* SHADER_NAME_POSITION_U_COLOR;
  static const char* SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
  static const char* SHADER_NAME_POSITION_GRAYSCALE;
  static const char* SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
  static const char* SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
  static const char* SHADER_NAME_LABEL_NORMAL;
  static const char* SHADER_NAME_LABEL_OUTLINE;
  static const char* SHADER_3D_POSITION;
  static const char* SHADER_3D_POSITION_TEXTURE;
  static const char* SHADER_3D_SKINPOSITION_TEXTURE;
  static const char* SHADER_3D_POSITION_NORMAL;
  static const char* SHADER_3D_POSITION_NORMAL_TEXTURE;
  static const char* SHADER_3D_SKINPOSITION_NORMAL_TEXTURE;
  static const char* SHADER_3D_PARTICLE_COLOR;
  static const char* SHADER_3D_PARTICLE_TEXTURE;
  static const char* SHADER_3D_SKYBOX;
  static const char* SHADER_3D_TERRAIN;
  static const char* SHADER_CAMERA_CLEAR;

  // KT_ names count as built-ins: parseUniforms leaves them out of getUniforms, and
  // SHADER_UNIFORMS declares all of them except the ambient colour and the alpha test value.
  static const char* UNIFORM_NAME_AMBIENT_COLOR;
  static const char* UNIFORM_NAME_P_MATRIX;
  static const char* UNIFORM_NAME_MV_MATRIX;
  static const char* UNIFORM_NAME_MVP_MATRIX;
  static const char* UNIFORM_NAME_NORMAL_MATRIX;
  static const char* UNIFORM_NAME_TIME;
  static const char* UNIFORM_NAME_SIN_TIME;
  static const char* UNIFORM_NAME_COS_TIME;
  static const char* UNIFORM_NAME_RANDOM01;
  static const char* UNIFORM_NAME_SAMPLER0;
  static const char* UNIFORM_NAME_SAMPLER1;
  static const char* UNIFORM_NAME_SAMPLER2;
  static const char* UNIFORM_NAME_SAMPLER3;
  static const char* UNIFORM_NAME_ALPHA_TEST_VALUE;

  // Vertex input names; the first seven go with the VERTEX_ATTRIB locations above.
  static const char* ATTRIBUTE_NAME_POSITION;
  static const char* ATTRIBUTE_NAME_COLOR;
  static const char* ATTRIBUTE_NAME_TEX_COORD;
  static const char* ATTRIBUTE_NAME_TEX_COORD1;
  static const char* ATTRIBUTE_NAME_TEX_COORD2;
  static const char* ATTRIBUTE_NAME_TEX_COORD3;
  static const char* ATTRIBUTE_NAME_NORMAL;
  static const char* ATTRIBUTE_NAME_BLEND_WEIGHT;
  static const char* ATTRIBUTE_NAME_BLEND_INDEX;

  // The text ahead of every shader's own source after the precision line.
  static const char* SHADER_UNIFORMS;

  GLProgram();
  ~GLProgram() override;

  // Null when allocation, compilation or linking fails.
  static GLProgram* createWithByteArrays(const char* vShaderByteArray,
                                         const char* fShaderByteArray);
  // compileTimeDefines is a ';'-separated list, and each entry becomes one #define line ahead of
  // both stages' sources.
  static GLProgram* createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                         const std::string& compileTimeDefines);
  static GLProgram* createWithFilenames(const std::string& vShaderFilename,
                                        const std::string& fShaderFilename);
  static GLProgram* createWithFilenames(const std::string& vShaderFilename,
                                        const std::string& fShaderFilename,
                                        const std::string& compileTimeDefines);

  // A null array skips that stage; the program is not usable until link and updateUniforms follow.
  bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
  bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                          const std::string& compileTimeDefines);
  bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
  bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                         const std::string& compileTimeDefines);

  // False (with the GL's info log logged) when the program does not link.
  bool link();
  // Looks up the built-in uniforms and sets the samplers; needs a linked program and leaves it
  // current.
  void updateUniforms();
  // Forgets the GL objects (taken to be gone with their context) and the
  // uniform cache, so the object can be initialised and linked again.
  void reset();

  // Every uniform setter writes to the current program, so call this first.
  void use();
  void setUniformsForBuiltins();
  // Sends projection, model-view, their product, the normal matrix, time and random values, each
  // only if the shader uses it.
  void setUniformsForBuiltins(const Mat4& modelView);

  // True when the bytes differ from those last sent to the location.
  bool updateUniformLocation(int32_t location, const void* data, unsigned int bytes);

  // Each setter goes through updateUniformLocation and ignores negative locations; count is the
  // number of elements, not of single floats or ints.
  void setUniformLocationWith1i(int32_t location, int32_t i1);
  void setUniformLocationWith2iv(int32_t location, const int32_t* ints, unsigned int count);
  void setUniformLocationWith3iv(int32_t location, const int32_t* ints, unsigned int count);
  void setUniformLocationWith4iv(int32_t location, const int32_t* ints, unsigned int count);
  void setUniformLocationWith1f(int32_t location, float f1);
  void setUniformLocationWith2f(int32_t location, float f1, float f2);
  void setUniformLocationWith3f(int32_t location, float f1, float f2, float f3);
  void setUniformLocationWith4f(int32_t location, float f1, float f2, float f3, float f4);
  void setUniformLocationWith1fv(int32_t location, const float* floats, unsigned int count);
  void setUniformLocationWith2fv(int32_t location, const float* floats, unsigned int count);
  void setUniformLocationWith3fv(int32_t location, const float* floats, unsigned int count);
  void setUniformLocationWith4fv(int32_t location, const float* floats, unsigned int count);
  void setUniformLocationWithMatrix2fv(int32_t location, const float* matrices, unsigned int count);
  void setUniformLocationWithMatrix3fv(int32_t location, const float* matrices, unsigned int count);
  void setUniformLocationWithMatrix4fv(int32_t location, const float* matrices, unsigned int count);

  Uniform* getUniform(const std::string& name);
  VertexAttrib* getVertexAttrib(const std::string& name);
  const std::unordered_map<std::string, Uniform>& getUniforms() const { return _userUniforms; }
  const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const {
    return _vertexAttribs;
  }

  int32_t getUniformLocation(const std::string& name) const;
  int32_t getAttribLocation(const std::string& name) const;
  void bindAttribLocation(const std::string& name, uint32_t index) const;
  // slot is unchecked and must be below UNIFORM_MAX; -1 means the shader lacks that uniform.
  int32_t getBuiltinUniformLocation(int slot) const { return _builtInUniforms[slot]; }

  std::string getVertexShaderLog() const;
  std::string getFragmentShaderLog() const;
  virtual std::string getDescription() const;

  uint32_t getProgram() const { return _program; }
  // The program cache's key while the program holds that key's built-in
  // shaders; null for any other (initialising the program again clears it).
  const char* getBuiltinKey() const { return _builtinKey; }
  void setBuiltinKey(const char* key) { _builtinKey = key; }

 protected:
  bool compileShader(uint32_t* shader, uint32_t type, const char* source,
                     const std::string& convertedDefines);
  void bindPredefinedVertexAttribs();
  void parseVertexAttribs();
  void parseUniforms();
  void clearUniformCache();

  // Set by updateUniforms from which built-in locations exist; setUniformsForBuiltins computes
  // only what these flags allow.
  struct Flags {
    bool usesP = false;
    bool usesMV = false;
    bool usesMVP = false;
    bool usesNormal = false;
    bool usesTime = false;
    bool usesRandom = false;
  };

  // A malloc'd copy of the bytes last sent to one location; size is the buffer length, which only
  // grows.
  struct CachedValue {
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
  };

  uint32_t _program = 0;
  const char* _builtinKey = nullptr;
  // Nonzero only between a compile in init and the end of link.
  uint32_t _vertShader = 0;
  uint32_t _fragShader = 0;
  // Locations indexed by UNIFORM_ slot; zero until updateUniforms fills them.
  int32_t _builtInUniforms[UNIFORM_MAX] = {};
  Flags _flags;
  std::unordered_map<std::string, Uniform> _userUniforms;
  std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
  // Keyed by uniform location, which is meaningful only for this program; emptied by every init,
  // by reset and by the destructor.
  std::unordered_map<int32_t, CachedValue> _hashForUniforms;
};

// The info log of a shader object, empty when it has none.
std::string logForOpenGLShader(uint32_t shader);

}  // namespace kite
