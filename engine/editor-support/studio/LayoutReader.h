// The reader of panels (`ui::Layout`) in the four layout forms, and the panel
// block the scroll, list and page view readers build on.
#pragma once

#include <string>

#include "editor-support/studio/ReaderSingleton.h"
#include "editor-support/studio/StudioLayout_generated.h"
#include "editor-support/studio/WidgetReader.h"

namespace kite::ui {
class Layout;
}

namespace kitestudio {

class LayoutReader : public ReaderSingleton<LayoutReader, WidgetReader> {
 public:
  LayoutReader() = default;
  ~LayoutReader() override = default;

  static kite::ObjectFactory::TInfo __Type;

  void setPropsFromJsonDictionary(kite::ui::Widget* widget, const rapidjson::Value& options) override;
  void setPropsFromBinary(kite::ui::Widget* widget, KiteLoader* loader, stExpKiteNode* node) override;
  flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(const tinyxml2::XMLElement* objectData,
                                                                       flatbuffers::FlatBufferBuilder* builder) override;
  // `options` is a PanelOptions table or one of the tables that start with
  // its twelve fields; `node` a `ui::Layout`.
  void setPropsWithFlatBuffers(kite::Node* node, const flatbuffers::Table* options) override;
  kite::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;


 protected:
  // The twelve panel fields of an editor element, written into `builder`.
  struct PanelFields {
    flatbuffers::Offset<schema::WidgetOptions> widgetOptions;
    flatbuffers::Offset<schema::ResourceData> backGroundImage;
    bool clipEnabled = false;
    schema::Color single{255, 0, 0, 0}, start{255, 0, 0, 0}, end{255, 0, 0, 0};
    int colorType = 0;
    uint8_t colorOpacity = 255;
    schema::ColorVector vector{0, -0.5f};
    schema::CapInsets capInsets{0, 0, 0, 0};
    schema::FlatSize scale9Size{0, 0};
    bool scale9Enabled = false;

    // Into the builder of any panel table, the four-byte fields and the
    // one-byte ones apart, as the schema order asks (WidgetReaderParts.h).
    template <class Table>
    void addWideFields(Table& table) const {
      table.add_scale9Size(&scale9Size);
      table.add_capInsets(&capInsets);
      table.add_colorVector(&vector);
      table.add_colorType(colorType);
      table.add_bgEndColor(&end);
      table.add_bgStartColor(&start);
      table.add_bgColor(&single);
      table.add_backGroundImageData(backGroundImage);
      table.add_widgetOptions(widgetOptions);
    }
    template <class Table>
    void addByteFields(Table& table) const {
      table.add_backGroundScale9Enabled(scale9Enabled);
      table.add_bgColorOpacity(colorOpacity);
      table.add_clipEnabled(clipEnabled);
    }
  };
  PanelFields writePanelFields(const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder);

  // Between the panel's own fields and the common widget options of the
  // table path; the scroll and list view readers set their fields here.
  virtual void setContainerPropsWithFlatBuffers(kite::ui::Layout* layout, const flatbuffers::Table* options);
};

}  // namespace kitestudio
