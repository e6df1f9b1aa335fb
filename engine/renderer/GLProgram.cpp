/*
 * Builds and drives one GL shader program. The create functions run initWithByteArrays, directly
 * or through initWithFilenames, which compiles each stage and attaches it. Then link binds the
 * fixed attribute locations, links, records active attributes and non-KT_ uniforms, and deletes
 * the shader objects. Then updateUniforms looks up the built-in KT_ locations and sets the sampler
 * units. At draw time, after use, setUniformsForBuiltins derives matrices, time and random values
 * from the Director, and every uniform setter passes through updateUniformLocation, which keeps a
 * malloc'd copy of the bytes last sent to each location and skips the GL call when they are
 * unchanged.
 */
#include "renderer/GLProgram.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Mat4.h"
#include "platform/GL.h"
#include "renderer/GLStateCache.h"

namespace kite {

// Names of the engine's stock programs; nothing in this file compiles or looks one up by these
// strings.
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
    "ShaderPositionTextureColorAlphaTest_NoMV";
const char* GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE = "ShaderPositionColorTexAsPointsize";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR_NO_MVP = "ShaderPositionTextureA8Color_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
const char* GLProgram::SHADER_NAME_POSITION_GRAYSCALE = "ShaderUIGrayScale";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* GLProgram::SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
const char* GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";
const char* GLProgram::SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
const char* GLProgram::SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";
const char* GLProgram::SHADER_3D_SKYBOX = "Shader3DSkybox";
const char* GLProgram::SHADER_3D_TERRAIN = "Shader3DTerrain";
const char* GLProgram::SHADER_CAMERA_CLEAR = "ShaderCameraClear";

// Built-in uniform names; their KT_ prefix is what parseUniforms uses to keep them out of the user
// uniform map, and SHADER_UNIFORMS declares all of them except the ambient colour and the alpha
// test value.
const char* GLProgram::UNIFORM_NAME_AMBIENT_COLOR = "KT_AmbientColor";
const char* GLProgram::UNIFORM_NAME_P_MATRIX = "KT_PMatrix";
const char* GLProgram::UNIFORM_NAME_MV_MATRIX = "KT_MVMatrix";
const char* GLProgram::UNIFORM_NAME_MVP_MATRIX = "KT_MVPMatrix";
const char* GLProgram::UNIFORM_NAME_NORMAL_MATRIX = "KT_NormalMatrix";
const char* GLProgram::UNIFORM_NAME_TIME = "KT_Time";
const char* GLProgram::UNIFORM_NAME_SIN_TIME = "KT_SinTime";
const char* GLProgram::UNIFORM_NAME_COS_TIME = "KT_CosTime";
const char* GLProgram::UNIFORM_NAME_RANDOM01 = "KT_Random01";
const char* GLProgram::UNIFORM_NAME_SAMPLER0 = "KT_Texture0";
const char* GLProgram::UNIFORM_NAME_SAMPLER1 = "KT_Texture1";
const char* GLProgram::UNIFORM_NAME_SAMPLER2 = "KT_Texture2";
const char* GLProgram::UNIFORM_NAME_SAMPLER3 = "KT_Texture3";
const char* GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "KT_alpha_value";

// Vertex input names; the first seven are bound to fixed locations before every link.
const char* GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";

// Compiled ahead of every shader's own source, so sources can use these uniforms without declaring
// them.
const char* GLProgram::SHADER_UNIFORMS =
    "uniform mat4 KT_PMatrix;\n"
    "uniform mat4 KT_MVMatrix;\n"
    "uniform mat4 KT_MVPMatrix;\n"
    "uniform mat3 KT_NormalMatrix;\n"
    "uniform vec4 KT_Time;\n"
    "uniform vec4 KT_SinTime;\n"
    "uniform vec4 KT_CosTime;\n"
    "uniform vec4 KT_Random01;\n"
    "uniform sampler2D KT_Texture0;\n"
    "uniform sampler2D KT_Texture1;\n"
    "uniform sampler2D KT_Texture2;\n"
    "uniform sampler2D KT_Texture3;\n"
    "//KT INCLUDES END\n\n";

namespace {

// Indexed by the UNIFORM_ slot enum, so the order here must match that enum; updateUniforms looks
// up each name in turn.
const char* const kBuiltinUniformNames[GLProgram::UNIFORM_MAX] = {
    GLProgram::UNIFORM_NAME_AMBIENT_COLOR, GLProgram::UNIFORM_NAME_P_MATRIX,
    GLProgram::UNIFORM_NAME_MV_MATRIX,     GLProgram::UNIFORM_NAME_MVP_MATRIX,
    GLProgram::UNIFORM_NAME_NORMAL_MATRIX, GLProgram::UNIFORM_NAME_TIME,
    GLProgram::UNIFORM_NAME_SIN_TIME,      GLProgram::UNIFORM_NAME_COS_TIME,
    GLProgram::UNIFORM_NAME_RANDOM01,      GLProgram::UNIFORM_NAME_SAMPLER0,
    GLProgram::UNIFORM_NAME_SAMPLER1,      GLProgram::UNIFORM_NAME_SAMPLER2,
    GLProgram::UNIFORM_NAME_SAMPLER3,
};

// One fixed binding: an attribute name and the location glBindAttribLocation gives it.
struct AttributeLocation {
  const char* name;
  uint32_t index;
};

// Only the first seven are bound; blend weight and index take what the link gives.
const std::vector<AttributeLocation>& predefinedAttributes() {
  // call_once fills the table on first use and makes concurrent first callers wait rather than
  // fill it twice.
  static std::once_flag once;
  static std::vector<AttributeLocation> table;
  std::call_once(once, [] {
    table = {
        {GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION},
        {GLProgram::ATTRIBUTE_NAME_COLOR, GLProgram::VERTEX_ATTRIB_COLOR},
        {GLProgram::ATTRIBUTE_NAME_TEX_COORD, GLProgram::VERTEX_ATTRIB_TEX_COORD},
        {GLProgram::ATTRIBUTE_NAME_TEX_COORD1, GLProgram::VERTEX_ATTRIB_TEX_COORD1},
        {GLProgram::ATTRIBUTE_NAME_TEX_COORD2, GLProgram::VERTEX_ATTRIB_TEX_COORD2},
        {GLProgram::ATTRIBUTE_NAME_TEX_COORD3, GLProgram::VERTEX_ATTRIB_TEX_COORD3},
        {GLProgram::ATTRIBUTE_NAME_NORMAL, GLProgram::VERTEX_ATTRIB_NORMAL},
    };
  });
  return table;
}

// "A;B 1" becomes "#define A\n#define B 1\n".
std::string convertDefines(const std::string& defines) {
  // An empty define string yields no text at all, not a bare #define line.
  if (defines.empty()) return std::string();
  std::string text = "#define " + defines;
  const std::string replacement = "\n#define ";
  size_t pos = 0;
  // The scan resumes after each inserted replacement, so the inserted text is never searched
  // again.
  while ((pos = text.find(';', pos)) != std::string::npos) {
    text.replace(pos, 1, replacement);
    pos += replacement.size();
  }
  text += "\n";
  return text;
}

// GL_INFO_LOG_LENGTH counts the terminator; the extra byte set to '\0' keeps the string terminated
// whatever the driver writes.
std::string programInfoLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  if (length < 1) return std::string();
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  glGetProgramInfoLog(program, length, nullptr, buffer.data());
  buffer[static_cast<size_t>(length)] = '\0';
  return std::string(buffer.data());
}

}  // namespace

