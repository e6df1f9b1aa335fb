// A turbulent force field: fractal gradient noise sampled around each
// particle inside a box centred on the affector, which may swing.
#pragma once

#include <cstdint>
#include <memory>

#include "particles-3d/PUAffector.h"
#include "particles-3d/PUScriptTranslator.h"

namespace kite {

// Three-dimensional gradient noise summed over octaves into fractal noise, built from a
// permutation table, the quintic fade curve and linear interpolation.
class PUNoise3D {
 public:
  virtual ~PUNoise3D() = default;

  // Stores the values (octaves at most 16) and fills the permutation table.
  void initialise(unsigned short octaves, double frequency = 1.0, double amplitude = 1.0, double persistence = 1.0);
  // The fractal sum of the octaves; 0 without octaves.
  double noise(double x, double y, double z);
  // The magnitude of one octave of gradient noise.
  double genNoise(double x, double y, double z);
  // Reads the table with no range check, so index must lie in 0..511.
  int permutation(int index) const { return _p[index]; }

 private:
  // The curve 6t^5 - 15t^4 + 10t^3: 0 at t=0 and 1 at t=1, with a flat slope at both ends;
  // fade(0.5) = 0.125 * (0.5 * (3 - 15) + 10) = 0.125 * 4 = 0.5.
  static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
  // Blends from a at t=0 to b at t=1; lerp(0.25, 2, 6) = 2 + 0.25 * 4 = 3.
  static double lerp(double t, double a, double b) { return a + t * (b - a); }
  static double grad(int hash, double x, double y, double z);

  // Zero-filled until initialise runs, so noise read before then comes from an all-zero table.
  int _p[512] = {};
  // These defaults hold until initialise stores new values.
  unsigned short _octaves = 2;
  double _frequency = 1.0;
  double _amplitude = 1.0;
  double _persistence = 1.0;
};

// Abstract source of force values: a subclass turns the noise settings into its own state in
// generate and answers determineForce from it, while this base stores the settings, the world size
// and its own PUNoise3D.
class PUForceFieldCalculationFactory {
 public:
  virtual ~PUForceFieldCalculationFactory() = default;

  // Pure virtual; regenerate calls it with the stored settings, so an override receives the
  // current octaves, frequency, amplitude, persistence and world size each time.
  virtual void generate(unsigned int forceFieldSize, unsigned short octaves, double frequency, double amplitude,
                        double persistence, const Vec3& worldSize) = 0;
  // position is relative to the box's corner.
  virtual void determineForce(const Vec3& position, Vec3& force, float delta) = 0;

  virtual unsigned short getOctaves() const { return _octaves; }
  virtual void setOctaves(unsigned short octaves);
  virtual double getFrequency() const { return _frequency; }
  virtual void setFrequency(double frequency);
  virtual double getAmplitude() const { return _amplitude; }
  virtual void setAmplitude(double amplitude);
  virtual double getPersistence() const { return _persistence; }
  virtual void setPersistence(double persistence);
  // The base answers 1 whatever size was set and keeps no size field; the real-time subclass does
  // not override it, so regenerate passes it 1.
  virtual unsigned int getForceFieldSize() const { return 1; }
  virtual void setForceFieldSize(unsigned int forceFieldSize);
  virtual const Vec3& getWorldSize() const { return _worldSize; }
  virtual void setWorldSize(const Vec3& worldSize);

  const Vec3& getMappedPosition() const { return _mappedPosition; }

 protected:
  // Goes through the virtual generate, and takes the size from the virtual getter rather than from
  // a field.
  void regenerate() { generate(getForceFieldSize(), _octaves, _frequency, _amplitude, _persistence, _worldSize); }

  PUNoise3D _noise3D;
  unsigned short _octaves = 2;
  double _frequency = 1.0;
  double _amplitude = 1.0;
  double _persistence = 1.0;
  Vec3 _mapScale;
  // Same 500-unit cube default as PUForceField and the affector.
  Vec3 _worldSize{500.0f, 500.0f, 500.0f};
  Vec3 _mappedPosition;
};

// Adds no fields; it overrides only the two pure methods.
class PURealTimeForceFieldCalculationFactory : public PUForceFieldCalculationFactory {
 public:
  void generate(unsigned int forceFieldSize, unsigned short octaves, double frequency, double amplitude,
                double persistence, const Vec3& worldSize) override;
  void determineForce(const Vec3& position, Vec3& force, float delta) override;
};

// Owns one calculation factory and keeps its own copy of the noise settings, the field size, the
// type and the base position of the box.
class PUForceField {
 public:
  enum ForceFieldType {
    FF_REALTIME_CALC,
    FF_MATRIX_CALC,
  };

  PUForceField() = default;
  virtual ~PUForceField() = default;
  // Copying is deleted because _calculation is owned by one field alone.
  PUForceField(const PUForceField&) = delete;
  PUForceField& operator=(const PUForceField&) = delete;

  // Builds the calculation, centring the box on position.
  virtual void initialise(ForceFieldType type, const Vec3& position, unsigned int forceFieldSize,
                          unsigned short octaves, double frequency, double amplitude, double persistence,
                          const Vec3& worldSize);
  virtual void initialise(ForceFieldType type, unsigned int forceFieldSize, unsigned short octaves, double frequency,
                          double amplitude, double persistence, const Vec3& worldSize);
  virtual unsigned short getOctaves() const { return _octaves; }
  virtual void setOctaves(unsigned short octaves);
  virtual double getFrequency() const { return _frequency; }
  virtual void setFrequency(double frequency);
  virtual double getAmplitude() const { return _amplitude; }
  virtual void setAmplitude(double amplitude);
  virtual double getPersistence() const { return _persistence; }
  virtual void setPersistence(double persistence);
  virtual unsigned int getForceFieldSize() const { return _forceFieldSize; }
  virtual void setForceFieldSize(unsigned int forceFieldSize);
  virtual const Vec3& getWorldSize() const { return _worldSize; }
  virtual void setWorldSize(const Vec3& worldSize);

