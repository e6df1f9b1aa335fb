#include "platform/GLDraw.h"
#include "platform/ios/GLView.h"

#include <cmath>
#include <limits>

#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/Touch.h"
#include "platform/GL.h"
#include "platform/IMEDispatcher.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/host/GLContext.h"
#include "platform/ios/KTEAGLView.h"
#include "support/GLTestContext.h"

namespace kite {
namespace {

// A GL view with no surface, for the policy and touch arithmetic.
class PlainGLView : public GLView {
 public:
  PlainGLView(float w, float h) { setFrameSize(w, h); }
  void end() override {}
  bool isOpenGLReady() override { return true; }
  void swapBuffers() override {}
  void setIMEKeyboardState(bool) override {}
};

struct PolicyCase {
  float screenW, screenH, designW, designH;
  ResolutionPolicy policy;
  float scaleX, scaleY;
  Rect viewport;
  Size design;
};

// The resolution policies, exact fit as it stands (vertical scale of a 3:2 screen).
TEST(GLViewPolicy, ScalesAndViewports) {
  const PolicyCase cases[] = {
      {1136, 640, 960, 640, ResolutionPolicy::SHOW_ALL, 1, 1, Rect(88, 0, 960, 640), Size(960, 640)},
      {1136, 640, 960, 640, ResolutionPolicy::NO_BORDER, 1136.f / 960, 1136.f / 960,
       Rect(0, (640 - 757.333f) / 2, 1136, 757.333f), Size(960, 640)},
      {1136, 640, 960, 640, ResolutionPolicy::FIXED_HEIGHT, 1, 1, Rect(0, 0, 1136, 640), Size(1136, 640)},
      {1136, 640, 960, 640, ResolutionPolicy::FIXED_WIDTH, 1136.f / 960, 1136.f / 960,
       Rect(0, (640 - 541.0f * 1136 / 960) / 2, 1136, 541.0f * 1136 / 960), Size(960, 541)},
      {1136, 640, 960, 640, ResolutionPolicy::EXACT_FIT, 1136.f / 960, 1136.f / 1.5f / 640,
       Rect(0, -58.6667f, 1136, 757.333f), Size(960, 640)},
      {960, 640, 480, 320, ResolutionPolicy::EXACT_FIT, 2, 2, Rect(0, 0, 960, 640), Size(480, 320)},
      {1136, 640, 960, 640, ResolutionPolicy::UNKNOWN, 1136.f / 960, 1, Rect(0, 0, 1136, 640), Size(960, 640)},
  };
  for (const PolicyCase& c : cases) {
    PlainGLView view(c.screenW, c.screenH);
    view.setDesignResolutionSize(c.designW, c.designH, c.policy);
    SCOPED_TRACE(static_cast<int>(c.policy));
    EXPECT_NEAR(view.getScaleX(), c.scaleX, 1e-4);
    EXPECT_NEAR(view.getScaleY(), c.scaleY, 1e-4);
    EXPECT_NEAR(view.getViewPortRect().origin.x, c.viewport.origin.x, 1e-2);
    EXPECT_NEAR(view.getViewPortRect().origin.y, c.viewport.origin.y, 1e-2);
    EXPECT_NEAR(view.getViewPortRect().size.width, c.viewport.size.width, 1e-2);
    EXPECT_NEAR(view.getViewPortRect().size.height, c.viewport.size.height, 1e-2);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().width, c.design.width);
    EXPECT_FLOAT_EQ(view.getDesignResolutionSize().height, c.design.height);
  }
  PlainGLView noBorder(1136, 640);
  noBorder.setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
  EXPECT_NEAR(noBorder.getVisibleSize().height, 540.8f, 0.05);
  EXPECT_NEAR(noBorder.getVisibleOrigin().y, 49.6f, 0.05);
  noBorder.setDesignResolutionSize(0, 100, ResolutionPolicy::SHOW_ALL);
  EXPECT_FLOAT_EQ(noBorder.getDesignResolutionSize().width, 960);
}

// Touches get the lowest free slot, repeated ids and unknown ids are
// ignored, at most 15 are tracked, and each change reaches the dispatcher.
TEST(GLViewTouches, SlotsAndEvents) {
  GLView::resetTouches();
  PlainGLView view(960, 640);
  Director* director = Director::getInstance();
  std::vector<std::pair<int, std::vector<int>>> events;  // phase, slot ids
  auto* listener = EventListenerTouchAllAtOnce::create();
  auto recorder = [&events](int phase) {
    return [&events, phase](const std::vector<Touch*>& touches, Event*) {
      std::vector<int> slots;
      for (Touch* t : touches) slots.push_back(t->getID());
      events.emplace_back(phase, slots);
    };
  };
  listener->onTouchesBegan = recorder(0);
  listener->onTouchesMoved = recorder(1);
  listener->onTouchesEnded = recorder(2);
  director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
  director->getEventDispatcher()->setEnabled(true);

  intptr_t ids[] = {100, 100, 200};
  float xs[] = {10, 10, 20};
  float ys[] = {5, 5, 6};
  view.handleTouchesBegin(3, ids, xs, ys);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second, (std::vector<int>{0, 1}));

