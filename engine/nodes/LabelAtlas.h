// A text label whose bytes index the cells of a character-map image, each
// character one cell wide, starting at a given first character.
#pragma once

#include <string>

#include "nodes/AtlasNode.h"
#include "nodes/LabelProtocol.h"

namespace kite {

class LabelAtlas : public AtlasNode, public LabelProtocol {
 public:
  // Not initialised: one of the initWithString forms must follow.
  static LabelAtlas* create();
  static LabelAtlas* create(const std::string& string, const std::string& charMapFile, int itemWidth,
                            int itemHeight, int startCharMap);
  // From a character-map description file; null when its image cannot be used.
  static LabelAtlas* create(const std::string& string, const std::string& fntFile);

  bool initWithString(const std::string& string, const std::string& charMapFile, int itemWidth, int itemHeight,
                      int startCharMap);
  bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                      int startCharMap);
  bool initWithString(const std::string& string, const std::string& fntFile);

  void setString(const std::string& label) override;
  const std::string& getString() const override { return _string; }

  void updateAtlasValues() override;
  std::string getDescription() const override;

 protected:
  void updateColor() override;

  std::string _string;
  int _mapStartChar = 0;
};

}  // namespace kite
