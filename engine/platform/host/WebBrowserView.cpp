/*
 * Keeps two records: a back/forward history of navigated URLs with a cursor, and an ordered list
 * of every load, which also records reloads, back and forward moves and HTML strings. navigate
 * asks the delegate first; loadRequest goes through it. Reload, back and forward only move the
 * cursor and record, without the delegate.
 */
#include "platform/host/WebBrowserView.h"

#include "foundation/Log.h"

namespace kite::host {

namespace {
// Returned by reference from currentURL before any navigation, so it must outlive every call.
const std::string kNoURL;
}

const std::string& WebBrowserView::currentURL() const {
  return _history.empty() ? kNoURL : _history[_current];
}

bool WebBrowserView::navigate(const std::string& url) {
  if (_delegate && !_delegate->shouldStartLoad(this, url)) return false;
  // Drops entries past the cursor: with history a, b, c and the cursor at 0, navigating to d
  // leaves a, d with the cursor at 1.
  if (!_history.empty()) _history.resize(_current + 1);
  _history.push_back(url);
  _current = _history.size() - 1;
  _loads.push_back(url);
  KTLOG("web view: would show %s", url.c_str());
  return true;
}

void WebBrowserView::loadRequest(const std::string& url) { navigate(url); }

void WebBrowserView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  _baseURL = baseURL;
  _loads.push_back("html");
  KTLOG("web view: would show %zu bytes of HTML at %s", html.size(), baseURL.c_str());
}

void WebBrowserView::evaluateJavaScript(const std::string& js) { KTLOG("web view: would run %s", js.c_str()); }

void WebBrowserView::stopLoading() { KTLOG("web view: stop"); }

void WebBrowserView::reload() {
  if (!_history.empty()) _loads.push_back(_history[_current]);
}

void WebBrowserView::goBack() {
  if (canGoBack()) _loads.push_back(_history[--_current]);
}

void WebBrowserView::goForward() {
  if (canGoForward()) _loads.push_back(_history[++_current]);
}

void WebBrowserView::finishLoad() {
  if (_delegate) _delegate->didFinishLoad(this);
}

void WebBrowserView::failLoad(const std::optional<std::string>& failingURL) {
  if (_delegate) _delegate->didFailLoad(this, failingURL);
}

}  // namespace kite::host
