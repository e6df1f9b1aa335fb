// Lets scenes make and step 3D physics worlds and navigation meshes.
#pragma once

namespace kite {

// Installs the scene's 3D hooks; the director calls it, and so does every
// world or mesh made, so scenes reach them without a director too.
void installScene3DHooks();

}  // namespace kite
