/*
 * Builds an updater event: the name goes to EventCustom and each report field is copied into its
 * member, listed in the order the members are declared.
 */
#include "extensions/EventAssetsManagerEx.h"

namespace kite::extension {

EventAssetsManagerEx::EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager,
                                           const EventCode& code, float percent,
                                           float percentByFile, const std::string& assetId,
                                           const std::string& message, int curleCode,
                                           int curlmCode)
    : EventCustom(eventName),
      _code(code),
      _manager(manager),
      _message(message),
      _assetId(assetId),
      _curleCode(curleCode),
      _curlmCode(curlmCode),
      _percent(percent),
      _percentByFile(percentByFile) {}

}  // namespace kite::extension
