// Downloads one URL into a local file on a worker thread: asks the server
// for the length first (a resource without one is fetched too), can continue
// a partial file, retries a failed try from the bytes already written, and
// reports progress (never going back within a request) and the outcome to a
// script handler at most once per frame. One download at a time. The bytes
// go to "<file>.temp", moved over the file only when complete.
#pragma once

#include <memory>
#include <string>

#include "foundation/Ref.h"

class HttpDownload : public kite::Ref {
 public:
  static HttpDownload* getInstance();
  static void destroyInstance();
  // The singleton, or null when there is none (never creates it).
  static HttpDownload* peekInstance();

  virtual bool init();
  // False (and nothing started) while a download is running or undelivered.
  bool requestDownloadFile(const char* url, const char* filePath, bool resume);
  void registerScriptHandler(int handler) { _scriptHandler = handler; }
  int getScriptHandler() const { return _scriptHandler; }
  void update(float dt);

  // The byte offset the last download asked for (valid once it has finished).
  long long getResumeOffset() const { return _resumeOffset; }

  struct Job;

 protected:
  HttpDownload() = default;
  ~HttpDownload() override;

 private:
  std::string _url;
  std::string _filePath;
  bool _resume = false;
  int _status = 0;
  long long _resumeOffset = 0;
  float _progress = 0.0f;
  int _scriptHandler = 0;
  std::shared_ptr<Job> _job;  // shared with the worker, which may outlive the service
};
