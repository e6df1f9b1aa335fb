#include "extensions/AssetsManagerSupport.h"

#include "foundation/FileUtils.h"

namespace kite::extension {

bool isStorageInsideWritable(const std::string& folder, const FileUtils* fileUtils) {
  if (!fileUtils) return false;
  std::string writable = fileUtils->getWritablePath();
  if (writable.empty() || writable[0] != '/') return false;
  if (writable.back() != '/') writable += '/';
  if (folder.size() <= writable.size() || folder.compare(0, writable.size(), writable) != 0)
    return false;
  const std::string rest = folder.substr(writable.size());
  if (!FileUtils::isContainedRelativePath(rest)) return false;
  // At least one step that is neither empty nor ".".
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string step = rest.substr(start, end - start);
    if (!step.empty() && step != ".") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace kite::extension
