// The phone's web view: a state object recording its loads, frame and
// visibility. It shows no page; navigations, finished and failed loads are
// calls a test makes, answered by the delegate.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/Geometry.h"

namespace kite::host {

class WebBrowserView;

class WebBrowserDelegate {
 public:
  virtual ~WebBrowserDelegate() = default;
  // False keeps the page where it is.
  virtual bool shouldStartLoad(WebBrowserView* /*view*/, const std::string& /*url*/) { return true; }
  virtual void didFinishLoad(WebBrowserView* /*view*/) {}
  // The failing URL when the error carries one.
  virtual void didFailLoad(WebBrowserView* /*view*/, const std::optional<std::string>& /*failingURL*/) {}
};

class WebBrowserView {
 public:
  WebBrowserView() = default;
  WebBrowserView(const WebBrowserView&) = delete;
  WebBrowserView& operator=(const WebBrowserView&) = delete;

  void setDelegate(WebBrowserDelegate* delegate) { _delegate = delegate; }
  WebBrowserDelegate* delegate() const { return _delegate; }

  const Rect& frame() const { return _frame; }
  void setFrame(const Rect& frame) { _frame = frame; }
  bool isHidden() const { return _hidden; }
  void setHidden(bool hidden) { _hidden = hidden; }
  bool hasSuperview() const { return _inView; }
  void addToView() { _inView = true; }
  void removeFromSuperview() { _inView = false; }
  bool scalesPageToFit = false;

  // Loads, each through the delegate's decision; "what it would show" is logged.
  void loadRequest(const std::string& url);
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  void evaluateJavaScript(const std::string& js);
  void stopLoading();
  void reload();
  bool canGoBack() const { return _current > 0; }
  bool canGoForward() const { return _current + 1 < _history.size(); }
  void goBack();
  void goForward();

  // The page: a navigation (link or script), the end of a load, a failure.
  bool navigate(const std::string& url);
  void finishLoad();
  void failLoad(const std::optional<std::string>& failingURL);

  // What was loaded, in order ("html" for a string, with its base).
  const std::vector<std::string>& loads() const { return _loads; }
  const std::string& currentURL() const;
  const std::string& lastBaseURL() const { return _baseURL; }

 private:
  WebBrowserDelegate* _delegate = nullptr;  // not owned
  Rect _frame;
  bool _hidden = false;
  bool _inView = false;
  std::vector<std::string> _loads;
  std::vector<std::string> _history;
  size_t _current = 0;
  std::string _baseURL;
};

}  // namespace kite::host
