#include "actions/TransitionScene.h"

namespace kite {

TransitionScene::TransitionScene() = default;

TransitionScene::~TransitionScene() = default;

}  // namespace kite
