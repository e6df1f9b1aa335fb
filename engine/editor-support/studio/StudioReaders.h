// Registers the layout readers' class names with the object factory. The
// readers' own static records are dropped from the engine archive when nothing
// references them, so every entry point that finds readers by name calls this
// first. Idempotent; the first registration of a name stays.
#pragma once

namespace kitestudio {

void registerStudioReaders();

}  // namespace kitestudio
