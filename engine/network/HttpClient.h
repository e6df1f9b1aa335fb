// The HTTP client: each request runs on a thread of its own and its callback
// runs on the main thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "network/ServerTrust.h"

namespace kite {
class Scheduler;
}

namespace kite::network {

class HttpCookie;

class HttpClient {
 public:
  static HttpClient* getInstance();
  // Gives up the client's own hold: it goes when its last request thread ends
  // (writing the cookie file then, when cookies are on).
  static void destroyInstance();

  // Starts the request on a new thread; returns at once.
  void sendImmediate(HttpRequest* request);

  // Turns cookies on: the store is loaded from cookieFile and written back
  // when the client goes. An empty name turns them off.
  void enableCookies(const char* cookieFile);
  // The DER certificate in the resources that server trust is anchored to
  // ("server.der" or "server"); empty: the system's anchors. One setting
  // for the engine's TLS clients, WebSocket connections included.
  void setSSLVerification(const std::string& caFile) { setServerTrustCertificate(caFile); }
  std::string getSSLVerification() { return getServerTrustCertificate(); }
  std::string getCookieFilename() { return _cookieFilename.get(); }
  HttpCookie* getCookie() const { return _cookie; }

  void setTimeoutForConnect(int value) { _timeoutForConnect.set(value); }
  int getTimeoutForConnect() { return _timeoutForConnect.get(); }
  // Seconds a whole request may take (connecting, waiting for and reading
  // the answer) unless the request sets its own limit; at least 1. A request
  // that runs out fails, and its callback hears so.
  void setTimeoutForTransfer(int seconds) { _timeoutForTransfer.set(seconds < 1 ? 1 : seconds); }
  int getTimeoutForTransfer() { return _timeoutForTransfer.get(); }
  // Bodies above this many bytes fail the request.
  void setMaxResponseSize(size_t bytes) { _maxResponseSize.set(bytes); }
  size_t getMaxResponseSize() { return _maxResponseSize.get(); }

 private:
  HttpClient();
  ~HttpClient();
  void networkThreadAlone(HttpRequest* request, HttpResponse* response);
  void processResponse(HttpResponse* response, char* message);
  void decreaseThreadCountAndMayDeleteThis();

  // A setting read and written under its own mutex.
  template <class T>
  class Setting {
   public:
    explicit Setting(T value) : _value(std::move(value)) {}
    T get() {
      std::lock_guard<std::mutex> lock(_mutex);
      return _value;
    }
    void set(T value) {
      std::lock_guard<std::mutex> lock(_mutex);
      _value = std::move(value);
    }

   private:
    T _value;
    std::mutex _mutex;
  };

  Setting<int> _timeoutForConnect{30};
  Setting<int> _timeoutForTransfer{60};
  Setting<size_t> _maxResponseSize{64u << 20};
  Setting<std::string> _cookieFilename{""};
  int _threadCount = 1;
  std::mutex _threadCountMutex;
  Scheduler* _scheduler = nullptr;
  std::mutex _schedulerMutex;
  std::mutex _cookieStoreMutex;  // enableCookies
  std::atomic<HttpCookie*> _cookie{nullptr};
};

}  // namespace kite::network
