// Uploads one local file as a multipart form ("code": the access code,
// "file": the file) on a worker thread, with up to five tries, and hands the
// outcome to a script handler on the next frame. One upload at a time: a
// request while one is running or undelivered is refused.
#pragma once

#include <memory>
#include <string>

#include "foundation/Ref.h"

class HttpMsgService : public kite::Ref {
 public:
  static HttpMsgService* getInstance();
  static void destroyInstance();

  bool init();
  void requestUploadFile(const char* url, const char* filePath);
  void registerScriptHandler(int handler) { _scriptHandler = handler; }
  void unregisterScriptHandler() { _scriptHandler = 0; }
  int getScriptHandler() const { return _scriptHandler; }
  void update(float dt);

  // The code sent with every upload; a setting of the build.
  static const std::string& accessCode();
  static void setAccessCode(const std::string& code);

  struct Job;

 private:
  HttpMsgService() = default;
  ~HttpMsgService() override;

  std::string _url;
  std::string _filePath;
  int _scriptHandler = 0;
  std::shared_ptr<Job> _job;  // shared with the worker, which may outlive the service
};
