// The phone side of the web view: the wrapper around the platform web view
// (its delegate, the navigation decision) and the frame from the widget.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host/WebBrowserView.h"
#include "ui/WebView.h"

namespace kite::experimental::ui {

// Owns the host web view and receives its delegate calls. The public function members are set by
// WebViewImpl to carry notices up to the widget.
class UIWebViewWrapper : public host::WebBrowserDelegate {
 public:
  using UrlCallback = std::function<void(const std::string&)>;

  UIWebViewWrapper() = default;
  ~UIWebViewWrapper() override;
  UIWebViewWrapper(const UIWebViewWrapper&) = delete;
  UIWebViewWrapper& operator=(const UIWebViewWrapper&) = delete;

  // The delegate methods skip any that are empty. An empty shouldStartLoading lets every
  // navigation proceed.
  std::function<bool(const std::string&)> shouldStartLoading;
  UrlCallback didFinishLoading;
  UrlCallback didFailLoading;
  UrlCallback onJsCallback;

  // Null until the first operation that needs it.
  host::WebBrowserView* uiWebView() const { return _uiWebView.get(); }
  // Callers check for a missing view before calling this; it is also safe to call when the view
  // exists.
  void setupWebView();
  void setFrame(float x, float y, float width, float height);
  void setVisible(bool visible);
  // Until this is called, no URL is intercepted. A later call replaces the scheme.
  void setJavascriptInterfaceScheme(const std::string& scheme) { _jsScheme = scheme; _hasScheme = true; }
  void loadHTMLString(const std::string& string, const std::string& baseURL);
  void loadUrl(const std::string& url);
  void loadFile(const std::string& filePath);
  void evaluateJS(const std::string& js);
  void setScalesPageToFit(bool scalesPageToFit);
  void stopLoading();
  void reload();
  bool canGoBack();
  bool canGoForward();
  void goBack();
  void goForward();

  // The base URL rule: relative to the resource folder, spaces escaped, "/" at the end.
  static std::string getFixedBaseUrl(const std::string& baseURL);

  // Called by the host view for each navigation. Returns false to cancel it, which is how
  // interface-scheme URLs reach onJsCallback without loading.
  bool shouldStartLoad(host::WebBrowserView* view, const std::string& url) override;
  void didFinishLoad(host::WebBrowserView* view) override;
  void didFailLoad(host::WebBrowserView* view, const std::optional<std::string>& failingURL) override;

 private:
  // Made lazily by setupWebView. The destructor clears the delegate and removes the view from its
  // superview.
  std::unique_ptr<host::WebBrowserView> _uiWebView;
  std::string _jsScheme;
  // Kept apart from _jsScheme so interception turns on only after setJavascriptInterfaceScheme.
  bool _hasScheme = false;
};

// Sits between the widget and the wrapper. It makes the wrapper in its constructor and points the
// wrapper's callbacks at the widget's.
class WebViewImpl {
 public:
  explicit WebViewImpl(WebView* webView);
  virtual ~WebViewImpl() = default;

  void setJavascriptInterfaceScheme(const std::string& scheme) { _uiWebViewWrapper->setJavascriptInterfaceScheme(scheme); }
  void loadHTMLString(const std::string& string, const std::string& baseURL) {
    _uiWebViewWrapper->loadHTMLString(string, baseURL);
  }
  void loadURL(const std::string& url) { _uiWebViewWrapper->loadUrl(url); }
  void loadFile(const std::string& fileName);
  void stopLoading() { _uiWebViewWrapper->stopLoading(); }
  void reload() { _uiWebViewWrapper->reload(); }
  bool canGoBack() { return _uiWebViewWrapper->canGoBack(); }
  bool canGoForward() { return _uiWebViewWrapper->canGoForward(); }
  void goBack() { _uiWebViewWrapper->goBack(); }
  void goForward() { _uiWebViewWrapper->goForward(); }
  void evaluateJS(const std::string& js) { _uiWebViewWrapper->evaluateJS(js); }
  void setScalesPageToFit(bool scalesPageToFit) { _uiWebViewWrapper->setScalesPageToFit(scalesPageToFit); }

  // Virtual so a subclass can change how the platform view follows the widget.
  virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
  virtual void setVisible(bool visible) { _uiWebViewWrapper->setVisible(visible); }

  UIWebViewWrapper* wrapper() const { return _uiWebViewWrapper.get(); }

 private:
  std::unique_ptr<UIWebViewWrapper> _uiWebViewWrapper;
  // The widget owns this impl, and the impl owns the wrapper whose callback lambdas reach the
  // widget through this pointer.
  WebView* _webView;  // owns this
};

}  // namespace kite::experimental::ui
