// The PNG bytes of the particles' default texture (res/spot.png, compiled in).
#pragma once

#include <cstddef>

namespace kite {

extern const unsigned char kParticleSpotPng[];
extern const size_t kParticleSpotPng_size;

}  // namespace kite
