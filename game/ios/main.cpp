// The client's entry: parses the host options, points the file utilities at
// the resource and writable folders, and runs the application controller.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "classes/AppDelegate.h"
#include "foundation/FileUtils.h"
#include "ios/AppController.h"
#include "ios/HostOptions.h"
#include "platform/host/Application.h"
#include "platform/host/FileUtilsHost.h"
#include "platform/host/InputSource.h"
#include "platform/host/Window.h"

#ifndef TOVARN_RESOURCES_DIR
#define TOVARN_RESOURCES_DIR "game"
#endif

namespace {

// The one application object, built before main as on the phone.
AppDelegate s_appDelegate;

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An absolute form of a folder path (relative to the working directory).
std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

int refuse(const std::string& message) {
  fprintf(stderr, "tovarn: %s\n%s", message.c_str(), hostOptionsUsage());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  std::string error;
  if (!parseHostOptions(argc, argv, options, error)) return refuse(error);
  if (options.help) {
    fputs(hostOptionsUsage(), stdout);
    return 0;
  }
  const std::string resources = absolute(
      options.resourcesDir.empty() ? std::string(TOVARN_RESOURCES_DIR) : options.resourcesDir);
  if (!isDirectory(resources)) return refuse("no game folder " + resources);
  kite::FileUtilsHost::setResourceFolder(resources);

  kite::FileUtils* utils = kite::FileUtils::getInstance();
  if (!utils) return refuse("the file utilities cannot start");
  // The resource folder's layout: images in "res", scripts in "src", the
  // start-up files at its root (kept last by the file utilities).
  utils->setSearchPaths({"res", "src"});
  if (!options.writableDir.empty()) {
    std::string writable = absolute(options.writableDir);
    if (writable.back() != '/') writable += '/';
    if (!utils->isDirectoryExist(writable) && !utils->createDirectory(writable))
      return refuse("--writable: cannot create " + writable);
    utils->setWritablePath(writable);
  }
  if (!options.captureDir.empty() && !utils->isDirectoryExist(options.captureDir) &&
      !utils->createDirectory(options.captureDir))
    return refuse("--capture: cannot create " + options.captureDir);
  if (!options.inputFile.empty() &&
      !kite::host::InputSource::getInstance()->loadFile(options.inputFile))
    return refuse("--input: cannot use " + options.inputFile + " (see the log)");

  // The display is the first thing a window run needs; without it nothing starts.
  std::unique_ptr<kite::host::Window> window;
  if (options.window) {
    window = kite::host::Window::connect(error);
    if (!window) return refuse("--window: " + error);
    // A window run is watched as it goes: its printed lines show at once.
    setvbuf(stdout, nullptr, _IOLBF, 0);
  }

  AppController controller(options, &s_appDelegate);
  controller.setWindow(std::move(window));
  kite::host::Application host({0, options.fixedDelta});
  int result = host.run(&controller);
  if (result == 0 && controller.entryScriptFailed()) result = 1;
  const std::string stats = controller.getStatsLine();
  if (!stats.empty()) printf("tovarn: stats: %s\n", stats.c_str());
  if (controller.getFirstFrameRealTimeNs() > 0)
    printf("tovarn: first frame at %lld ns\n", static_cast<long long>(controller.getFirstFrameRealTimeNs()));
  if (!controller.getLastCapturePath().empty())
    printf("tovarn: last frame: %s\n", controller.getLastCapturePath().c_str());
  return result;
}