  intptr_t first[] = {100};
  view.handleTouchesEnd(1, first, xs, ys);
  intptr_t third[] = {300};
  view.handleTouchesBegin(1, third, xs, ys);
  EXPECT_EQ(events.back().second, (std::vector<int>{0}));

  intptr_t unknown[] = {999};
  const size_t before = events.size();
  view.handleTouchesMove(1, unknown, xs, ys);
  EXPECT_EQ(events.size(), before);

  intptr_t many[20];
  float mx[20] = {}, my[20] = {};
  for (int i = 0; i < 20; ++i) many[i] = 1000 + i;
  view.handleTouchesBegin(20, many, mx, my);
  EXPECT_EQ(events.back().second.size(), 13u);
  EXPECT_EQ(view.getAllTouches().size(), 15u);

  director->getEventDispatcher()->removeEventListener(listener);
  GLView::resetTouches();
}

using GLViewGL = test::GLTest;

// The scissor box is set in framebuffer pixels and read back in points.
TEST_F(GLViewGL, ScissorInPoints) {
  PlainGLView view(1136, 640);
  view.setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
  view.setScissorInPoints(10, 20, 30, 40);
  GLint box[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 10 * 2 + 88);
  EXPECT_EQ(box[1], 40);
  EXPECT_EQ(box[2], 60);
  EXPECT_EQ(box[3], 80);
  const Rect rect = view.getScissorRect();
  EXPECT_FLOAT_EQ(rect.origin.x, 10);
  EXPECT_FLOAT_EQ(rect.size.height, 40);
}

// Clipping rectangles of any size (a scroll view's infinite one) saturate.
TEST_F(GLViewGL, ScissorOfInfiniteOrHugeSize) {
  PlainGLView view(480, 320);
  view.setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
  const float inf = std::numeric_limits<float>::infinity();
  const float huge = std::numeric_limits<float>::max();
  struct Case {
    float x, y, w, h;
    GLint box[4];
  } cases[] = {
      {0, 0, inf, inf, {0, 0, 2147483647, 2147483647}},
      {-inf, -huge, huge, 10, {-2147483647 - 1, -2147483647 - 1, 2147483647, 10}},
      {5, 6, -inf, std::nanf(""), {5, 6, 0, 0}},
  };
  for (const Case& c : cases) {
    view.setScissorInPoints(c.x, c.y, c.w, c.h);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], c.box[i]) << c.x << " " << i;
  }
}

// A 960x640 RGBA8 + D24S8 view presents its cleared frame through the capture hook.
TEST_F(GLViewGL, HeadlessViewPresentsClearColour) {
  GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
  GLView::setGLContextAttrs(attrs);
  GLViewImpl* view = GLViewImpl::createWithRect("test", Rect(0, 0, 960, 640));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(GLViewImpl::getPixelFormat(), kEAGLColorFormatRGBA8);
  EXPECT_EQ(GLViewImpl::getDepthFormat(), static_cast<unsigned>(GL_DEPTH24_STENCIL8_OES));
  auto* eagl = static_cast<KTEAGLView*>(view->getEAGLView());
  EXPECT_EQ(view->getFrameSize().width, 960);
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  EXPECT_EQ(stencilBits, 8);

  int width = 0, height = 0;
  std::vector<unsigned char> frame;
  eagl->setCaptureHook([&](int w, int h, const unsigned char* rgba) {
    width = w;
    height = h;
    frame.assign(rgba, rgba + static_cast<size_t>(w) * h * 4);
  });
  glViewport(0, 0, 960, 640);
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  GL::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  view->swapBuffers();
  ASSERT_EQ(width, 960);
  ASSERT_EQ(height, 640);
  EXPECT_EQ(frame[0], 255);
  EXPECT_NEAR(frame[1], 128, 1);
  EXPECT_EQ(frame[2], 0);
  EXPECT_EQ(frame[3], 255);
  EXPECT_EQ(KTEAGLView::convertPixelFormat("EAGLColorFormat565"), static_cast<unsigned>(GL_RGB565));
  // View points to surface pixels at a content scale of 2.
  eagl->setContentScaleFactor(2);
  eagl->layoutSubviews();
  ASSERT_EQ(eagl->surfaceSize().width, 1920);
  const Vec2 p = eagl->convertPointFromViewToSurface(Vec2(480, 160));
  EXPECT_EQ(p, Vec2(960, 320));
  const Rect r = eagl->convertRectFromViewToSurface(Rect(10, 20, 30, 40));
  EXPECT_TRUE(r.equals(Rect(20, 40, 60, 80))) << r.origin.x << " " << r.size.width;
  eagl->setFrame(Rect(0, 0, 0, 0));
  EXPECT_EQ(eagl->convertPointFromViewToSurface(Vec2(1, 1)), Vec2::ZERO);
  view->release();
  GLContextAttrs defaults = {5, 6, 5, 0, 16, 0};
  GLView::setGLContextAttrs(defaults);
}

