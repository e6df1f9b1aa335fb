/*
 * Computes a force field from layered gradient noise and lets an affector push particles along it.
 * PUNoise3D sums octaves of gradient noise built on a doubled permutation table. The real-time
 * calculation maps a position into the unit cube spanned by the world size and takes central
 * differences of that noise as the force. PUForceField owns the calculation, offsets positions by
 * a base corner and forwards setting changes to it. The affector builds the field at prepare, can
 * swing its base on a sine each step and adds the scaled force to each particle's direction, while
 * its translator only stores values during parsing.
 */
#include "particles-3d/PUForceFieldAffector.h"

#include <cmath>

#include "foundation/Log.h"
#include "particles-3d/PUParticle3D.h"
#include "particles-3d/PUPropertyReader.h"

namespace kite {

namespace {

// Beyond this each octave's doubled frequency soon makes the coordinates infinite.
constexpr unsigned short kForceFieldMaxOctaves = 16;

// The permutation of the improved gradient noise.
const int kForceFieldPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180,
};

// Values above the octave limit are clamped, with a log line. Zero passes through and makes noise
// return 0, because its loop never runs.
unsigned short forceFieldOctaves(unsigned short octaves) {
  if (octaves <= kForceFieldMaxOctaves) return octaves;
  log("PUForceFieldAffector: %u octaves clamped to %u", static_cast<unsigned>(octaves),
      static_cast<unsigned>(kForceFieldMaxOctaves));
  return kForceFieldMaxOctaves;
}

// Rejects a size with any zero, infinite or NaN component. Negative components pass.
bool forceFieldUsableSize(const Vec3& size) {
  for (float c : {size.x, size.y, size.z}) {
    if (c == 0.0f || !std::isfinite(c)) return false;
  }
  return true;
}

}  // namespace

// Noise.

void PUNoise3D::initialise(unsigned short octaves, double frequency, double amplitude, double persistence) {
  _octaves = forceFieldOctaves(octaves);
  _frequency = frequency;
  _amplitude = amplitude;
  _persistence = persistence;
  // The table is written twice, into _p[0..255] and _p[256..511]. Lookups such as _p[A+1], with A
  // at most 255+255, then reach at most index 511 and stay inside it.
  for (int i = 0; i < 256; ++i) _p[i] = _p[i + 256] = kForceFieldPermutation[i];
}

double PUNoise3D::noise(double x, double y, double z) {
  double sum = 0.0;
  double amplitude = _amplitude;
  double frequency = _frequency;
  // Each octave adds noise at double the previous frequency, weighted by the amplitude times
  // persistence once more. With amplitude 1, persistence 0.5 and three octaves, the sum is n(f) +
  // 0.5 n(2f) + 0.25 n(4f).
  for (unsigned short i = 0; i < _octaves; ++i) {
    sum += amplitude * genNoise(frequency * x, frequency * y, frequency * z);
    amplitude *= _persistence;
    frequency *= 2.0;
  }
  return sum;
}

double PUNoise3D::grad(int hash, double x, double y, double z) {
  // The low four bits pick the gradient. u is x below 8 and y otherwise; v is y below 4, x for 12
  // and 14, and z for the rest. Bits 0 and 1 flip the signs, so hash 5 gives u = x, v = z and the
  // result -x + z.
  const int h = hash & 15;
  const double u = h < 8 ? x : y;
  const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

double PUNoise3D::genNoise(double x, double y, double z) {
  // Coordinates the cell lookup cannot take give no noise.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || std::fabs(x) > 1e15 || std::fabs(y) > 1e15 ||
      std::fabs(z) > 1e15)
    return 0.0;
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const double fz = std::floor(z);
  // Masking the floored value with 255 wraps the lattice every 256 cells and also handles
  // negatives: floor(-0.5) = -1 lands in cell 255. The 1e15 guard keeps the value inside long long
  // for the cast.
  const int X = static_cast<int>(static_cast<long long>(fx) & 255);
  const int Y = static_cast<int>(static_cast<long long>(fy) & 255);
  const int Z = static_cast<int>(static_cast<long long>(fz) & 255);
  // What remains is the fraction inside the cell, in [0, 1). The corner gradients below are
  // evaluated against it.
  x -= fx;
  y -= fy;
  z -= fz;
  const double u = fade(x);
  const double v = fade(y);
  const double w = fade(z);
  // Hashes for the eight cell corners, each a nested table lookup offset by the next coordinate.
  const int A = _p[X] + Y, AA = _p[A] + Z, AB = _p[A + 1] + Z;
  const int B = _p[X + 1] + Y, BA = _p[B] + Z, BB = _p[B + 1] + Z;
  const double value =
      lerp(w,
           lerp(v, lerp(u, grad(_p[AA], x, y, z), grad(_p[BA], x - 1, y, z)),
                lerp(u, grad(_p[AB], x, y - 1, z), grad(_p[BB], x - 1, y - 1, z))),
           lerp(v, lerp(u, grad(_p[AA + 1], x, y, z - 1), grad(_p[BA + 1], x - 1, y, z - 1)),
                lerp(u, grad(_p[AB + 1], x, y - 1, z - 1), grad(_p[BB + 1], x - 1, y - 1, z - 1))));
  // The magnitude is returned, so each octave's contribution has the sign of its amplitude.
  return std::fabs(value);
}