// Returns empty for shader 0, which is each shader's value once link has run, so a stage log can
// only be read between init and link.
std::string logForOpenGLShader(uint32_t shader) {
  if (shader == 0) return std::string();
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  if (length < 1) return std::string();
  std::vector<char> buffer(static_cast<size_t>(length) + 1);
  glGetShaderInfoLog(shader, length, nullptr, buffer.data());
  buffer[static_cast<size_t>(length)] = '\0';
  return std::string(buffer.data());
}

GLProgram::GLProgram() = default;

// The shaders are still alive here only if link never ran; the program goes through
// GL::deleteProgram, and the cache's malloc'd buffers are freed last.
GLProgram::~GLProgram() {
  if (_vertShader) glDeleteShader(_vertShader);
  if (_fragShader) glDeleteShader(_fragShader);
  _vertShader = _fragShader = 0;
  if (_program) GL::deleteProgram(_program);
  clearUniformCache();
}

GLProgram* GLProgram::createWithByteArrays(const char* vShaderByteArray,
                                           const char* fShaderByteArray) {
  return createWithByteArrays(vShaderByteArray, fShaderByteArray, std::string());
}

GLProgram* GLProgram::createWithByteArrays(const char* vShaderByteArray,
                                           const char* fShaderByteArray,
                                           const std::string& compileTimeDefines) {
  // nothrow new gives null instead of throwing; the condition then short-circuits, and deleting
  // null does nothing.
  auto* program = new (std::nothrow) GLProgram();
  if (program && program->initWithByteArrays(vShaderByteArray, fShaderByteArray,
                                              compileTimeDefines) &&
      program->link()) {
    // Built-in locations exist only after a successful link, hence this order; an object that
    // fails any step is deleted below and never autoreleased.
    program->updateUniforms();
    program->autorelease();
    return program;
  }
  delete program;
  return nullptr;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename,
                                          const std::string& fShaderFilename) {
  return createWithFilenames(vShaderFilename, fShaderFilename, std::string());
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename,
                                          const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines) {
  // Same sequence as createWithByteArrays, with the sources read from files first.
  auto* program = new (std::nothrow) GLProgram();
  if (program && program->initWithFilenames(vShaderFilename, fShaderFilename,
                                             compileTimeDefines) &&
      program->link()) {
    program->updateUniforms();
    program->autorelease();
    return program;
  }
  delete program;
  return nullptr;
}

bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray) {
  return initWithByteArrays(vShaderByteArray, fShaderByteArray, std::string());
}

bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray,
                                   const std::string& compileTimeDefines) {
  // A fresh init drops any program-cache key, since the new sources need not be that key's
  // shaders.
  _builtinKey = nullptr;
  // The program object is created before compiling, so after a failed compile it is still held in
  // _program and the destructor deletes it.
  _program = glCreateProgram();
  const std::string defines = convertDefines(compileTimeDefines);
  _vertShader = _fragShader = 0;
  // A null array skips that stage, leaving its shader 0 and unattached; after a failed compile the
  // shader object is kept so its info log can be logged.
  if (vShaderByteArray &&
      !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray, defines)) {
    log("GLProgram: the vertex shader does not compile:\n%s",
        logForOpenGLShader(_vertShader).c_str());
    return false;
  }
  if (fShaderByteArray &&
      !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray, defines)) {
    log("GLProgram: the fragment shader does not compile:\n%s",
        logForOpenGLShader(_fragShader).c_str());
    return false;
  }
  if (_vertShader) glAttachShader(_program, _vertShader);
  if (_fragShader) glAttachShader(_program, _fragShader);
  // Cached values belong to the previous program's locations; clearing them makes the next setter
  // calls reach GL.
  clearUniformCache();
  return true;
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename,
                                  const std::string& fShaderFilename) {
  return initWithFilenames(vShaderFilename, fShaderFilename, std::string());
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename,
                                  const std::string& fShaderFilename,
                                  const std::string& compileTimeDefines) {
  // Each name is resolved to a full path before reading; c_str of the strings read is never null,
  // so unlike a null byte array both stages are always compiled here.
  FileUtils* fileUtils = FileUtils::getInstance();
  const std::string vertexSource =
      fileUtils->getStringFromFile(fileUtils->fullPathForFilename(vShaderFilename));
  const std::string fragmentSource =
      fileUtils->getStringFromFile(fileUtils->fullPathForFilename(fShaderFilename));
  return initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str(), compileTimeDefines);
}

