// A platform web view laid over the GL view at the widget's place, with
// callbacks for navigations, finished and failed loads and page scripts
// calling the game through a reserved URL scheme.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/Widget.h"

namespace kite::experimental::ui {

class WebViewImpl;

class WebView : public kite::ui::Widget {
 public:
  using ccWebViewCallback = std::function<void(WebView* sender, const std::string& url)>;

  static WebView* create();
  WebView();
  ~WebView() override;

  // Page links of this scheme call the JavaScript callback instead of loading.
  void setJavascriptInterfaceScheme(const std::string& scheme);
  void loadHTMLString(const std::string& string, const std::string& baseURL = "");
  void loadURL(const std::string& url);
  // A name the search paths do not resolve loads nothing (log line).
  void loadFile(const std::string& fileName);
  void stopLoading();
  void reload();
  bool canGoBack();
  bool canGoForward();
  void goBack();
  void goForward();
  void evaluateJS(const std::string& js);
  void setScalesPageToFit(bool scalesPageToFit);

  void setOnShouldStartLoading(const std::function<bool(WebView*, const std::string&)>& callback) {
    _onShouldStartLoading = callback;
  }
  void setOnDidFinishLoading(const ccWebViewCallback& callback) { _onDidFinishLoading = callback; }
  void setOnDidFailLoading(const ccWebViewCallback& callback) { _onDidFailLoading = callback; }
  void setOnJSCallback(const ccWebViewCallback& callback) { _onJSCallback = callback; }
  std::function<bool(WebView*, const std::string&)> getOnShouldStartLoading() const { return _onShouldStartLoading; }
  ccWebViewCallback getOnDidFinishLoading() const { return _onDidFinishLoading; }
  ccWebViewCallback getOnDidFailLoading() const { return _onDidFailLoading; }
  ccWebViewCallback getOnJSCallback() const { return _onJSCallback; }

  void setVisible(bool visible) override;
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  WebViewImpl* getImpl() const { return _impl.get(); }

 protected:
  kite::ui::Widget* createCloneInstance() override;
  void copySpecialProperties(kite::ui::Widget* model) override;

  std::function<bool(WebView*, const std::string&)> _onShouldStartLoading;
  ccWebViewCallback _onDidFinishLoading;
  ccWebViewCallback _onDidFailLoading;
  ccWebViewCallback _onJSCallback;
  std::unique_ptr<WebViewImpl> _impl;
};

}  // namespace kite::experimental::ui
