// The remote text console: idle until a script asks it to listen on a TCP
// port; then clients connect, type commands that inspect or steer the game,
// and, after "debugmsg on", receive every log line.
#pragma once

#include <sys/select.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Ref.h"

namespace kite {

class Node;

// Formats (cut at 16,386 bytes) and sends the text, without terminator, to the socket.
void mydprintf(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The pieces between delimiters; a trailing delimiter adds no empty piece.
std::vector<std::string> split(const std::string& text, char delimiter);
// Strips white space from the end, then the start; in place.
std::string& trim(std::string& text);
// True when the whole text is one floating-point number (no leading blanks).
bool isFloat(const std::string& text);
// Sends the tree below node, one line per node; returns how many were printed.
int printSceneGraph(int fd, Node* node, int level);
// Both run on the main thread.
void printSceneGraphBoot(int fd);
void printFileUtils(int fd);

class Console : public Ref {
 public:
  struct Command {
    std::string name;
    std::string help;
    std::function<void(int fd, const std::string& args)> callback;
  };

  Console();
  ~Console() override;

  // Binds 127.0.0.1 unless a bind address was set; port 0 picks a free port.
  bool listenOnTCP(int port);
  bool listenOnFileDescriptor(int fd);
  void stop();

  void addCommand(const Command& command);

  // Every formatted log line; queued for the clients while forwarding is on.
  void log(const char* line);

  // Textual IPv4 or IPv6 address for the next listenOnTCP; empty is loopback.
  void setBindAddress(const std::string& address);

  // Log lines and main-thread replies queue per client and go out as the
  // client reads them; a client with more than this many bytes queued has
  // fallen behind and is dropped. 1 MiB at first.
  void setClientQueueLimit(size_t bytes) { _queueLimit = bytes; }
  // How long one send of a reply may wait for a client that does not read
  // before the client is dropped; applies to clients that connect later.
  // 5 s at first.
  void setSendTimeout(std::chrono::milliseconds timeout) { _sendTimeoutMs = timeout.count(); }

  // Uploads are refused until switched on. They land in "uploads/" under the
  // writable folder, which must not be a search path. Main thread.
  bool setUploadEnabled(bool enabled);
  bool isUploadEnabled() const { return _uploadEnabled.load(); }
  const std::string& getUploadFolder() const { return _uploadFolder; }

  bool isRunning() const { return _running.load(); }
  // The port the listening socket is bound to, or -1.
  int getListeningPort() const;

 private:
  struct Client {
    int fd;
    uint64_t id;
    std::string outbox;       // queued for the client
    bool fellBehind = false;  // the queue outgrew its limit; dropped by the listener
  };

  void loop();
  void acceptClient();
  void dropClient(int fd);
  bool parseCommand(int fd);
  void performUpload(int fd);
  void sendPendingLogLines();

  // Adds text to the client's queue, or marks it fallen behind. Under _clientsMutex.
  void queueLocked(Client& client, const std::string& text);
  // Queues text for the client if it is still connected. Any thread.
  void queueForClient(uint64_t clientId, const std::string& text);
  // Listener: sends what each queue holds as far as its client takes it
  // without waiting, and drops the clients that fell behind.
  void flushQueues();
  // Listener: sends the client's queue whole, before a reply of its own.
  void sendQueued(int fd);
  // Queues work for the main thread; its reply and a prompt go to the client
  // that asked (by connection, not by descriptor number).
  // replyOnMainThread always sends a prompt after the text; answerOnMainThread
  // sends text and prompt only when there is text.
  void replyOnMainThread(const std::function<std::string()>& work);
  void answerOnMainThread(const std::function<std::string()>& work);
  void replyFromMainThread(const std::function<std::string()>& work, bool always);
  void onMainThread(const std::function<void()>& work);

  void addBuiltinCommands();
  void commandDebugMsg(int fd, const std::string& args);
  void commandFileUtils(int fd, const std::string& args);
  void commandFps(int fd, const std::string& args);
  void commandHelp(int fd, const std::string& args);
  void commandProjection(int fd, const std::string& args);
  void commandResolution(int fd, const std::string& args);
  void commandTexture(int fd, const std::string& args);
  void commandDirector(int fd, const std::string& args);
  void commandTouch(int fd, const std::string& args);

  int _listenfd = -1;
  int _maxfd = -1;
  std::vector<Client> _fds;
  std::thread _thread;
  fd_set _read_set;
  std::atomic<bool> _running{false};
  std::atomic<bool> _endThread{false};
  std::map<std::string, Command> _commands;
  std::atomic<bool> _sendDebugStrings{false};
  std::vector<std::string> _debugStrings;
  intptr_t _touchId = 0;
  std::string _bindAddress;

  std::mutex _commandsMutex;
  std::mutex _debugStringsMutex;
  std::mutex _clientsMutex;  // taken to change the client list and the queues
  uint64_t _nextClientId = 1;
  uint64_t _currentClientId = 0;  // the client whose command runs (listener thread)
  bool _currentClosed = false;   // the running command closed its client
  std::atomic<size_t> _queueLimit{size_t(1) << 20};
  std::atomic<long long> _sendTimeoutMs{5000};
  std::atomic<bool> _uploadEnabled{false};
  std::string _uploadFolder;      // guarded by _commandsMutex
  // Cleared on destruction; queued main-thread work checks it.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace kite
