// The phone's GL view: wraps (or creates) the EAGL view it draws into and
// forwards buffer swaps and keyboard requests to it.
#pragma once

#include <string>

#include "platform/ios/GLView.h"

namespace kite {

class KTEAGLView;

class GLViewImpl : public GLView {
 public:
  static GLViewImpl* createWithEAGLView(void* eaglview);
  static GLViewImpl* create(const std::string& viewName);
  static GLViewImpl* createWithRect(const std::string& viewName, Rect rect,
                                    float frameZoomFactor = 1.0f);
  static GLViewImpl* createWithFullScreen(const std::string& viewName);

  // The surface formats of views made from now on, from the context attributes.
  static void convertAttrs();
  static const std::string& getPixelFormat();
  static unsigned int getDepthFormat();

  bool initWithEAGLView(void* eaglview);
  bool initWithRect(const std::string& viewName, Rect rect, float frameZoomFactor);
  bool initWithFullScreen(const std::string& viewName);

  void end() override;
  bool isOpenGLReady() override;
  void swapBuffers() override;
  void setIMEKeyboardState(bool open) override;
  bool setContentScaleFactor(float contentScaleFactor) override;
  float getContentScaleFactor() const override;
  bool isRetinaDisplay() const override;
  void* getEAGLView() const override { return _eaglview; }

 protected:
  GLViewImpl() = default;
  ~GLViewImpl() override;

  KTEAGLView* _eaglview = nullptr;  // retained
};

}  // namespace kite