// A view made while another view's context is current (a script's
// kt.GLViewImpl:create beside the director's view) leaves that context
// current, and so does its release: the engine's GL objects live there.
TEST_F(GLViewGL, SecondViewKeepsTheCurrentViewContext) {
  GLViewImpl* first = GLViewImpl::createWithRect("first", Rect(0, 0, 64, 48));
  ASSERT_NE(first, nullptr);
  first->retain();
  host::GLContext* context = host::GLContext::getCurrent();
  GLViewImpl* second = GLViewImpl::createWithRect("second", Rect(0, 0, 32, 32));
  ASSERT_NE(second, nullptr);
  second->retain();
  EXPECT_EQ(host::GLContext::getCurrent(), context);
  second->release();
  EXPECT_EQ(host::GLContext::getCurrent(), context);
  // A script's frame of no representable size: refused or made, no cast beyond int.
  if (GLViewImpl* huge = GLViewImpl::createWithRect("huge", Rect(0, 0, 1e30f, -1e30f))) huge->release();
  EXPECT_EQ(host::GLContext::getCurrent(), context);
  first->release();
}

// Without a capture hook a headless present hands the frame to the GL and
// waits for the one before (a fence stays pending between presents): frames
// presented in a row each return, and what follows them reads the last one.
TEST_F(GLViewGL, HeadlessPresentWithoutHookSubmitsFrames) {
  host::GLContext* context = test::glTestContext();
  test::OffscreenTarget target(64, 32);
  ASSERT_TRUE(target.isComplete());
  ASSERT_FALSE(context->getCaptureHook());
  const float colours[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const auto& c : colours) {
    glClearColor(c[0], c[1], c[2], 1);
    GL::clear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(context->presentRenderbuffer(64, 32));
  }
  unsigned char pixel[4] = {};
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 255);
}


// Holds the keyboard and records the text and notifications it gets.
class KeyboardUser : public IMEDelegate {
 public:
  std::string typed;
  std::vector<std::pair<std::string, IMEKeyboardNotificationInfo>> notes;
  bool canAttachWithIME() override { return true; }
  bool canDetachWithIME() override { return true; }
  void insertText(const char* text, size_t len) override { typed.append(text, len); }
  void deleteBackward() override { typed += "<"; }
  void keyboardWillShow(IMEKeyboardNotificationInfo& i) override { notes.push_back({"will show", i}); }
  void keyboardDidShow(IMEKeyboardNotificationInfo& i) override { notes.push_back({"did show", i}); }
  void keyboardWillHide(IMEKeyboardNotificationInfo& i) override { notes.push_back({"will hide", i}); }
  void keyboardDidHide(IMEKeyboardNotificationInfo& i) override { notes.push_back({"did hide", i}); }
};

// The view as text-input client: text bytes and backspace reach the holder,
// marked text waits for unmark, and opening the keyboard posts will/did show
// with bottom-anchored frames (closing posts will/did hide).
TEST_F(GLViewGL, TextInputAndKeyboardNotifications) {
  GLViewImpl* view = GLViewImpl::createWithRect("test", Rect(0, 0, 320, 480));
  ASSERT_NE(view, nullptr);
  auto* eagl = static_cast<KTEAGLView*>(view->getEAGLView());
  KeyboardUser user;
  ASSERT_TRUE(user.attachWithIME());

  eagl->insertText("\xc3\xa9\xc3\xa8\xc3\xa0");  // three two-byte characters
  EXPECT_EQ(user.typed.size(), 6u);
  eagl->deleteBackward();
  eagl->setMarkedText("k");
  ASSERT_NE(eagl->markedText(), nullptr);
  eagl->unmarkText();
  EXPECT_EQ(eagl->markedText(), nullptr);
  eagl->setMarkedText("dropped");
  eagl->insertText("z");
  eagl->unmarkText();
  EXPECT_EQ(user.typed, "\xc3\xa9\xc3\xa8\xc3\xa0<kz");

  view->setIMEKeyboardState(true);
  ASSERT_EQ(user.notes.size(), 2u);
  EXPECT_EQ(user.notes[0].first, "will show");
  EXPECT_EQ(user.notes[1].first, "did show");
  const Rect& end = user.notes[1].second.end;
  EXPECT_FLOAT_EQ(end.origin.y, 0);
  EXPECT_FLOAT_EQ(end.size.height, 216);
  EXPECT_FLOAT_EQ(user.notes[1].second.begin.origin.y, -216);
  EXPECT_TRUE(eagl->isKeyboardShown());
  view->setIMEKeyboardState(true);  // already shown: nothing new
  EXPECT_EQ(user.notes.size(), 2u);
  view->setIMEKeyboardState(false);
  ASSERT_EQ(user.notes.size(), 4u);
  EXPECT_EQ(user.notes[3].first, "did hide");
  EXPECT_FALSE(eagl->isKeyboardShown());
  EXPECT_EQ(eagl->caretRect().size.width, 0);
  view->release();
}

}  // namespace
}  // namespace kite
