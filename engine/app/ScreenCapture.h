// Saving a drawn frame to an image file.
#pragma once

#include <functional>
#include <string>

namespace kite {
namespace utils {

// Saves the next drawn frame, upright, under the file name: an absolute path,
// or a name inside the writable folder. A name with a ".." step is refused.
// A request while one is pending is dropped; one that starts while the last
// is still saving reports failure at once.
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                   const std::string& filename);
// The capture itself, run by the capture command inside the renderer.
void onCaptureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                     const std::string& filename);

}  // namespace utils
}  // namespace kite
