/*
 * Answers the rotation questions from the landscape flag of the start-up configuration, which the
 * first getInstance reads. After a rotation, it passes the EAGL view's new size to the
 * application.
 */
#include "ios/RootViewController.h"

#include "app/Director.h"
#include "platform/ios/Application.h"
#include "platform/ios/GLView.h"
#include "platform/ios/KTEAGLView.h"
#include "runtime/ConfigParser.h"

bool RootViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
  // Landscape accepts only 3 and 4; portrait accepts only 1 and 2.
  if (ConfigParser::getInstance()->isLanscape()) return orientation == 3 || orientation == 4;
  return orientation == 1 || orientation == 2;
}

unsigned RootViewController::supportedInterfaceOrientations() const {
  // Landscape: both landscapes (8 | 16); portrait: upside down alone.
  return ConfigParser::getInstance()->isLanscape() ? 24u : 4u;
}

bool RootViewController::shouldAutorotate() const {
  return ConfigParser::getInstance()->isLanscape();
}

void RootViewController::didRotateFromInterfaceOrientation(int /*fromOrientation*/) {
  // A missing director, view, EAGL view or application turns the call into a no-op.
  if (!kite::Director::hasInstance()) return;
  kite::GLView* glview = kite::Director::getInstance()->getOpenGLView();
  if (!glview || !glview->getEAGLView()) return;
  auto* eagl = static_cast<kite::KTEAGLView*>(glview->getEAGLView());
  if (kite::Application* app = kite::Application::getInstance())
    app->applicationScreenSizeChanged(eagl->getWidth(), eagl->getHeight());
}
