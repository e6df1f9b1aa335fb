#include <optional>
#include <string>
#include <vector>

#include "foundation/FileUtils.h"
#include "nodes/Scene.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/KTEAGLView.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/WebViewImpl.h"
#include "support/GLTestContext.h"

namespace kite::experimental::ui {
namespace {

class WebViewTest : public test::GLTest {
 protected:
  void TearDown() override {
    FileUtils::getInstance()->setDefaultResourceRootPath(savedRoot);
    if (Director::hasInstance()) {
      Director::getInstance()->end();
      Director::getInstance()->mainLoop();
    }
  }
  // A web view whose callbacks land in `calls` as "<kind>:<url>".
  WebView* recorded() {
    WebView* web = WebView::create();
    web->setOnDidFinishLoading([this](WebView*, const std::string& url) { calls.push_back("finish:" + url); });
    web->setOnDidFailLoading([this](WebView*, const std::string& url) { calls.push_back("fail:" + url); });
    web->setOnJSCallback([this](WebView*, const std::string& url) { calls.push_back("js:" + url); });
    return web;
  }
  static host::WebBrowserView* page(WebView* web) { return web->getImpl()->wrapper()->uiWebView(); }
  std::vector<std::string> calls;
  std::string savedRoot = FileUtils::getInstance()->getDefaultResourceRootPath();
};

// Links of the interface scheme go to the JavaScript callback and never
// load; a scheme differing in case loads; a should-start callback answering
// false stops every other navigation.
TEST_F(WebViewTest, NavigationDecision) {
  WebView* web = recorded();
  web->setJavascriptInterfaceScheme("kite");
  web->loadURL("http://example.test/index.html");
  ASSERT_NE(page(web), nullptr);
  EXPECT_FALSE(page(web)->navigate("kite:close?reason=done"));
  EXPECT_TRUE(page(web)->navigate("KITE:close"));
  EXPECT_EQ(calls, (std::vector<std::string>{"js:kite:close?reason=done"}));
  EXPECT_EQ(page(web)->loads(), (std::vector<std::string>{"http://example.test/index.html", "KITE:close"}));

  std::vector<std::string> asked;
  web->setOnShouldStartLoading([&asked](WebView*, const std::string& url) {
    asked.push_back(url);
    return false;
  });
  EXPECT_FALSE(page(web)->navigate("http://example.test/next"));
  EXPECT_FALSE(page(web)->navigate("kite:again"));
  EXPECT_EQ(asked, (std::vector<std::string>{"http://example.test/next"}));
  EXPECT_EQ(calls.back(), "js:kite:again");
  EXPECT_EQ(page(web)->loads().size(), 2u);
  EXPECT_TRUE(web->canGoBack());
}

// Finished loads report the current URL; a failure reports only a failing URL it carries.
TEST_F(WebViewTest, FinishAndFailure) {
  WebView* web = recorded();
  web->loadURL("http://example.test/a");
  page(web)->finishLoad();
  page(web)->failLoad(std::nullopt);
  page(web)->failLoad(std::string("http://example.test/broken"));
  EXPECT_EQ(calls, (std::vector<std::string>{"finish:http://example.test/a", "fail:http://example.test/broken"}));
}

// The base URL: the resource folder for an empty or relative one, spaces as
// "%20", always ending in "/".
TEST_F(WebViewTest, BaseURLRule) {
  FileUtils::getInstance()->setDefaultResourceRootPath("/game/res files/");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "/game/res%20files/"}, {"pages", "/game/res%20files/pages/"}, {"/abs dir", "/abs%20dir/"},
      {"/abs/", "/abs/"}};
  for (const auto& [base, fixed] : cases) EXPECT_EQ(UIWebViewWrapper::getFixedBaseUrl(base), fixed) << base;
  WebView* web = WebView::create();
  web->loadHTMLString("<p>hi</p>", "pages");
  EXPECT_EQ(page(web)->lastBaseURL(), "/game/res%20files/pages/");
}

// A file the search paths do not resolve loads nothing; hiding before any
// load leaves the first load's view visible.
TEST_F(WebViewTest, UnresolvedFileAndEarlyHide) {
  WebView* web = WebView::create();
  web->setVisible(false);
  test::LogCapture log;
  web->loadFile("no-such-page.html");
  EXPECT_EQ(page(web), nullptr);
  EXPECT_TRUE(log.contains("no-such-page.html"));
  web->loadURL("http://example.test/");
  ASSERT_NE(page(web), nullptr);
  EXPECT_FALSE(page(web)->isHidden());
  EXPECT_TRUE(page(web)->hasSuperview());
}

// The frame on screen from the widget's corners: design 160 x 240 on a
// 320 x 480 frame (scale 2), content scale 2.
TEST_F(WebViewTest, FrameFollowsTheWidget) {
  GLViewImpl* view = GLViewImpl::createWithRect("web", Rect(0, 0, 320, 480));
  ASSERT_NE(view, nullptr);
  Director::getInstance()->setOpenGLView(view);
  view->setDesignResolutionSize(160, 240, ResolutionPolicy::SHOW_ALL);
  static_cast<KTEAGLView*>(view->getEAGLView())->setContentScaleFactor(2);
  WebView* web = WebView::create();
  web->ignoreContentAdaptWithSize(false);
  web->setContentSize(Size(50, 30));
  web->setAnchorPoint(Vec2(0, 0));
  web->setPosition(Vec2(10, 20));
  Scene* scene = Scene::create();
  scene->addChild(web);
  Director::getInstance()->runWithScene(scene);
  Director::getInstance()->mainLoop();
  ASSERT_NE(page(web), nullptr);
  const Rect& frame = page(web)->frame();
  EXPECT_FLOAT_EQ(frame.origin.x, 10);
  EXPECT_FLOAT_EQ(frame.origin.y, 190);
  EXPECT_FLOAT_EQ(frame.size.width, 50);
  EXPECT_FLOAT_EQ(frame.size.height, 30);
}

// A clone keeps the callbacks and gets a platform view of its own.
TEST_F(WebViewTest, CloneKeepsCallbacks) {
  WebView* web = recorded();
  web->loadURL("http://example.test/");
  auto* copy = dynamic_cast<WebView*>(web->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(page(copy), nullptr);
  copy->setJavascriptInterfaceScheme("kite");
  copy->loadURL("http://example.test/other");
  ASSERT_NE(page(copy), page(web));
  page(copy)->navigate("kite:hello");
  page(copy)->finishLoad();
  EXPECT_EQ(calls, (std::vector<std::string>{"js:kite:hello", "finish:http://example.test/other"}));
}

}  // namespace
}  // namespace kite::experimental::ui