// Calculation base.

void PUForceFieldCalculationFactory::setOctaves(unsigned short octaves) {
  // Each of these setters stores its value and calls regenerate. Octaves are clamped first.
  _octaves = forceFieldOctaves(octaves);
  regenerate();
}

void PUForceFieldCalculationFactory::setFrequency(double frequency) {
  _frequency = frequency;
  regenerate();
}

void PUForceFieldCalculationFactory::setAmplitude(double amplitude) {
  _amplitude = amplitude;
  regenerate();
}

void PUForceFieldCalculationFactory::setPersistence(double persistence) {
  _persistence = persistence;
  regenerate();
}

void PUForceFieldCalculationFactory::setForceFieldSize(unsigned int forceFieldSize) {
  // A size of 0 is ignored. Otherwise the size goes straight to generate rather than being stored
  // here.
  if (forceFieldSize != 0) generate(forceFieldSize, _octaves, _frequency, _amplitude, _persistence, _worldSize);
}

void PUForceFieldCalculationFactory::setWorldSize(const Vec3& worldSize) {
  // An all-zero world size is ignored, and the previous one is kept.
  if (worldSize == Vec3::ZERO) return;
  _worldSize = worldSize;
  regenerate();
}

// Real-time calculation.

void PURealTimeForceFieldCalculationFactory::generate(unsigned int /*forceFieldSize*/, unsigned short octaves,
                                                      double frequency, double amplitude, double persistence,
                                                      const Vec3& worldSize) {
  // The force field size is unused by this calculation; only the noise settings and the world size
  // matter.
  _octaves = forceFieldOctaves(octaves);
  _frequency = frequency;
  _amplitude = amplitude;
  _persistence = persistence;
  _worldSize = worldSize;
  _noise3D.initialise(_octaves, frequency, amplitude, persistence);
  // The map scale is the per-axis reciprocal of the world size: (200,100,50) gives
  // (0.005,0.01,0.02). An all-zero size keeps the previous scale.
  if (worldSize != Vec3::ZERO) _mapScale = Vec3(1.0f / worldSize.x, 1.0f / worldSize.y, 1.0f / worldSize.z);
}

void PURealTimeForceFieldCalculationFactory::determineForce(const Vec3& position, Vec3& force, float delta) {
  // Positions arrive relative to the field's base corner, so the field spans mapped coordinates 0
  // to 1 on each axis.
  _mappedPosition = Vec3(position.x * _mapScale.x, position.y * _mapScale.y, position.z * _mapScale.z);
  const Vec3& m = _mappedPosition;
  // Written so that NaN counts as outside too.
  for (float c : {m.x, m.y, m.z}) {
    // Outside the cube the force is left as the caller set it.
    if (!(c >= 0.0f && c <= 1.0f)) return;
  }
  const double x = m.x;
  const double y = m.y;
  const double z = m.z;
  const double d = delta;
  // Central differences along each axis, with delta in mapped units rather than world units. This
  // costs six noise evaluations per particle.
  force.x = static_cast<float>(_noise3D.noise(x + d, y, z) - _noise3D.noise(x - d, y, z));
  force.y = static_cast<float>(_noise3D.noise(x, y + d, z) - _noise3D.noise(x, y - d, z));
  force.z = static_cast<float>(_noise3D.noise(x, y, z + d) - _noise3D.noise(x, y, z - d));
}

// Field.

