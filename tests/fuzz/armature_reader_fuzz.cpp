// Armature data reader: the first byte picks the form (0 XML, 1 JSON, else
// binary), the rest is the file; records go to the data manager, which is
// emptied after each input.
#include <cstdint>
#include <string>

#include "editor-support/studio/ArmatureDataManager.h"
#include "editor-support/studio/DataReaderHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  kitestudio::_DataInfo dataInfo;
  dataInfo.filename = "fuzz/armature";
  dataInfo.baseFilePath = "fuzz/";
  if (data[0] == 0) {
    kitestudio::DataReaderHelper::addDataFromCache(content, &dataInfo);
  } else if (data[0] == 1) {
    kitestudio::DataReaderHelper::addDataFromJsonCache(content, &dataInfo);
  } else {
    kitestudio::DataReaderHelper::addDataFromBinaryCache(content.data(), content.size(),
                                                         &dataInfo);
  }
  kitestudio::ArmatureDataManager::destroyInstance();
  return 0;
}
