// The engine's side of the running application; the game's delegate derives
// from it and implements the launch and background/foreground hooks.
#pragma once

#include "platform/ios/ApplicationProtocol.h"

namespace kite {

class Application : public ApplicationProtocol {
 public:
  Application();
  ~Application() override;

  static Application* getInstance();

  // Calls the launch hook and, when it succeeds, starts the display link.
  int run();

  void setAnimationInterval(float interval) override;
  LanguageType getCurrentLanguage() override;
  // Two letters in a process-wide buffer; empty for a longer code.
  const char* getCurrentLanguageCode() override;
  Platform getTargetPlatform() override;
  bool openURL(const char* url) override;
  void applicationScreenSizeChanged(int newWidth, int newHeight) override;

 protected:
  static Application* s_sharedApplication;
};

}  // namespace kite
