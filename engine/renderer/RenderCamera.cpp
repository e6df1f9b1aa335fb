/*
 * Storage for the visiting camera, null until one is set, and its change count.
 */
#include "renderer/RenderCamera.h"

namespace kite {

RenderCamera* RenderCamera::s_visiting = nullptr;
uint64_t RenderCamera::s_visits = 0;

}  // namespace kite
