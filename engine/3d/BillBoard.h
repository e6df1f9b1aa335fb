// A sprite that turns its front (+z) to the camera drawing it, keeping its
// position and scale, and draws as a transparent 3D command.
#pragma once

#include <string>

#include "nodes/Sprite.h"

namespace kite {

class BillBoard : public Sprite {
 public:
  enum class Mode { FACE_CAMERA_POSITION = 0, FACE_VIEW_PLANE = 1 };

  static BillBoard* create(Mode mode = Mode::FACE_CAMERA_POSITION);
  static BillBoard* create(const std::string& filename, Mode mode = Mode::FACE_CAMERA_POSITION);
  static BillBoard* create(const std::string& filename, const Rect& rect,
                           Mode mode = Mode::FACE_CAMERA_POSITION);
  static BillBoard* createWithTexture(Texture2D* texture, Mode mode = Mode::FACE_CAMERA_POSITION);

  void setMode(Mode mode) { _mode = mode; }
  Mode getMode() const { return _mode; }

  void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  BillBoard();
  ~BillBoard() override;

 protected:
  // Rebuilds the model-view transform from the visiting camera; without one it stays.
  bool calculateBillbaordTransform();

  Mode _mode = Mode::FACE_CAMERA_POSITION;
};

}  // namespace kite
