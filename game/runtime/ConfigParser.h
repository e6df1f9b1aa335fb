// The start-up configuration: reads "config.json" once (a copy in the writable
// folder's "debugruntime" wins over the shipped one) and answers the start-up
// questions. Missing members keep their defaults; members of the wrong JSON
// type keep them too and are logged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Geometry.h"

struct _SimulatorScreenSize {
  _SimulatorScreenSize(const std::string& title_, int width_, int height_)
      : title(title_), width(width_), height(height_) {}
  std::string title;
  int width;
  int height;
};

class ConfigParser {
 public:
  static ConfigParser* getInstance();
  static void purge();

  // An empty path reads "config.json" found through the search paths.
  void readConfig(const std::string& filePath = "");

  // The file the configuration was read from; empty when none was found.
  const std::string& getConfigPath() const { return _path; }
  std::string getInitViewName() const { return _viewName; }
  std::string getEntryFile() const { return _entryFile; }
  kite::Size getInitViewSize() const { return _initViewSize; }
  bool isLanscape() const { return _isLandscape; }
  bool isWindowTop() const { return _isWindowTop; }
  int getConsolePort() const { return _consolePort; }
  int getUploadPort() const { return _uploadPort; }
  int getDebugPort() const { return _debugPort; }
  const std::vector<_SimulatorScreenSize>& getScreenSizes() const { return _screenSizes; }

  ~ConfigParser();

 private:
  struct Document;

  ConfigParser();
  void apply(const std::string& path);

  std::vector<_SimulatorScreenSize> _screenSizes;
  kite::Size _initViewSize{960, 640};
  std::string _viewName = "simulator";
  std::string _entryFile;
  bool _isLandscape = true;
  bool _isWindowTop = false;
  int _consolePort = 6010;
  int _uploadPort = 6020;
  int _debugPort = 1024;
  std::unique_ptr<Document> _document;
  std::string _path;
};
