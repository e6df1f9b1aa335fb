// Fetches one URL into memory on a worker thread. A script either polls
// getFileDataFromServer every frame until it returns the text, or follows a
// handler that receives the download status codes and progress. One fetch at
// a time; a failed polled fetch is started again by the next poll.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "foundation/Ref.h"

class FileDataFromDLServer : public kite::Ref {
 public:
  static FileDataFromDLServer* getInstance();
  static void destroyInstance();
  // The singleton, or null when there is none (never creates it).
  static FileDataFromDLServer* peekInstance();

  virtual bool init();
  // The text once a polled fetch is complete (valid until the next call),
  // else null; the first poll starts the fetch.
  const char* getFileDataFromServer(const char* url, const char* filePath);
  // False (and nothing started) while a fetch is running or undelivered.
  bool requestDownloadFile(const char* url, const char* filePath, bool flag);
  void registerScriptHandler(int handler) { _scriptHandler = handler; }
  void unregisterScriptHandler() { _scriptHandler = 0; }
  int getScriptHandler() const { return _scriptHandler; }
  void update(float dt);
  // The most bytes a fetch keeps: a larger body fails the fetch. Taken by
  // each fetch as it starts.
  static constexpr size_t kDefaultMaxDataSize = 16u << 20;
  static void setMaxDataSize(size_t bytes);
  static size_t getMaxDataSize();

  struct Job;

 protected:
  FileDataFromDLServer() = default;
  ~FileDataFromDLServer() override;

 private:
  bool start(const char* url, const char* filePath);

  std::string _url;
  std::string _filePath;  // kept, not used: the data stay in memory
  int _status = 0;
  float _progress = 0.0f;
  int _scriptHandler = 0;
  bool _requestPending = false;
  std::string _data;
  std::shared_ptr<Job> _job;  // shared with the worker, which may outlive the service
};
