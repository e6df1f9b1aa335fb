// What the manifest-driven updater reports, one event per step, under its own name.
#pragma once

#include <string>

#include "foundation/EventCustom.h"

namespace kite::extension {

// Only pointers to the updater are held, so its declaration is enough here.
class AssetsManagerEx;

class EventAssetsManagerEx : public EventCustom {
 public:
  // Each code has an explicit int value, so reordering the list does not change the number a code
  // converts to.
  enum class EventCode : int {
    NO_LOCAL_MANIFEST = 0,
    MANIFEST_DOWNLOAD_ERROR = 1,
    MANIFEST_PARSE_ERROR = 2,
    NEW_VERSION_FOUND = 3,
    ALREADY_UP_TO_DATE = 4,
    UPDATE_PROGRESSION = 5,
    ASSET_UPDATED = 6,
    ASSET_UPDATE_ERROR = 7,
    UPDATE_FINISHED = 8,
    UPDATE_FAILED = 9,
    DECOMPRESS_ERROR = 10
  };

  // Only the name, the updater and the code are required; progress fields default to 0, text
  // fields to empty and both numeric codes to 0.
  EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager,
                       const EventCode& code, float percent = 0, float percentByFile = 0,
                       const std::string& assetId = "", const std::string& message = "",
                       int curleCode = 0, int curlmCode = 0);

  EventCode getEventCode() const { return _code; }
  // Not retained: valid while the event is dispatched.
  AssetsManagerEx* getAssetsManagerEx() const { return _manager; }
  const std::string& getMessage() const { return _message; }
  const std::string& getAssetId() const { return _assetId; }
  // Both codes are passed through unchanged from the sender; 0 when none was given.
  int getCURLECode() const { return _curleCode; }
  int getCURLMCode() const { return _curlmCode; }
  // Both percentages are stored as given, with no range check.
  float getPercent() const { return _percent; }
  float getPercentByFile() const { return _percentByFile; }

 private:
  EventCode _code;
  AssetsManagerEx* _manager;
  std::string _message;
  std::string _assetId;
  int _curleCode;
  int _curlmCode;
  float _percent;
  float _percentByFile;
};

}  // namespace kite::extension
