// The audio engine's failure lines: printed through the engine log (standard
// output and the console); a line end the format carries is not doubled.
#pragma once

namespace kite {
namespace experimental {

void audioPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace experimental
}  // namespace kite