void PUForceField::initialise(ForceFieldType type, const Vec3& position, unsigned int forceFieldSize,
                              unsigned short octaves, double frequency, double amplitude, double persistence,
                              const Vec3& worldSize) {
  initialise(type, forceFieldSize, octaves, frequency, amplitude, persistence, worldSize);
  // The base is the corner of a worldSize box centred on position. Position (0,0,0) and world
  // (100,100,100) give base (-50,-50,-50), so a particle at the origin maps to (0.5,0.5,0.5).
  _forceFieldPositionBase = position - worldSize * 0.5f;
}

void PUForceField::initialise(ForceFieldType type, unsigned int forceFieldSize, unsigned short octaves,
                              double frequency, double amplitude, double persistence, const Vec3& worldSize) {
  // Nothing is generated when no calculation is returned.
  if (PUForceFieldCalculationFactory* calculation = createForceFieldCalculationFactory(type))
    calculation->generate(forceFieldSize, octaves, frequency, amplitude, persistence, worldSize);
}

PUForceFieldCalculationFactory* PUForceField::createForceFieldCalculationFactory(ForceFieldType type) {
  _forceFieldType = type;
  // Each non-matrix type makes a new real-time calculation, replacing any old one. FF_MATRIX_CALC
  // keeps the current calculation, or none if there is none.
  if (type != FF_MATRIX_CALC) _calculation = std::make_unique<PURealTimeForceFieldCalculationFactory>();
  return _calculation.get();
}

void PUForceField::setForceFieldType(ForceFieldType type) {
  _forceFieldType = type;
  // Rebuilds only once a calculation exists. This overload leaves the base corner as it was.
  if (_calculation)
    initialise(type, _forceFieldSize, _octaves, _frequency, _amplitude, _persistence, _worldSize);
}

void PUForceField::setOctaves(unsigned short octaves) {
  _octaves = forceFieldOctaves(octaves);
  // Each field setter stores its value and forwards it only when a calculation exists.
  if (_calculation) _calculation->setOctaves(_octaves);
}

void PUForceField::setFrequency(double frequency) {
  _frequency = frequency;
  if (_calculation) _calculation->setFrequency(frequency);
}

void PUForceField::setAmplitude(double amplitude) {
  _amplitude = amplitude;
  if (_calculation) _calculation->setAmplitude(amplitude);
}

void PUForceField::setPersistence(double persistence) {
  _persistence = persistence;
  if (_calculation) _calculation->setPersistence(persistence);
}

void PUForceField::setForceFieldSize(unsigned int forceFieldSize) {
  _forceFieldSize = forceFieldSize;
  if (_calculation) _calculation->setForceFieldSize(forceFieldSize);
}

void PUForceField::setWorldSize(const Vec3& worldSize) {
  _worldSize = worldSize;
  if (_calculation) _calculation->setWorldSize(worldSize);
}

void PUForceField::determineForce(const Vec3& position, Vec3& force, float delta) {
  // Zeroed first, so the force is zero outside the cube or when there is no calculation.
  force = Vec3::ZERO;
  if (_calculation) _calculation->determineForce(position - _forceFieldPositionBase, force, delta);
}

// Affector.

PUForceFieldAffector* PUForceFieldAffector::create() { return puAffectorCreate<PUForceFieldAffector>(); }

// Restarts the swing phase.
void PUForceFieldAffector::notifyStart() { _movementFrequencyCount = 0.0f; }

void PUForceFieldAffector::prepare() {
  // Builds the field centred on the affector's current derived position. Its base corner is kept
  // as the rest point of the swing.
  _forceField.initialise(_forceFieldType, getDerivedPosition(), _forceFieldSize, _octaves, _frequency, _amplitude,
                         _persistence, _worldSize);
  _basePosition = _forceField.getForceFieldPositionBase();
}

void PUForceFieldAffector::preUpdateAffector(float deltaTime) {
  // A swing needs a period above 0 that the step does not overrun.
  if (!_movementSet || !(_movementFrequency > 0.0f) || _movementFrequency < deltaTime) return;
  _movementFrequencyCount += deltaTime;
  // The count wraps by subtracting one period, so it stays within (0, period] as long as each step
  // is at most one period.
  if (_movementFrequencyCount > _movementFrequency) _movementFrequencyCount -= _movementFrequency;
  // The phase in radians over one period. A period of 4 and a count of 1 give π/2, so the base
  // moves by the full _movement.
  const double phase = static_cast<double>(_movementFrequencyCount) * 2.0 * M_PI / _movementFrequency;
  _displacement = _movement * static_cast<float>(std::sin(phase));
  // The offset is applied to the rest point, not to the last position, so repeated steps do not
  // accumulate drift.
  _forceField.setForceFieldPositionBase(_basePosition + _displacement);
}

