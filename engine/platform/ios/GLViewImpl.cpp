/*
 * Puts a game GL view on top of a KTEAGLView: either one handed in, or one made from a frame using
 * the formats convertAttrs chose. Each factory allocates with nothrow new and runs the matching
 * init. On success it returns the view autoreleased; when init fails it deletes the view and
 * returns null. The view keeps its EAGL view retained until the destructor releases it. Size,
 * scale, buffer swaps, keyboard focus and teardown all go through that EAGL view, and each of them
 * does nothing once it is null.
 */
#include "platform/ios/GLViewImpl.h"

#include <new>

#include "foundation/Macros.h"
#include "platform/GL.h"
#include "platform/ios/DirectorCaller.h"
#include "platform/host/GLContext.h"
#include "platform/ios/KTEAGLView.h"
#include "platform/ios/KTES2Renderer.h"

namespace kite {

namespace {

// These are the formats for views made later. convertAttrs rewrites them, and attributes that
// match neither of its cases keep the last value.
std::string s_pixelFormat = kEAGLColorFormatRGB565;
unsigned int s_depthFormat = GL_DEPTH_COMPONENT16;

// The host's main screen, in points.
const Rect kMainScreenBounds(0, 0, 960, 640);

}  // namespace

// Example: 8/8/8/8 colour bits with 24 depth and 8 stencil bits give RGBA8 and
// GL_DEPTH24_STENCIL8_OES. 5/6/5/0 with 0/0 give RGB565 and depth 0, which makes the renderer skip
// its depth buffer.
void GLViewImpl::convertAttrs() {
  const GLContextAttrs attrs = GLView::getGLContextAttrs();
  if (attrs.redBits == 8 && attrs.greenBits == 8 && attrs.blueBits == 8 && attrs.alphaBits == 8) {
    s_pixelFormat = kEAGLColorFormatRGBA8;
  } else if (attrs.redBits == 5 && attrs.greenBits == 6 && attrs.blueBits == 5 &&
             attrs.alphaBits == 0) {
    s_pixelFormat = kEAGLColorFormatRGB565;
  }
  if (attrs.depthBits == 24 && attrs.stencilBits == 8) {
    s_depthFormat = GL_DEPTH24_STENCIL8_OES;
  } else if (attrs.depthBits == 0 && attrs.stencilBits == 0) {
    s_depthFormat = 0;
  }
}

const std::string& GLViewImpl::getPixelFormat() { return s_pixelFormat; }

unsigned int GLViewImpl::getDepthFormat() { return s_depthFormat; }

GLViewImpl* GLViewImpl::createWithEAGLView(void* eaglview) {
  auto* view = new (std::nothrow) GLViewImpl();
  if (view && view->initWithEAGLView(eaglview)) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
  return createWithFullScreen(viewName);
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, Rect rect,
                                       float frameZoomFactor) {
  auto* view = new (std::nothrow) GLViewImpl();
  if (view && view->initWithRect(viewName, rect, frameZoomFactor)) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName) {
  auto* view = new (std::nothrow) GLViewImpl();
  if (view && view->initWithFullScreen(viewName)) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

bool GLViewImpl::initWithEAGLView(void* eaglview) {
  if (!eaglview) return false;
  _eaglview = static_cast<KTEAGLView*>(eaglview);
  _eaglview->retain();
  // Screen and design sizes both start as the view's pixel size, that is, its points truncated and
  // then multiplied by its scale.
  _screenSize = Size(static_cast<float>(_eaglview->getWidth()),
                     static_cast<float>(_eaglview->getHeight()));
  _designResolutionSize = _screenSize;
  return true;
}

// The view name and the zoom factor are ignored.
bool GLViewImpl::initWithRect(const std::string&, Rect rect, float) {
  convertAttrs();
  // A view made while another view's context is current (a script's second
  // view) leaves that context current: the engine's GL objects live there.
  host::GLContext* previous = host::GLContext::getCurrent();
  KTEAGLView* eaglview = KTEAGLView::viewWithFrame(rect, s_pixelFormat, s_depthFormat, false,
                                                   nullptr, false, 0);
  // Only a context registered to another live view is made current again. A foreign or unchanged
  // current context is left alone.
  if (previous && previous != host::GLContext::getCurrent() && KTES2Renderer::isViewContext(previous))
    previous->makeCurrent();
  // A view that failed to be made leaves nothing to release. A view that was made is autoreleased,
  // and initWithEAGLView retains it.
  if (!eaglview) return false;
  eaglview->setMultipleTouchEnabled(true);
  return initWithEAGLView(eaglview);
}

bool GLViewImpl::initWithFullScreen(const std::string& viewName) {
  return initWithRect(viewName, kMainScreenBounds, 1.0f);
}

GLViewImpl::~GLViewImpl() { KT_SAFE_RELEASE_NULL(_eaglview); }

bool GLViewImpl::isOpenGLReady() { return _eaglview != nullptr; }

bool GLViewImpl::setContentScaleFactor(float contentScaleFactor) {
  // Sets the GL view's scale pair, then lays the EAGL view out again, which reallocates its
  // buffers and may draw one frame.
  _scaleX = _scaleY = contentScaleFactor;
  if (_eaglview) _eaglview->layoutSubviews();
  return true;
}

float GLViewImpl::getContentScaleFactor() const {
  return _eaglview ? _eaglview->getContentScaleFactor() : 1.0f;
}

// True only when the factor is exactly 2.
bool GLViewImpl::isRetinaDisplay() const { return getContentScaleFactor() == 2.0f; }

void GLViewImpl::end() {
  KTDirectorCaller::destroy();
  if (_eaglview) _eaglview->removeFromSuperview();
  // release may destroy this object, so it has to stay the last step.
  release();
}

void GLViewImpl::swapBuffers() {
  if (_eaglview) _eaglview->swapBuffers();
}

void GLViewImpl::setIMEKeyboardState(bool open) {
  if (!_eaglview) return;
  if (open) {
    _eaglview->becomeFirstResponder();
  } else {
    _eaglview->resignFirstResponder();
  }
}

}  // namespace kite