bool GLProgram::compileShader(uint32_t* shader, uint32_t type, const char* source,
                              const std::string& convertedDefines) {
  if (!source) return false;
  // Four pieces compiled as one text, in order: the precision line (high for vertex, medium for
  // fragment), the KT_ uniform prologue, the #define lines, then the caller's source; a null
  // length array means each piece is read up to its terminator.
  const char* sources[] = {
      type == GL_VERTEX_SHADER ? "precision highp float;\n precision highp int;\n"
                               : "precision mediump float;\n precision mediump int;\n",
      SHADER_UNIFORMS,
      convertedDefines.c_str(),
      source,
  };
  *shader = glCreateShader(type);
  glShaderSource(*shader, 4, sources, nullptr);
  glCompileShader(*shader);
  GLint status = 0;
  glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
  // The shader object is stored in *shader even when compilation fails, so the caller can fetch
  // its log.
  return status == GL_TRUE;
}

// glBindAttribLocation only takes effect at the next link, which is why link calls this just
// before glLinkProgram.
void GLProgram::bindPredefinedVertexAttribs() {
  for (const AttributeLocation& attribute : predefinedAttributes()) {
    glBindAttribLocation(_program, attribute.index, attribute.name);
  }
}

bool GLProgram::link() {
  if (!_program) {
    log("GLProgram: link without a program");
    return false;
  }
  bindPredefinedVertexAttribs();
  glLinkProgram(_program);

  GLint status = GL_FALSE;
  glGetProgramiv(_program, GL_LINK_STATUS, &status);
  const bool linked = status == GL_TRUE;
  if (linked) {
    // Active attributes and uniforms exist only in a linked program, so both are parsed only on
    // success.
    parseVertexAttribs();
    parseUniforms();
  } else {
    log("GLProgram: the program does not link:\n%s", programInfoLog(_program).c_str());
  }

  // The shaders are deleted whether or not the link succeeded, which also leaves
  // getVertexShaderLog and getFragmentShaderLog empty from here on.
  if (_vertShader) glDeleteShader(_vertShader);
  if (_fragShader) glDeleteShader(_fragShader);
  _vertShader = _fragShader = 0;
  return linked;
}

void GLProgram::parseVertexAttribs() {
  GLint activeAttributes = 0;
  glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &activeAttributes);
  if (activeAttributes < 1) return;
  GLint length = 0;
  // The maximum name length includes the terminator; one buffer of that size plus one byte serves
  // every attribute.
  glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &length);
  if (length < 1) return;
  std::vector<char> name(static_cast<size_t>(length) + 1);
  for (GLint i = 0; i < activeAttributes; ++i) {
    VertexAttrib attribute;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(_program, static_cast<GLuint>(i), length, nullptr, &size, &type, name.data());
    name[static_cast<size_t>(length)] = '\0';
    attribute.name = name.data();
    attribute.size = size;
    attribute.type = type;
    // The location comes from GL rather than from i, so the seven bound names report their fixed
    // locations; an entry with an existing name replaces the earlier one in the map.
    attribute.index = static_cast<uint32_t>(glGetAttribLocation(_program, name.data()));
    _vertexAttribs[attribute.name] = attribute;
  }
}

void GLProgram::parseUniforms() {
  GLint activeUniforms = 0;
  glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &activeUniforms);
  if (activeUniforms < 1) return;
  GLint length = 0;
  glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &length);
  if (length < 1) return;
  std::vector<char> name(static_cast<size_t>(length) + 1);
  for (GLint i = 0; i < activeUniforms; ++i) {
    Uniform uniform;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(_program, static_cast<GLuint>(i), length, nullptr, &size, &type, name.data());
    name[static_cast<size_t>(length)] = '\0';
    std::string uniformName = name.data();
    // KT_ names are the built-ins handled by updateUniforms and stay out of the user map,
    // including any the shader declares itself.
    if (uniformName.compare(0, 3, "KT_") == 0) continue;
    // An array is reported as, for example, "lights[0]"; cutting at the last '[' stores it as
    // "lights", and looking that base name up returns element 0's location.
    if (length > 3) {
      const size_t bracket = uniformName.rfind('[');
      if (bracket != std::string::npos) uniformName.erase(bracket);
    }
    uniform.name = uniformName;
    uniform.size = size;
    uniform.type = type;
    uniform.location = glGetUniformLocation(_program, uniformName.c_str());
    glGetError();  // a failed lookup leaves an error behind; it is not ours to report
    _userUniforms[uniformName] = uniform;
  }
}

