// Draws a fading ribbon behind every visual particle: each particle moves a
// node of its own and a chain of one ribbon trail follows that node.
#pragma once

#include <string>
#include <vector>

#include "foundation/Vec4.h"
#include "particles-3d/PUChainRender.h"
#include "particles-3d/PURibbonTrail.h"

namespace kite {

class Node;

class PURibbonTrailRender : public PUChainRender {
 public:
  static const Vec4 DEFAULT_INITIAL_COLOUR;
  // Subtracted per second from every element behind a head.
  static const Vec4 DEFAULT_COLOUR_CHANGE;

  // Autoreleased.
  static PURibbonTrailRender* create(const std::string& texFile = "");

  void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
  void notifyRescaled(const Vec3& scale) override;
  void prepare() override;
  void unPrepare() override;
  void updateRender(PUParticle3D* particle, float deltaTime, bool firstParticle) override;
  PURender* clone() override;
  void copyAttributesTo(PURibbonTrailRender* render);

  void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;
  void particleExpired(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;

  // These act at the next prepare.
  bool isUseVertexColors() const { return _useVertexColours; }
  void setUseVertexColors(bool useVertexColours) { _useVertexColours = useVertexColours; }
  float getTrailLength() const { return _trailLength; }
  void setTrailLength(float trailLength);
  float getTrailWidth() const { return _trailWidth; }
  void setTrailWidth(float trailWidth);
  bool isRandomInitialColor() const { return _randomInitialColour; }
  void setRandomInitialColor(bool randomInitialColour) { _randomInitialColour = randomInitialColour; }
  const Vec4& getInitialColor() const { return _initialColour; }
  void setInitialColor(const Vec4& initialColour) { _initialColour = initialColour; }
  const Vec4& getColorChange() const { return _colourChange; }
  void setColorChange(const Vec4& colourChange) { _colourChange = colourChange; }

  PURibbonTrail* getTrail() const { return _trail; }
  Node* getChildNode() const { return _childNode; }
  const std::vector<PURibbonTrailVisualData*>& getVisualData() const { return _allVisualData; }
  const std::vector<PURibbonTrailVisualData*>& getFreeVisualData() const { return _visualData; }

 protected:
  // Protected so that instances come from create, which autoreleases them.
  PURibbonTrailRender() : PUChainRender("PURibbonTrailRender") {}
  ~PURibbonTrailRender() override;

  void destroyAll();

  // Released in destroyAll; each one holds one node under _childNode.
  std::vector<PURibbonTrailVisualData*> _allVisualData;  // owned
  // The part of _allVisualData not yet given to a particle, handed out from the back.
  std::vector<PURibbonTrailVisualData*> _visualData;     // free ones
  PURibbonTrail* _trail = nullptr;  // owned
  bool _useVertexColours = true;
  // Used by prepare only when _setLength is true; notifyRescaled scales it either way.
  float _trailLength = 400.0f;
  float _trailWidth = 5.0f;
  // On by default, so _initialColour has no effect until this is turned off.
  bool _randomInitialColour = true;
  // Set by the length and width setters, telling prepare to use these values instead of the
  // technique's default height and width.
  bool _setLength = false;
  bool _setWidth = false;
  Vec4 _initialColour = DEFAULT_INITIAL_COLOUR;
  Vec4 _colourChange = DEFAULT_COLOUR_CHANGE;
  // Created once a technique with a parent is prepared, and kept until destroyAll.
  Node* _childNode = nullptr;  // retained; holds the particles' nodes
};

}  // namespace kite
