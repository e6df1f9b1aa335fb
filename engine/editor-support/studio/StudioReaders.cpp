/*
 * Puts layout readers, scene components and older UI widget classes into the shared object factory
 * under the names the loaders later look up. registerGUIReaderClasses runs the studio registration
 * and then adds the widget classes themselves. findLayoutReader only reads from the factory, so
 * the lookup gives null for any reader whose name was not registered before it.
 */
#include "editor-support/studio/StudioReaders.h"

#include "editor-support/studio/ArmatureNodeReader.h"
#include "editor-support/studio/BoneNodeReader.h"
#include "editor-support/studio/ButtonReader.h"
#include "editor-support/studio/CheckBoxReader.h"
#include "editor-support/studio/ComAttribute.h"
#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComController.h"
#include "editor-support/studio/ComRender.h"
#include "editor-support/studio/ComExtensionData.h"
#include "editor-support/studio/GameMapReader.h"
#include "editor-support/studio/GameNode3DReader.h"
#include "editor-support/studio/ImageViewReader.h"
#include "editor-support/studio/LayoutReader.h"
#include "editor-support/studio/ListViewReader.h"
#include "editor-support/studio/LoadingBarReader.h"
#include "editor-support/studio/Node3DReader.h"
#include "editor-support/studio/NodeReader.h"
#include "editor-support/studio/PageViewReader.h"
#include "editor-support/studio/Particle3DReader.h"
#include "editor-support/studio/ParticleReader.h"
#include "editor-support/studio/ScrollViewReader.h"
#include "editor-support/studio/SliderReader.h"
#include "editor-support/studio/Sprite3DReader.h"
#include "editor-support/studio/SpriteReader.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/TextAtlasReader.h"
#include "editor-support/studio/TextBMFontReader.h"
#include "editor-support/studio/TextFieldReader.h"
#include "editor-support/studio/TextReader.h"
#include "editor-support/studio/UserCameraReader.h"
#include "editor-support/studio/WidgetReader.h"
#include "foundation/ObjectFactory.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/PageView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "ui/TextBMFont.h"
#include "ui/TextField.h"

namespace kitestudio {

namespace {

// Each entry is just a class name and its create function, handed to the factory's registerType.
void registerName(const char* name, kite::ObjectFactory::Instance create) {
  kite::ObjectFactory::TInfo info;
  info._class = name;
  info._fun = create;
  kite::ObjectFactory::getInstance()->registerType(info);
}

}  // namespace

// Reader names carry the "Reader" suffix that findLayoutReader appends. The components are
// registered under their bare class names.
void registerStudioReaders() {
  auto add = registerName;
  add("NodeReader", &NodeReader::createInstance);
  add("SingleNodeReader", &SingleNodeReader::createInstance);
  add("ComExtensionData", &ComExtensionData::createInstance);
  add("WidgetReader", &WidgetReader::createInstance);
  add("TextReader", &TextReader::createInstance);
  add("LayoutReader", &LayoutReader::createInstance);
  add("ScrollViewReader", &ScrollViewReader::createInstance);
  add("ListViewReader", &ListViewReader::createInstance);
  add("PageViewReader", &PageViewReader::createInstance);
  add("SpriteReader", &SpriteReader::createInstance);
  add("ParticleReader", &ParticleReader::createInstance);
  add("GameMapReader", &GameMapReader::createInstance);
  add("ArmatureNodeReader", &ArmatureNodeReader::createInstance);
  add("BoneNodeReader", &BoneNodeReader::createInstance);
  add("SkeletonNodeReader", &SkeletonNodeReader::createInstance);
  add("Node3DReader", &Node3DReader::createInstance);
  add("UserCameraReader", &UserCameraReader::createInstance);
  add("GameNode3DReader", &GameNode3DReader::createInstance);
  add("Sprite3DReader", &Sprite3DReader::createInstance);
  add("Particle3DReader", &Particle3DReader::createInstance);
  add("ButtonReader", &ButtonReader::createInstance);
  add("ImageViewReader", &ImageViewReader::createInstance);
  add("CheckBoxReader", &CheckBoxReader::createInstance);
  add("LoadingBarReader", &LoadingBarReader::createInstance);
  add("SliderReader", &SliderReader::createInstance);
  add("TextAtlasReader", &TextAtlasReader::createInstance);
  add("TextBMFontReader", &TextBMFontReader::createInstance);
  add("TextFieldReader", &TextFieldReader::createInstance);
  // The scene components.
  add("ComAttribute", &ComAttribute::createInstance);
  add("ComRender", &ComRender::createInstance);
  add("ComAudio", &ComAudio::createInstance);
  add("ComController", &ComController::createInstance);
}

// The studio readers come first because the older files name widget readers by the same
// "<name>Reader" names.
void registerGUIReaderClasses() {
  // Every widget reader the older files name is one of the studio readers.
  registerStudioReaders();
  auto add = registerName;
  // These are the widget classes themselves, so the factory can make a widget from the bare class
  // name.
  add("Button", &kite::ui::Button::createInstance);
  add("CheckBox", &kite::ui::CheckBox::createInstance);
  add("ImageView", &kite::ui::ImageView::createInstance);
  add("Text", &kite::ui::Text::createInstance);
  add("TextAtlas", &kite::ui::TextAtlas::createInstance);
  add("TextBMFont", &kite::ui::TextBMFont::createInstance);
  add("LoadingBar", &kite::ui::LoadingBar::createInstance);
  add("Slider", &kite::ui::Slider::createInstance);
  add("TextField", &kite::ui::TextField::createInstance);
  add("Layout", &kite::ui::Layout::createInstance);
  add("ListView", &kite::ui::ListView::createInstance);
  add("PageView", &kite::ui::PageView::createInstance);
  add("ScrollView", &kite::ui::ScrollView::createInstance);
}

// For example, "Button" is looked up as "ButtonReader".
NodeReaderProtocol* findLayoutReader(const std::string& className) {
  // The factory keeps its readers; the object is never released by callers.
  kite::Ref* object = kite::ObjectFactory::getInstance()->createObject(currentClassName(className) + "Reader");
  // Gives null both when the name is not registered and when the object made is not a node reader,
  // such as the object of a component name.
  return dynamic_cast<NodeReaderProtocol*>(object);
}

}  // namespace kitestudio