void PUForceFieldAffector::updatePUAffector(PUParticle3D* particle, float deltaTime) {
  // The force is sampled at the particle's position with the shared _delta.
  _forceField.determineForce(particle->position, _force, _delta);
  // Each ignore flag zeroes its whole component of the sampled force.
  if (_ignoreNegativeX) _force.x = 0.0f;
  if (_ignoreNegativeY) _force.y = 0.0f;
  if (_ignoreNegativeZ) _force.z = 0.0f;
  // The force is scaled by _scaleForce and by the step length before it is added.
  particle->direction += _force * (_scaleForce * deltaTime);
}

void PUForceFieldAffector::setForceFieldType(const PUForceField::ForceFieldType type) {
  _forceFieldType = type;
  // While generation is suppressed, each setter only stores its value. The field is later built
  // from the stored values at prepare.
  if (!_suppressGeneration) _forceField.setForceFieldType(type);
}

void PUForceFieldAffector::setOctaves(unsigned short octaves) {
  _octaves = forceFieldOctaves(octaves);
  if (!_suppressGeneration) _forceField.setOctaves(_octaves);
}

void PUForceFieldAffector::setFrequency(double frequency) {
  _frequency = frequency;
  if (!_suppressGeneration) _forceField.setFrequency(frequency);
}

void PUForceFieldAffector::setAmplitude(double amplitude) {
  _amplitude = amplitude;
  if (!_suppressGeneration) _forceField.setAmplitude(amplitude);
}

void PUForceFieldAffector::setPersistence(double persistence) {
  _persistence = persistence;
  if (!_suppressGeneration) _forceField.setPersistence(persistence);
}

void PUForceFieldAffector::setForceFieldSize(unsigned int forceFieldSize) {
  _forceFieldSize = forceFieldSize;
  if (!_suppressGeneration) _forceField.setForceFieldSize(forceFieldSize);
}

void PUForceFieldAffector::setWorldSize(const Vec3& worldSize) {
  // A size that forceFieldUsableSize rejects is logged, and the current size stays in place.
  if (!forceFieldUsableSize(worldSize)) {
    log("PUForceFieldAffector: world size (%g, %g, %g) refused; keeping (%g, %g, %g)", worldSize.x, worldSize.y,
        worldSize.z, _worldSize.x, _worldSize.y, _worldSize.z);
    return;
  }
  _worldSize = worldSize;
  if (!_suppressGeneration) _forceField.setWorldSize(worldSize);
}

void PUForceFieldAffector::setMovement(const Vec3& movement) {
  _movement = movement;
  // setMovement and setMovementFrequency each set _movementSet from their own value alone, so the
  // later call wins. Movement (1,0,0) followed by frequency 0 leaves the swing off.
  _movementSet = movement != Vec3::ZERO;
}

void PUForceFieldAffector::setMovementFrequency(float frequency) {
  _movementFrequency = frequency;
  _movementSet = frequency > 0.0f;
}

void PUForceFieldAffector::copyAttributesTo(PUAffector* affector) {
  PUAffector::copyAttributesTo(affector);
  auto* field = dynamic_cast<PUForceFieldAffector*>(affector);
  if (!field) return;
  // Settings are written straight into the target's fields, bypassing the setters, so the target's
  // field is not rebuilt here. The swing count, the rest point and the built field are not copied.
  field->_forceFieldType = _forceFieldType;
  field->_delta = _delta;
  field->_scaleForce = _scaleForce;
  field->_octaves = _octaves;
  field->_frequency = _frequency;
  field->_amplitude = _amplitude;
  field->_persistence = _persistence;
  field->_forceFieldSize = _forceFieldSize;
  field->_worldSize = _worldSize;
  field->_ignoreNegativeX = _ignoreNegativeX;
  field->_ignoreNegativeY = _ignoreNegativeY;
  field->_ignoreNegativeZ = _ignoreNegativeZ;
  field->_movementSet = _movementSet;
  field->_movementFrequency = _movementFrequency;
  field->_movement = _movement;
}

// Translator.

