#include "renderer/RenderCamera.h"

namespace kite {

RenderCamera* RenderCamera::s_visiting = nullptr;

}  // namespace kite
