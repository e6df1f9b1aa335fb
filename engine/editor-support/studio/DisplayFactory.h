// Creates a bone's displays from their display data and keeps the current one
// placed as the bone moves.
#pragma once

#include <string>

namespace kite {
class Node;
}

namespace kitestudio {

class Bone;
class DecorativeDisplay;
class DisplayData;
class Skin;

class DisplayFactory {
 public:
  // The entry shows a copy of `displayData`.
  static void addDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData);
  static void createDisplay(Bone* bone, DecorativeDisplay* entry);
  static void updateDisplay(Bone* bone, float dt, bool dirty);

  static void addSpriteDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData);
  static void createSpriteDisplay(Bone* bone, DecorativeDisplay* entry);
  // Anchor point and contours from the texture data named by the display name.
  static void initSpriteDisplay(Bone* bone, DecorativeDisplay* entry,
                                const std::string& displayName, Skin* skin);

  static void addArmatureDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData);
  // An armature built from the records named by the display, shown by `bone`.
  static void createArmatureDisplay(Bone* bone, DecorativeDisplay* entry);

  static void addParticleDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData);
  static void createParticleDisplay(Bone* bone, DecorativeDisplay* entry);
  static void updateParticleDisplay(Bone* bone, kite::Node* node, float dt);
  // Detached from its parent, its parent link set to the bone's armature.
  static void adoptParticleSystem(Bone* bone, kite::Node* system);
};

}  // namespace kitestudio