namespace {

// Pairs a property name with the setter that takes its value type.
template <typename V>
struct PUForceFieldRow {
  const char* name;
  void (PUForceFieldAffector::*set)(V);
};

const PUForceFieldRow<float> puForceFieldFloatRows[] = {
    {"delta", &PUForceFieldAffector::setDelta},
    {"force", &PUForceFieldAffector::setScaleForce},
    {"movement_frequency", &PUForceFieldAffector::setMovementFrequency},
};
const PUForceFieldRow<double> puForceFieldDoubleRows[] = {
    {"frequency", &PUForceFieldAffector::setFrequency},
    {"amplitude", &PUForceFieldAffector::setAmplitude},
    {"persistence", &PUForceFieldAffector::setPersistence},
};
const PUForceFieldRow<bool> puForceFieldFlagRows[] = {
    {"ignore_negative_x", &PUForceFieldAffector::setIgnoreNegativeX},
    {"ignore_negative_y", &PUForceFieldAffector::setIgnoreNegativeY},
    {"ignore_negative_z", &PUForceFieldAffector::setIgnoreNegativeZ},
};
// These setters take a reference. std::decay_t in the apply helper gives a plain Vec3 to read
// into.
const PUForceFieldRow<const Vec3&> puForceFieldVec3Rows[] = {
    {"worldsize", &PUForceFieldAffector::setWorldSize},
    {"movement", &PUForceFieldAffector::setMovement},
};

// The property read by the first row of its name; null when no row has it.
template <typename V, size_t N, typename Read>
const bool* puForceFieldApply(const PUForceFieldRow<V> (&rows)[N], const PUPropertyReader& read,
                              PUForceFieldAffector* field, Read value, bool* taken) {
  // Returns a pointer to taken whenever a name matches, even if the value could not be read, so
  // the || chain in the translator stops at the matching table. Only a table that lacks the name
  // yields null.
  for (const PUForceFieldRow<V>& row : rows) {
    if (!read.nameIs(row.name)) continue;
    // The value starts value-initialised, and the setter runs only after a successful read.
    std::decay_t<V> got{};
    *taken = value(&got);
    if (*taken) (field->*row.set)(got);
    return taken;
  }
  return nullptr;
}

}  // namespace

bool PUForceFieldAffectorTranslator::translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) {
  const PUPropertyAbstractNode* prop = puPropertyOf(node);
  auto* field = prop ? puSectionTargetOf<PUForceFieldAffector>(prop) : nullptr;
  if (!field) return false;
  PUPropertyReader read(*this, compiler, prop);
  // Values are only stored here; the field is built at prepare.
  field->suppressGeneration(true);
  bool taken = false;
  bool matched = puForceFieldApply(puForceFieldFloatRows, read, field, [&](float* v) { return read.read(v); }, &taken) ||
                 puForceFieldApply(puForceFieldDoubleRows, read, field,
                                   [&](double* v) {
                                     float f = 0.0f;
                                     // Double settings are read as float and then widened.
                                     if (!read.read(&f)) return false;
                                     *v = f;
                                     return true;
                                   },
                                   &taken) ||
                 puForceFieldApply(puForceFieldFlagRows, read, field,
                                   [&](bool* v) {
                                     std::string word;
                                     if (!read.read(&word)) return false;
                                     *v = word == "true";
                                     return true;
                                   },
                                   &taken) ||
                 puForceFieldApply(puForceFieldVec3Rows, read, field, [&](Vec3* v) { return read.read(v); }, &taken);
  if (!matched) {
    unsigned int number = 0;
    if (read.nameIs("octaves")) {
      matched = true;
      taken = read.read(&number);
      // The number goes through setOctaves, which clamps it to the octave limit.
      if (taken) field->setOctaves(static_cast<unsigned short>(number));
    } else if (read.nameIs("forcefield_size")) {
      matched = true;
      taken = read.read(&number);
      if (taken) field->setForceFieldSize(number);
    } else if (read.nameIs("forcefield_type")) {
      matched = true;
      std::string word;
      // Only realtime and matrix are accepted. Any other word fails and leaves the type unchanged.
      taken = read.read(&word) && (word == "realtime" || word == "matrix");
      if (taken)
        field->setForceFieldType(word == "matrix" ? PUForceField::FF_MATRIX_CALC : PUForceField::FF_REALTIME_CALC);
    }
  }
  // Suppression is lifted on every path, whether or not a value was taken.
  field->suppressGeneration(false);
  // True only when the name was known and its value was read.
  return matched && taken;
}

}  // namespace kite
