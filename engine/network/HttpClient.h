// The HTTP client: each request runs on a thread of its own and its callback
// runs on the main thread.
#pragma once

#include <mutex>
#include <string>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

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
  // ("server.der" or "server"); empty: the system's anchors.
  void setSSLVerification(const std::string& caFile);

  void setTimeoutForConnect(int value);
  int getTimeoutForConnect();
  // Bodies above this many bytes fail the request.
  void setMaxResponseSize(size_t bytes);
  size_t getMaxResponseSize();

  std::string getCookieFilename();
  std::string getSSLVerification();
  HttpCookie* getCookie() const { return _cookie; }

 private:
  HttpClient();
  ~HttpClient();
  void networkThreadAlone(HttpRequest* request, HttpResponse* response);
  void processResponse(HttpResponse* response, char* message);
  void decreaseThreadCountAndMayDeleteThis();

  int _timeoutForConnect = 30;
  std::mutex _timeoutForConnectMutex;
  size_t _maxResponseSize = 64u << 20;
  std::mutex _maxResponseSizeMutex;
  int _threadCount = 1;
  std::mutex _threadCountMutex;
  Scheduler* _scheduler = nullptr;
  std::mutex _schedulerMutex;
  std::string _cookieFilename;
  std::mutex _cookieFileMutex;
  std::string _sslCaFilename;
  std::mutex _sslCaFileMutex;
  HttpCookie* _cookie = nullptr;
};

}  // namespace kite::network