void GLProgram::updateUniforms() {
  // A name the linker dropped or the shader never declared gives -1, which every setter ignores.
  for (int slot = 0; slot < UNIFORM_MAX; ++slot) {
    _builtInUniforms[slot] = glGetUniformLocation(_program, kBuiltinUniformNames[slot]);
  }
  _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
  _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
  _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
  _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
  // One flag covers all three time uniforms, so all three are sent when any is used; sends to an
  // absent one carry -1 and are dropped.
  _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 ||
                    _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
                    _builtInUniforms[UNIFORM_COS_TIME] != -1;
  _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

  // glUniform writes to the current program, so this program is made current before KT_Texture0 to
  // KT_Texture3 are set to texture units 0 to 3.
  use();
  for (int unit = 0; unit < 4; ++unit) {
    const int32_t location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
    if (location != -1) setUniformLocationWith1i(location, unit);
  }
}

void GLProgram::reset() {
  // Only the handles are forgotten and no GL object is deleted; built-in locations become 0 and
  // the flags are kept until updateUniforms runs again.
  _program = 0;
  _vertShader = _fragShader = 0;
  for (int32_t& location : _builtInUniforms) location = 0;
  clearUniformCache();
}

void GLProgram::clearUniformCache() {
  // Each buffer came from malloc or realloc in updateUniformLocation, so free releases it.
  for (auto& entry : _hashForUniforms) std::free(entry.second.bytes);
  _hashForUniforms.clear();
}

void GLProgram::use() { GL::useProgram(_program); }

// The director is read at each draw: programs outlive a director that ends.
void GLProgram::setUniformsForBuiltins() {
  setUniformsForBuiltins(Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW));
}

// Assumes this program is current; the projection is read from the director on every call.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
  Director* director = Director::getInstance();
  const Mat4& projection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);

  if (_flags.usesP) {
    setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
  }
  if (_flags.usesMV) {
    setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
  }
  if (_flags.usesMVP) {
    // Projection on the left: a vertex is first moved by model-view, then projected.
    Mat4 mvp = projection * modelView;
    setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
  }
  if (_flags.usesNormal) {
    // The normal matrix is the inverse transpose of model-view's rotation and scale, which keeps
    // normals perpendicular to surfaces under non-uniform scale; translation is zeroed first
    // because it does not act on directions.
    Mat4 mv = modelView;
    mv.m[12] = mv.m[13] = mv.m[14] = 0.0f;
    Mat4 normal = mv.getInversed();
    normal.transpose();
    // Translation sits at m[12..14], so m holds columns: indices 0-2, 4-6 and 8-10 are the
    // upper-left 3x3 in the column order glUniformMatrix3fv reads with transpose false.
    const float normalMatrix[9] = {normal.m[0], normal.m[1], normal.m[2],
                                   normal.m[4], normal.m[5], normal.m[6],
                                   normal.m[8], normal.m[9], normal.m[10]};
    setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normalMatrix, 1);
  }
  if (_flags.usesTime) {
    // Nominal time: frames drawn times the frame interval, not clock time.
    const float time =
        static_cast<float>(director->getTotalFrames()) * director->getAnimationInterval();
    // Example: 600 frames at a 1/60 s interval give time 10, so KT_Time is (1, 10, 20, 40),
    // KT_SinTime (1.25, 2.5, 5, sin 10) and KT_CosTime (1.25, 2.5, 5, cos 10).
    setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], time / 10.0f, time, time * 2,
                             time * 4);
    setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], time / 8.0f, time / 4.0f,
                             time / 2.0f, std::sin(time));
    setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], time / 8.0f, time / 4.0f,
                             time / 2.0f, std::cos(time));
  }
  if (_flags.usesRandom) {
    // Each rand() result is multiplied by 2^-31, and four fresh values are drawn on every call.
    const float scale = 1.0f / 2147483648.0f;
    setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], std::rand() * scale,
                             std::rand() * scale, std::rand() * scale, std::rand() * scale);
  }
}

