#include "editor-support/studio/StudioReaders.h"

#include "editor-support/studio/ButtonReader.h"
#include "editor-support/studio/CheckBoxReader.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/ImageViewReader.h"
#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/WidgetReader.h"
#include "foundation/ObjectFactory.h"

namespace kitestudio {

void registerStudioReaders() {
  kite::ObjectFactory* factory = kite::ObjectFactory::getInstance();
  auto add = [factory](const char* name, kite::ObjectFactory::Instance create) {
    kite::ObjectFactory::TInfo info;
    info._class = name;
    info._fun = create;
    factory->registerType(info);
  };
  add("NodeReader", &NodeReader::createInstance);
  add("SingleNodeReader", &SingleNodeReader::createInstance);
  add("ComExtensionData", &ComExtensionData::createInstance);
  add("WidgetReader", &WidgetReader::createInstance);
  add("ButtonReader", &ButtonReader::createInstance);
  add("ImageViewReader", &ImageViewReader::createInstance);
  add("CheckBoxReader", &CheckBoxReader::createInstance);
}

NodeReaderProtocol* findLayoutReader(const std::string& className) {
  // The factory keeps its readers; the object is never released by callers.
  kite::Ref* object = kite::ObjectFactory::getInstance()->createObject(currentClassName(className) + "Reader");
  return dynamic_cast<NodeReaderProtocol*>(object);
}

}  // namespace kitestudio
