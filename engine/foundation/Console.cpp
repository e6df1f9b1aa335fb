/*
 * Keeps a running flag that stop clears; destruction calls stop.
 */
#include "foundation/Console.h"

namespace kite {

Console::Console() = default;

Console::~Console() { stop(); }

void Console::stop() { _running = false; }

}  // namespace kite
