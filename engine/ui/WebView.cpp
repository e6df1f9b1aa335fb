/*
 * The web view widget forwards each call to WebViewImpl, which forwards it to UIWebViewWrapper,
 * which owns the host WebBrowserView and acts as its delegate. The host view is made lazily, on
 * the first call that needs it (setFrame, a load, evaluateJS, setScalesPageToFit). Until then the
 * navigation calls do nothing and the query calls return false. The impl's constructor connects
 * the wrapper's notices back to the widget's callback getters. Each draw with a dirty transform
 * moves the host view to the widget's on-screen frame.
 */
#include "ui/WebView.h"

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "ui/PlatformViewFrame.h"
#include "ui/WebViewImpl.h"
#include "ui/WidgetRenderers.h"

namespace kite::experimental::ui {

// ------------------------------------------------------------------ widget

WebView* WebView::create() { return kite::ui::createInitialised<WebView>(); }

// The impl keeps a pointer back to this widget. Its wrapper lambdas read the widget's callbacks
// through getters at notice time, so callbacks set after construction are still used.
WebView::WebView() : _impl(std::make_unique<WebViewImpl>(this)) {}

WebView::~WebView() = default;

void WebView::setJavascriptInterfaceScheme(const std::string& scheme) { _impl->setJavascriptInterfaceScheme(scheme); }
void WebView::loadHTMLString(const std::string& string, const std::string& baseURL) {
  _impl->loadHTMLString(string, baseURL);
}
void WebView::loadURL(const std::string& url) { _impl->loadURL(url); }
void WebView::loadFile(const std::string& fileName) { _impl->loadFile(fileName); }
void WebView::stopLoading() { _impl->stopLoading(); }
void WebView::reload() { _impl->reload(); }
bool WebView::canGoBack() { return _impl->canGoBack(); }
bool WebView::canGoForward() { return _impl->canGoForward(); }
void WebView::goBack() { _impl->goBack(); }
void WebView::goForward() { _impl->goForward(); }
void WebView::evaluateJS(const std::string& js) { _impl->evaluateJS(js); }
void WebView::setScalesPageToFit(bool scalesPageToFit) { _impl->setScalesPageToFit(scalesPageToFit); }

// Node::setVisible sets the node flag. The platform view is hidden or shown separately, because it
// sits over the GL view and not inside the node tree.
void WebView::setVisible(bool visible) {
  Node::setVisible(visible);
  _impl->setVisible(visible);
}

// Widget::draw runs first. The impl then moves the platform view only on frames where the
// transform flag is dirty.
void WebView::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  Widget::draw(renderer, transform, flags);
  _impl->draw(renderer, transform, flags);
}

kite::ui::Widget* WebView::createCloneInstance() { return WebView::create(); }

// Only the four callbacks are copied, and only when the model is a WebView. The loaded page, the
// interface scheme and the scale setting are not carried to the clone.
void WebView::copySpecialProperties(kite::ui::Widget* model) {
  auto* source = dynamic_cast<WebView*>(model);
  if (!source) return;
  _onShouldStartLoading = source->_onShouldStartLoading;
  _onDidFinishLoading = source->_onDidFinishLoading;
  _onDidFailLoading = source->_onDidFailLoading;
  _onJSCallback = source->_onJSCallback;
}

// ------------------------------------------------------------------ implementation

WebViewImpl::WebViewImpl(WebView* webView)
    : _uiWebViewWrapper(std::make_unique<UIWebViewWrapper>()), _webView(webView) {
  // If the widget has no should-start callback, the navigation is allowed (true).
  _uiWebViewWrapper->shouldStartLoading = [this](const std::string& url) {
    auto callback = _webView->getOnShouldStartLoading();
    return callback ? callback(_webView, url) : true;
  };
  _uiWebViewWrapper->didFinishLoading = [this](const std::string& url) {
    if (auto callback = _webView->getOnDidFinishLoading()) callback(_webView, url);
  };
  _uiWebViewWrapper->didFailLoading = [this](const std::string& url) {
    if (auto callback = _webView->getOnDidFailLoading()) callback(_webView, url);
  };
  _uiWebViewWrapper->onJsCallback = [this](const std::string& url) {
    if (auto callback = _webView->getOnJSCallback()) callback(_webView, url);
  };
}

// The name is resolved through FileUtils search paths. An empty result logs and returns before the
// wrapper is touched, so no host view is made by a failed load.
void WebViewImpl::loadFile(const std::string& fileName) {
  const std::string path = FileUtils::getInstance()->fullPathForFilename(fileName);
  if (path.empty()) {
    KTLOG("WebView::loadFile: %s is not found, nothing loaded", fileName.c_str());
    return;
  }
  _uiWebViewWrapper->loadFile(path);
}

