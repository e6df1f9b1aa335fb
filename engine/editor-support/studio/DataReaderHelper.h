// Reads armature data files (XML, JSON, binary JSON) into the armature
// records and registers them with the data manager; loads them at once or on
// one loading thread, finished by a per-frame step on the main thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Ref.h"

namespace tinyxml2 {
class XMLElement;
}

namespace kitestudio {

class AnimationData;
class ArmatureData;
class BoneData;
class ContourData;
class DisplayData;
class FrameData;
class MovementBoneData;
class MovementData;
class TextureData;
struct _AsyncStruct;

// The state of one read of one file.
struct _DataInfo {
  // A record decoded on the loading thread, registered by the main thread.
  struct Decoded {
    int kind;  // 0 armature, 1 animation, 2 texture
    std::string name;
    kite::Ref* record;  // the reader's reference
  };

  _AsyncStruct* asyncStruct = nullptr;
  std::queue<std::string> configFileQueue;
  float contentScale = 1.0f;
  std::string filename;
  std::string baseFilePath;
  float xmlVersion = 0;
  float currentDataVersion = 0;
  // Asynchronous reads only, in decode order.
  std::vector<Decoded> decoded;
};

class DataReaderHelper : public kite::Ref {
 public:
  // Largest data file read (update packages carry them).
  static constexpr int64_t KT_MAX_FILE_SIZE = 64ll << 20;

  static DataReaderHelper* getInstance();
  static void purge();

  ~DataReaderHelper() override;

  void addDataFromFile(const std::string& filePath);
  void addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath,
                            const std::string& filePath, kite::Ref* target,
                            kite::SEL_SCHEDULE selector);
  void removeConfigFile(const std::string& filePath);

  static void addDataFromCache(const std::string& content, _DataInfo* dataInfo);
  static void addDataFromJsonCache(const std::string& content, _DataInfo* dataInfo);
  static void addDataFromBinaryCache(const char* fileContent, size_t length,
                                     _DataInfo* dataInfo);

  static ArmatureData* decodeArmature(tinyxml2::XMLElement* armatureXML, _DataInfo* dataInfo);
  static BoneData* decodeBone(tinyxml2::XMLElement* boneXML, tinyxml2::XMLElement* parentXML,
                              _DataInfo* dataInfo);
  static DisplayData* decodeBoneDisplay(tinyxml2::XMLElement* displayXML, _DataInfo* dataInfo);
  static AnimationData* decodeAnimation(tinyxml2::XMLElement* animationXML, _DataInfo* dataInfo);
  static MovementData* decodeMovement(tinyxml2::XMLElement* movementXML,
                                      ArmatureData* armatureData, _DataInfo* dataInfo);
  static MovementBoneData* decodeMovementBone(tinyxml2::XMLElement* movBoneXml,
                                              tinyxml2::XMLElement* parentXml,
                                              BoneData* boneData, _DataInfo* dataInfo);
  static FrameData* decodeFrame(tinyxml2::XMLElement* frameXML,
                                tinyxml2::XMLElement* parentFrameXml, BoneData* boneData,
                                _DataInfo* dataInfo);
  static TextureData* decodeTexture(tinyxml2::XMLElement* textureXML, _DataInfo* dataInfo);
  static ContourData* decodeContour(tinyxml2::XMLElement* contourXML, _DataInfo* dataInfo);

  // Accepted asynchronous requests not yet completed, and the current batch.
  unsigned int getPendingCount() const { return _pendingCount; }
  unsigned int getTotalCount() const { return _totalCount; }

 protected:
  DataReaderHelper() = default;
  void loadData();
  void addDataAsyncCallBack(float dt);
  // Registers what an asynchronous read decoded (main thread).
  static void registerDecoded(_DataInfo* dataInfo);

  std::condition_variable _sleepCondition;
  std::thread* _loadingThread = nullptr;
  std::mutex _sleepMutex;
  std::mutex _requestQueueMutex;
  std::mutex _resultQueueMutex;
  std::mutex _getFileMutex;
  unsigned int _pendingCount = 0;
  unsigned int _totalCount = 0;
  bool _quitRequested = false;  // guarded by _sleepMutex
  std::queue<_AsyncStruct*>* _requestQueue = nullptr;
  std::queue<_DataInfo*>* _resultQueue = nullptr;
};

}  // namespace kitestudio
