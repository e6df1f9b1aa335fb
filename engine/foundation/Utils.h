// Free-standing helpers: numbers, time, powers of two, engine version.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct timeval;

namespace kite {

class Node;

// Smallest power of two >= x for 1 <= x <= 2^30; 0 for anything else.
int ktNextPOT(int x);

const char* kiteVersion();

namespace utils {

// atof that keeps at most seven digits after the decimal point.
double atof(const char* text);
double gettime();
// Truncates toward zero; values outside the 32-bit range saturate, NaN gives 0.
int32_t truncateToInt32(double value);
int64_t getTimeInMilliseconds();

// The time of day the director's frame clock reads (0 on success, -1 on
// failure, as gettimeofday). A fixed-step host clock installs its own source;
// null restores the system clock.
using TimeOfDaySource = int (*)(struct timeval* tv);
int getTimeOfDay(struct timeval* tv);
void setTimeOfDaySource(TimeOfDaySource source);

// Saves the next drawn frame, upright, under the file name: an absolute path,
// or a name inside the writable folder. A name with a ".." step is refused.
// A request while one is pending is dropped; one that starts while the last
// is still saving reports failure at once.
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                   const std::string& filename);
// The capture itself, run by the capture command inside the renderer.
void onCaptureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                     const std::string& filename);

// The nodes enumerateChildren reports for the name, in order; not retained.
std::vector<Node*> findChildren(const Node& node, const std::string& name);

}  // namespace utils
}  // namespace kite
