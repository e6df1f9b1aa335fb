// What the engine asks of the running application.
#pragma once

namespace kite {

enum class LanguageType {
  ENGLISH = 0,
  CHINESE,
  FRENCH,
  ITALIAN,
  GERMAN,
  SPANISH,
  DUTCH,
  RUSSIAN,
  KOREAN,
  JAPANESE,
  HUNGARIAN,
  PORTUGUESE,
  ARABIC,
  NORWEGIAN,
  POLISH,
  TURKISH,
  UKRAINIAN,
  ROMANIAN,
  BULGARIAN
};

class ApplicationProtocol {
 public:
  enum class Platform {
    OS_WINDOWS = 0,
    OS_LINUX,
    OS_MAC,
    OS_ANDROID,
    OS_IPHONE,
    OS_IPAD,
  };

  // Destroys the script engine manager, then the pool manager.
  virtual ~ApplicationProtocol();

  // The game's launch hook; true lets the main loop start.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
  virtual void setAnimationInterval(float interval) = 0;
  // Sets the GL context attributes before the view is made.
  virtual void initGLContextAttrs() {}
  virtual LanguageType getCurrentLanguage() = 0;
  virtual const char* getCurrentLanguageCode() = 0;
  virtual Platform getTargetPlatform() = 0;
  virtual bool openURL(const char* url) = 0;
  virtual void applicationScreenSizeChanged(int newWidth, int newHeight) = 0;
};

}  // namespace kite