bool GLProgram::updateUniformLocation(int32_t location, const void* data, unsigned int bytes) {
  // Negative locations, such as -1 for a missing uniform, report no change, so nothing reaches GL.
  if (location < 0) return false;
  auto found = _hashForUniforms.find(location);
  if (found == _hashForUniforms.end()) {
    CachedValue value;
    // A zero-byte request still allocates one byte, so null means failure only; on failure the
    // value is not cached but true is returned, so it is still sent.
    value.bytes = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
    if (!value.bytes) return true;
    std::memcpy(value.bytes, data, bytes);
    value.size = bytes;
    _hashForUniforms.emplace(location, value);
    return true;
  }
  CachedValue& cached = found->second;
  // A value larger than any earlier one at this location grows the buffer and counts as changed
  // without comparing; the stored size is the largest ever sent.
  if (cached.size < bytes) {
    auto* grown = static_cast<unsigned char*>(std::realloc(cached.bytes, bytes));
    if (!grown) return true;
    cached.bytes = grown;
    cached.size = bytes;
    std::memcpy(cached.bytes, data, bytes);
    return true;
  }
  // A value no larger than the buffer is compared over its own length only; a location last given
  // 64 bytes and now 36 compares the first 36.
  if (std::memcmp(cached.bytes, data, bytes) == 0) return false;
  std::memcpy(cached.bytes, data, bytes);
  return true;
}

namespace {

// One call of the uniform family: N values of T an element, sent through its GL
// entry point only when they differ from what the program last sent there.
template <class T, unsigned N, class Send>
void sendWhenChanged(GLProgram* program, int32_t location, const T* values, unsigned count, Send send) {
  // The byte count is sizeof(T) x N x count; one 4x4 float matrix is 4 x 16 x 1 = 64 bytes.
  if (program->updateUniformLocation(location, values, sizeof(T) * N * count))
    send(location, static_cast<GLsizei>(count), values);
}

// Adapts glUniformMatrix*fv to the three-argument sender, with transpose fixed to GL_FALSE as
// OpenGL ES 2.0 requires.
template <void (*Matrix)(GLint, GLsizei, GLboolean, const GLfloat*)>
void sendMatrix(GLint location, GLsizei count, const GLfloat* values) {
  Matrix(location, count, GL_FALSE, values);
}

}  // namespace