// Only transform changes move the host view; other flags leave its frame as it is.
// platformViewFrameOf turns the widget's node placement into the rectangle passed to the wrapper.
void WebViewImpl::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t flags) {
  if (!(flags & Node::FLAGS_TRANSFORM_DIRTY)) return;
  const Rect frame = kite::ui::platformViewFrameOf(_webView);
  _uiWebViewWrapper->setFrame(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
}

// ------------------------------------------------------------------ wrapper

UIWebViewWrapper::~UIWebViewWrapper() {
  // If no view was ever made, there is nothing to detach. The delegate is cleared before removal
  // so the host view cannot call back into this wrapper while it is being destroyed.
  if (!_uiWebView) return;
  _uiWebView->setDelegate(nullptr);
  _uiWebView->removeFromSuperview();
}

// Safe to call repeatedly. The view and its delegate link are made once, and the view is added to
// a superview again only when it has none.
void UIWebViewWrapper::setupWebView() {
  if (!_uiWebView) {
    _uiWebView = std::make_unique<host::WebBrowserView>();
    _uiWebView->setDelegate(this);
  }
  if (!_uiWebView->hasSuperview()) _uiWebView->addToView();
}

void UIWebViewWrapper::setFrame(float x, float y, float width, float height) {
  if (!_uiWebView) setupWebView();
  const Rect frame(x, y, width, height);
  // The frame is set only when it differs, so redraws with an unchanged frame cost no host call.
  if (!_uiWebView->frame().equals(frame)) _uiWebView->setFrame(frame);
}

void UIWebViewWrapper::setVisible(bool visible) {
  // Without a view this does nothing, and the flag is not kept for a view made later.
  if (_uiWebView) _uiWebView->setHidden(!visible);
}

// A relative base joins the resource root with exactly one slash. Example: root "/app/res/" and
// base "my pages" give "/app/res/my pages", then "/app/res/my%20pages/". An empty base gives
// "/app/res/". An absolute base "/tmp/a" gives "/tmp/a/". Only spaces are escaped.
std::string UIWebViewWrapper::getFixedBaseUrl(const std::string& baseURL) {
  std::string url;
  if (!baseURL.empty() && baseURL[0] == '/') {
    url = baseURL;
  } else {
    url = FileUtils::getInstance()->getDefaultResourceRootPath();
    if (!url.empty() && url.back() == '/') url.pop_back();
    url += "/" + baseURL;
  }
  std::string escaped;
  for (char ch : url) escaped += ch == ' ' ? std::string("%20") : std::string(1, ch);
  if (escaped.empty() || escaped.back() != '/') escaped += '/';
  return escaped;
}

void UIWebViewWrapper::loadHTMLString(const std::string& string, const std::string& baseURL) {
  if (!_uiWebView) setupWebView();
  _uiWebView->loadHTMLString(string, getFixedBaseUrl(baseURL));
}

void UIWebViewWrapper::loadUrl(const std::string& url) {
  if (!_uiWebView) setupWebView();
  // The URL goes to the host view as given, with no base or path resolution.
  _uiWebView->loadRequest(url);
}

void UIWebViewWrapper::loadFile(const std::string& filePath) {
  if (!_uiWebView) setupWebView();
  _uiWebView->loadRequest("file://" + filePath);
}

void UIWebViewWrapper::evaluateJS(const std::string& js) {
  if (!_uiWebView) setupWebView();
  _uiWebView->evaluateJavaScript(js);
}

void UIWebViewWrapper::setScalesPageToFit(bool scalesPageToFit) {
  if (!_uiWebView) setupWebView();
  _uiWebView->scalesPageToFit = scalesPageToFit;
}

// These navigation calls never create the host view. Without one they do nothing, and canGoBack
// and canGoForward return false.
void UIWebViewWrapper::stopLoading() {
  if (_uiWebView) _uiWebView->stopLoading();
}
void UIWebViewWrapper::reload() {
  if (_uiWebView) _uiWebView->reload();
}
bool UIWebViewWrapper::canGoBack() { return _uiWebView && _uiWebView->canGoBack(); }
bool UIWebViewWrapper::canGoForward() { return _uiWebView && _uiWebView->canGoForward(); }
void UIWebViewWrapper::goBack() {
  if (_uiWebView) _uiWebView->goBack();
}
void UIWebViewWrapper::goForward() {
  if (_uiWebView) _uiWebView->goForward();
}

// The scheme is the text before the first colon, compared exactly. Example: with scheme "myapp",
// the URL "myapp:call?x=1" goes whole to onJsCallback, and false cancels the navigation. A URL
// without a colon never matches. An empty URL skips the widget callback and is allowed.
bool UIWebViewWrapper::shouldStartLoad(host::WebBrowserView* /*view*/, const std::string& url) {
  const size_t colon = url.find(':');
  const std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
  if (_hasScheme && colon != std::string::npos && scheme == _jsScheme) {
    if (onJsCallback) onJsCallback(url);
    return false;
  }
  if (shouldStartLoading && !url.empty()) return shouldStartLoading(url);
  return true;
}

void UIWebViewWrapper::didFinishLoad(host::WebBrowserView* view) {
  // Reports the view's current URL after the load, which may differ from the requested one after
  // redirects.
  if (didFinishLoading) didFinishLoading(view->currentURL());
}

void UIWebViewWrapper::didFailLoad(host::WebBrowserView* /*view*/, const std::optional<std::string>& failingURL) {
  // A failure that comes without a URL is not reported to the widget.
  if (didFailLoading && failingURL) didFailLoading(*failingURL);
}

}  // namespace kite::experimental::ui
