// Registers the class names of the layout readers and the scene components
// with the object factory. Their own static records are dropped from the
// engine archive when nothing references them, so every entry point that
// finds them by name calls this first. Idempotent; the first registration of a name stays.
#pragma once

#include <string>

namespace kitestudio {

class NodeReaderProtocol;

void registerStudioReaders();
// The widget readers (through registerStudioReaders) and the widget classes
// the older UI files name. Idempotent like registerStudioReaders.
void registerGUIReaderClasses();

// The reader registered under the class name (older names read as their
// current ones) plus "Reader", or null. Looked up, never inserted.
NodeReaderProtocol* findLayoutReader(const std::string& className);

}  // namespace kitestudio