void GLProgram::setUniformLocationWith1i(int32_t location, int32_t i1) {
  // The single-value setters wrap their GL call in a lambda that ignores the count of 1.
  sendWhenChanged<int32_t, 1>(this, location, &i1, 1, [](GLint l, GLsizei, const int32_t* v) { glUniform1i(l, *v); });
}
void GLProgram::setUniformLocationWith2iv(int32_t location, const int32_t* ints, unsigned int count) {
  sendWhenChanged<int32_t, 2>(this, location, ints, count, glUniform2iv);
}
void GLProgram::setUniformLocationWith3iv(int32_t location, const int32_t* ints, unsigned int count) {
  sendWhenChanged<int32_t, 3>(this, location, ints, count, glUniform3iv);
}
void GLProgram::setUniformLocationWith4iv(int32_t location, const int32_t* ints, unsigned int count) {
  sendWhenChanged<int32_t, 4>(this, location, ints, count, glUniform4iv);
}
void GLProgram::setUniformLocationWith1f(int32_t location, float f1) {
  sendWhenChanged<float, 1>(this, location, &f1, 1, [](GLint l, GLsizei, const float* v) { glUniform1f(l, v[0]); });
}
void GLProgram::setUniformLocationWith2f(int32_t location, float f1, float f2) {
  const float floats[2] = {f1, f2};
  sendWhenChanged<float, 2>(this, location, floats, 1,
                            [](GLint l, GLsizei, const float* v) { glUniform2f(l, v[0], v[1]); });
}
void GLProgram::setUniformLocationWith3f(int32_t location, float f1, float f2, float f3) {
  const float floats[3] = {f1, f2, f3};
  sendWhenChanged<float, 3>(this, location, floats, 1,
                            [](GLint l, GLsizei, const float* v) { glUniform3f(l, v[0], v[1], v[2]); });
}
void GLProgram::setUniformLocationWith4f(int32_t location, float f1, float f2, float f3, float f4) {
  const float floats[4] = {f1, f2, f3, f4};
  sendWhenChanged<float, 4>(this, location, floats, 1,
                            [](GLint l, GLsizei, const float* v) { glUniform4f(l, v[0], v[1], v[2], v[3]); });
}
void GLProgram::setUniformLocationWith1fv(int32_t location, const float* floats, unsigned int count) {
  sendWhenChanged<float, 1>(this, location, floats, count, glUniform1fv);
}
void GLProgram::setUniformLocationWith2fv(int32_t location, const float* floats, unsigned int count) {
  sendWhenChanged<float, 2>(this, location, floats, count, glUniform2fv);
}
void GLProgram::setUniformLocationWith3fv(int32_t location, const float* floats, unsigned int count) {
  sendWhenChanged<float, 3>(this, location, floats, count, glUniform3fv);
}
void GLProgram::setUniformLocationWith4fv(int32_t location, const float* floats, unsigned int count) {
  sendWhenChanged<float, 4>(this, location, floats, count, glUniform4fv);
}
void GLProgram::setUniformLocationWithMatrix2fv(int32_t location, const float* matrices, unsigned int count) {
  // A 2x2 matrix is four floats, hence N = 4.
  sendWhenChanged<float, 4>(this, location, matrices, count, sendMatrix<glUniformMatrix2fv>);
}
void GLProgram::setUniformLocationWithMatrix3fv(int32_t location, const float* matrices, unsigned int count) {
  sendWhenChanged<float, 9>(this, location, matrices, count, sendMatrix<glUniformMatrix3fv>);
}
void GLProgram::setUniformLocationWithMatrix4fv(int32_t location, const float* matrices, unsigned int count) {
  sendWhenChanged<float, 16>(this, location, matrices, count, sendMatrix<glUniformMatrix4fv>);
}

// The pointer refers into the map and stays valid while its entry exists; in this file only
// parseUniforms inserts entries.
Uniform* GLProgram::getUniform(const std::string& name) {
  auto found = _userUniforms.find(name);
  return found == _userUniforms.end() ? nullptr : &found->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
  auto found = _vertexAttribs.find(name);
  return found == _vertexAttribs.end() ? nullptr : &found->second;
}

// Asks GL on every call instead of the parsed map, so KT_ names and single array elements resolve
// too.
int32_t GLProgram::getUniformLocation(const std::string& name) const {
  return glGetUniformLocation(_program, name.c_str());
}

int32_t GLProgram::getAttribLocation(const std::string& name) const {
  return glGetAttribLocation(_program, name.c_str());
}

// Takes effect only at the next link.
void GLProgram::bindAttribLocation(const std::string& name, uint32_t index) const {
  glBindAttribLocation(_program, index, name.c_str());
}

std::string GLProgram::getVertexShaderLog() const { return logForOpenGLShader(_vertShader); }

std::string GLProgram::getFragmentShaderLog() const { return logForOpenGLShader(_fragShader); }

std::string GLProgram::getDescription() const {
  char text[128];
  // Formatted into 128 bytes; snprintf truncates anything longer.
  std::snprintf(text, sizeof(text),
                "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                reinterpret_cast<size_t>(this), static_cast<int>(_program),
                static_cast<int>(_vertShader), static_cast<int>(_fragShader));
  return text;
}

}  // namespace kite