  // The matrix type keeps the calculation there is (none at first); others get a new real-time one.
  PUForceFieldCalculationFactory* createForceFieldCalculationFactory(ForceFieldType type);
  // Non-owning view of _calculation; null until a calculation is created, since the unique_ptr
  // starts empty.
  PUForceFieldCalculationFactory* getForceFieldCalculationFactory() const { return _calculation.get(); }
  void setForceFieldType(ForceFieldType type);
  ForceFieldType getForceFieldType() const { return _forceFieldType; }
  const Vec3& getForceFieldPositionBase() const { return _forceFieldPositionBase; }
  void setForceFieldPositionBase(const Vec3& base) { _forceFieldPositionBase = base; }
  void determineForce(const Vec3& position, Vec3& force, float delta);

 private:
  unsigned short _octaves = 2;
  double _frequency = 1.0;
  double _amplitude = 1.0;
  double _persistence = 1.0;
  Vec3 _worldSize{500.0f, 500.0f, 500.0f};
  // Defaults to 64, while the base factory reports 1 for any size.
  unsigned int _forceFieldSize = 64;
  std::unique_ptr<PUForceFieldCalculationFactory> _calculation;
  Vec3 _forceFieldPositionBase;
  ForceFieldType _forceFieldType = FF_REALTIME_CALC;
};

// Particle affector holding a PUForceField plus its own copy of each setting, and the movement
// state that lets the field swing. Its defaults differ in places: persistence is 3.0 here against
// 1.0 in PUForceField and the factory.
class PUForceFieldAffector : public PUAffector {
 public:
  static PUForceFieldAffector* create();

  void notifyStart() override;
  void prepare() override;
  void preUpdateAffector(float deltaTime) override;
  void updatePUAffector(PUParticle3D* particle, float deltaTime) override;
  void copyAttributesTo(PUAffector* affector) override;

  // Mutable access; changes made through it do not reach this affector's own copies of the
  // settings, which the getters here keep reporting.
  PUForceField& getForceField() { return _forceField; }
  PUForceField::ForceFieldType getForceFieldType() const { return _forceFieldType; }
  void setForceFieldType(const PUForceField::ForceFieldType type);
  float getDelta() const { return _delta; }
  // Stored as given, with no range check.
  void setDelta(float delta) { _delta = delta; }
  float getScaleForce() const { return _scaleForce; }
  // Stored as given, with no range check, unlike the world size setter.
  void setScaleForce(float scaleForce) { _scaleForce = scaleForce; }
  unsigned short getOctaves() const { return _octaves; }
  // At most 16: each octave doubles the frequency.
  void setOctaves(unsigned short octaves);
  double getFrequency() const { return _frequency; }
  void setFrequency(double frequency);
  double getAmplitude() const { return _amplitude; }
  void setAmplitude(double amplitude);
  double getPersistence() const { return _persistence; }
  void setPersistence(double persistence);
  unsigned int getForceFieldSize() const { return _forceFieldSize; }
  void setForceFieldSize(unsigned int forceFieldSize);
  const Vec3& getWorldSize() const { return _worldSize; }
  // A zero or non-finite component is refused (log line); the previous size stays.
  void setWorldSize(const Vec3& worldSize);
  bool getIgnoreNegativeX() const { return _ignoreNegativeX; }
  void setIgnoreNegativeX(bool ignore) { _ignoreNegativeX = ignore; }
  bool getIgnoreNegativeY() const { return _ignoreNegativeY; }
  void setIgnoreNegativeY(bool ignore) { _ignoreNegativeY = ignore; }
  bool getIgnoreNegativeZ() const { return _ignoreNegativeZ; }
  void setIgnoreNegativeZ(bool ignore) { _ignoreNegativeZ = ignore; }
  const Vec3& getMovement() const { return _movement; }
  void setMovement(const Vec3& movement);
  float getMovementFrequency() const { return _movementFrequency; }
  void setMovementFrequency(float frequency);
  bool isMovementSet() const { return _movementSet; }
  const Vec3& getForce() const { return _force; }
  void suppressGeneration(bool suppress) { _suppressGeneration = suppress; }

 private:
  PUForceField _forceField;
  PUForceField::ForceFieldType _forceFieldType = PUForceField::FF_REALTIME_CALC;
  float _delta = 1.0f;
  Vec3 _force;
  float _scaleForce = 400.0f;
  unsigned short _octaves = 2;
  double _frequency = 1.0;
  double _amplitude = 1.0;
  double _persistence = 3.0;
  unsigned int _forceFieldSize = 64;
  Vec3 _worldSize{500.0f, 500.0f, 500.0f};
  bool _ignoreNegativeX = false;
  bool _ignoreNegativeY = false;
  bool _ignoreNegativeZ = false;
  // Default swing of 500 units along x only; _movementSet starts false.
  Vec3 _movement{500.0f, 0.0f, 0.0f};
  bool _movementSet = false;
  float _movementFrequency = 5.0f;
  float _movementFrequencyCount = 0.0f;
  Vec3 _displacement;
  Vec3 _basePosition;
  bool _suppressGeneration = false;
};

// Script translator for this affector; only the child-property step is overridden.
class PUForceFieldAffectorTranslator : public PUScriptTranslator {
 public:
  bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace kite
