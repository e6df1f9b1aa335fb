/*
 * A TCP debug console for the engine. A listener thread waits on select, accepts clients and reads
 * one text line from each readable client. The line's first word is looked up in a command table
 * and that command's callback is run. Commands that touch engine state post work to the engine's
 * main thread through the scheduler, and their replies come back through a per-client outbox. Log
 * lines reach the console through a process-wide log hook and are stored under a mutex; on each
 * pass the listener moves them into the outboxes, then flushes the outboxes with non-blocking
 * sends. listenOnTCP or listenOnFileDescriptor starts the thread, and stop or the destructor ends
 * it and removes the hook.
 */
#include "app/Console.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <type_traits>
#include <utility>

#include "app/Director.h"
#include "foundation/Base64.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"
#include "foundation/Utils.h"
#include "nodes/Node.h"
#include "nodes/Scene.h"
#include "platform/ios/GLView.h"
#include "renderer/Configuration.h"
#include "renderer/TextureCache.h"

namespace kite {

namespace {

// parseCommand reads at most 6 bytes and then 505 more, so a line of up to 511 bytes always fits
// this buffer.
constexpr int kLineBufferSize = 512;
// format and mydprintf cut longer output to one byte less than this size.
constexpr int kPrintBufferSize = 16386;
constexpr const char* kPrompt = "> ";
constexpr const char* kUnknownCommand = "Unknown command. Type 'help' for options\n";
// Appended to the writable path by setUploadEnabled.
constexpr const char* kUploadFolderName = "uploads/";
// A client that stops mid-line is dropped after this, so a stop never waits on it.
constexpr int kReadTimeoutSeconds = 2;

// The client whose send failed on this thread (the listener's), or -1, and why.
thread_local int t_failedSendFd = -1;
// Stored together with t_failedSendFd, so sendFailed can name the cause of the failure.
thread_local int t_failedSendError = 0;

// True once for a client whose send failed since the last ask; logs it.
bool sendFailed(int fd) {
  if (t_failedSendFd != fd) return false;
  t_failedSendFd = -1;
  kite::log("Console: dropped a client: a reply could not be sent (%s)",
            t_failedSendError == EAGAIN || t_failedSendError == EWOULDBLOCK ? "send time-out"
                                                                            : strerror(t_failedSendError));
  return true;
}

// A client that takes nothing within its send time-out, or whose connection
// failed, is shut down (later sends fail at once) and noted for the listener
// to drop.
void sendAll(int fd, const char* data, size_t length) {
  // The loop is needed because send may accept only part of the data; each pass advances past the
  // bytes already taken.
  while (length > 0) {
    ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
    // A send interrupted by a signal is retried and is not counted as a failure.
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) {
      // Only the first failure for an fd records its errno, because after the shutdown below later
      // sends fail with a different error that would hide the cause. A send that returns 0 records
      // 0.
      if (t_failedSendFd != fd) t_failedSendError = sent < 0 ? errno : 0;  // the first failure says why
      t_failedSendFd = fd;
      // After the shutdown, further replies to this client fail at once instead of each waiting
      // out the send time-out again.
      shutdown(fd, SHUT_RDWR);
      return;
    }
    data += sent;
    length -= static_cast<size_t>(sent);
  }
}
void sendText(int fd, const std::string& text) { sendAll(fd, text.data(), text.size()); }
// Replies that travel with their terminating zero byte.
void sendWithZero(int fd, const char* text) { sendAll(fd, text, strlen(text) + 1); }
// The 2 is the length of kPrompt and has to change if the prompt changes.
void sendPrompt(int fd) { sendAll(fd, kPrompt, 2); }

// One byte: 1 read, 0 end of stream, -1 error.
int readByte(int fd, char* c) {
  for (;;) {
    ssize_t r = recv(fd, c, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    return r < 0 ? -1 : static_cast<int>(r);
  }
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf returns the length the full output would have had, so that length is clamped to what
// the buffer holds. For example, if n is 20000, the text is cut to 16385 characters.
std::string format(const char* fmt, ...) {
  char buf[kPrintBufferSize];
  va_list args;
  va_start(args, fmt);
  int n = vsnprintf(buf, sizeof(buf), fmt, args);
  va_end(args);
  if (n < 0) return std::string();
  return std::string(buf, std::min(static_cast<size_t>(n), sizeof(buf) - 1));
}

// Flushing the texture cache needs its removeAllTextures.
template <typename T, typename = void>
struct HasRemoveAllTextures : std::false_type {};
// This specialisation applies only when T has a removeAllTextures() callable with no arguments.
// Otherwise the primary template gives false.
template <typename T>
struct HasRemoveAllTextures<T, std::void_t<decltype(std::declval<T&>().removeAllTextures())>>
    : std::true_type {};
// Returns false when the cache type cannot be flushed; the texture flush command then replies that
// flushing is not available.
template <typename T>
bool flushTextures(T* cache) {
  if constexpr (HasRemoveAllTextures<T>::value) {
    cache->removeAllTextures();
    return true;
  } else {
    (void)cache;
    return false;
  }
}

// The log reaches the listening console through the log hook; an earlier
// hook keeps receiving every line.
std::mutex s_hookMutex;
// Only one console receives log lines at a time. Installing the hook for a second console
// redirects the lines to that console.
Console* s_hookTarget = nullptr;
// The hook that was active before consoleLogHook. Each line is passed on to it, and removeLogHook
// puts it back.
LogHook s_previousHook = nullptr;

// Console::log runs while s_hookMutex is held, so removeLogHook, which stop calls, cannot clear
// the target while a line is being delivered. The earlier hook is called after the lock is
// released.
void consoleLogHook(const char* line) {
  LogHook previous;
  {
    std::lock_guard<std::mutex> lock(s_hookMutex);
    previous = s_previousHook;
    if (s_hookTarget) s_hookTarget->log(line);
  }
  if (previous) previous(line);
}

void installLogHook(Console* console) {
  std::lock_guard<std::mutex> lock(s_hookMutex);
  // Without this check a second install would save consoleLogHook as its own previous hook, and
  // every line would recurse without end.
  if (getLogHook() != &consoleLogHook) {
    s_previousHook = getLogHook();
    setLogHook(&consoleLogHook);
  }
  s_hookTarget = console;
}

void removeLogHook(Console* console) {
  std::lock_guard<std::mutex> lock(s_hookMutex);
  // Only the console that is the current target can remove the hook; removal by any other console
  // does nothing.
  if (s_hookTarget != console) return;
  s_hookTarget = nullptr;
  // If another hook has replaced consoleLogHook since it was installed, that hook is left in
  // place.
  if (getLogHook() == &consoleLogHook) setLogHook(s_previousHook);
  s_previousHook = nullptr;
}

// Clamps v into the range [0, high], and a negative high is treated as 0. For example, with high
// 100, -5 gives 0 and 150 gives 100.
float clampTo(float v, float high) { return std::min(std::max(v, 0.0f), std::max(high, 0.0f)); }

// A step larger than the gap would carry v past target. The swipe loops always pass a step smaller
// than the remaining gap.
float stepTowards(float v, float target, float step) {
  if (v < target) return v + step;
  if (v > target) return v - step;
  return v;
}

// pieces[0] is the directive, so exactly count numbers must follow it. isFloat parses as double
// but the value is stored as float, so for example "1e40" passes isFloat, becomes infinity in
// strtof, and is then rejected.
bool readFloats(const std::vector<std::string>& pieces, size_t count, float* out) {
  if (pieces.size() != count + 1) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!isFloat(pieces[i + 1])) return false;
    out[i] = strtof(pieces[i + 1].c_str(), nullptr);
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

}  // namespace

// Has the same truncation as format, and sends straight to fd with no terminating NUL.
void mydprintf(int fd, const char* fmt, ...) {
  char buf[kPrintBufferSize];
  va_list args;
  va_start(args, fmt);
  int n = vsnprintf(buf, sizeof(buf), fmt, args);
  va_end(args);
  if (n < 0) return;
  sendAll(fd, buf, std::min(static_cast<size_t>(n), sizeof(buf) - 1));
}

// Consecutive delimiters give empty pieces, for example "a  b" gives "a", "", "b". A trailing
// delimiter adds no empty piece, and empty text gives an empty vector.
std::vector<std::string> split(const std::string& text, char delimiter) {
  std::vector<std::string> pieces;
  std::stringstream stream(text);
  std::string piece;
  while (std::getline(stream, piece, delimiter)) pieces.push_back(piece);
  return pieces;
}

// Trims in place and returns the same string, so it can be used inside an expression, as
// parseCommand does when rebuilding args.
std::string& trim(std::string& text) {
  auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && isSpace(text[start])) ++start;
  text.erase(0, start);
  return text;
}

// strtod would skip leading whitespace, so that case is rejected first. The end pointer must reach
// the terminator, so "1.5" passes while " 1.5" and "1.5x" fail. Forms strtod accepts, such as
// "inf" and "nan", also pass.
bool isFloat(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0';
}

namespace {

// Walks the tree depth-first and writes one line per node, prefixed with as many dashes as its
// level; a negative level gives none. Returns the number of nodes written. For example, a root
// with two leaf children gives 3 lines, with the children prefixed by "-".
int appendSceneGraph(std::string& text, Node* node, int level) {
  if (!node) return 0;
  text.append(static_cast<size_t>(std::max(level, 0)), '-');
  text += " " + node->getDescription() + "\n";
  int total = 1;
  for (Node* child : node->getChildren()) total += appendSceneGraph(text, child, level + 1);
  return total;
}

// The scenegraph command's reply, without the prompt.
std::string sceneGraphText() {
  std::string text = "\n";
  Scene* scene = Director::hasInstance() ? Director::getInstance()->getRunningScene() : nullptr;
  if (!scene) text += "No running scene\n";
  const int total = appendSceneGraph(text, scene, 0);
  return text + format("Total Nodes: %d\n", total);
}

// The fileutils command's reply, without the prompt.
std::string fileUtilsText() {
  FileUtils* fileUtils = FileUtils::getInstance();
  if (!fileUtils) return "\nFile utilities not available\n";
  std::string text = "\nSearch Paths:\n";
  for (const auto& path : fileUtils->getSearchPaths()) text += path + "\n";
  text += "\nResolution Order:\n";
  for (const auto& order : fileUtils->getSearchResolutionsOrder()) text += order + "\n";
  text += "\nWriteble Path:\n" + fileUtils->getWritablePath() + "\n";
  text += "\nFull Path Cache:\n";
  for (const auto& entry : fileUtils->getFullPathCache())
    text += entry.first + " -> " + entry.second + "\n";
  return text;
}

}  // namespace

// Sends the tree from the calling thread with no prompt and returns the node count.
int printSceneGraph(int fd, Node* node, int level) {
  std::string text;
  const int total = appendSceneGraph(text, node, level);
  sendText(fd, text);
  return total;
}

// Sends from the calling thread rather than through the outbox, followed by a prompt.
void printSceneGraphBoot(int fd) {
  sendText(fd, sceneGraphText());
  sendPrompt(fd);
}

void printFileUtils(int fd) {
  sendText(fd, fileUtilsText());
  sendPrompt(fd);
}

// Every built-in command is registered before any listen call, so they are present from the first
// client onwards.
Console::Console() {
  FD_ZERO(&_read_set);
  addBuiltinCommands();
}

// Clearing the flag makes main-thread work that is still queued skip itself when it runs.
Console::~Console() {
  stop();
  if (_thread.joinable()) _thread.join();
  *_alive = false;
}

void Console::setBindAddress(const std::string& address) { _bindAddress = address; }

// The host must be a numeric address because of AI_NUMERICHOST; a host name makes getaddrinfo
// fail. Port 0 lets the system choose a port, which is then logged and returned by
// getListeningPort.
bool Console::listenOnTCP(int port) {
  const std::string portText = std::to_string(port);
  const std::string host = _bindAddress.empty() ? "127.0.0.1" : _bindAddress;

  addrinfo hints{};
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  int rc = getaddrinfo(host.c_str(), portText.c_str(), &hints, &result);
  if (rc != 0) {
    fprintf(stderr, "net_listen error for %s: %s", portText.c_str(), gai_strerror(rc));
    return false;
  }

  int listenfd = -1;
  addrinfo* bound = nullptr;
  for (addrinfo* ai = result; ai; ai = ai->ai_next) {
    listenfd = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
    if (listenfd < 0) continue;
    int on = 1;
    // SO_REUSEADDR lets the port be bound again soon after an earlier listener on it has closed.
    setsockopt(listenfd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (bind(listenfd, ai->ai_addr, ai->ai_addrlen) == 0) {
      bound = ai;
      break;
    }
    close(listenfd);
    listenfd = -1;
  }
  // errno here comes from the last failed socket or bind call.
  if (!bound) {
    fprintf(stderr, "net_listen: %s\n", strerror(errno));
    freeaddrinfo(result);
    return false;
  }
  // The family is copied before freeaddrinfo releases the list that bound points into.
  const int family = bound->ai_family;
  freeaddrinfo(result);

  if (listen(listenfd, 50) != 0) {
    fprintf(stderr, "net_listen: %s\n", strerror(errno));
    close(listenfd);
    return false;
  }

  sockaddr_storage local{};
  socklen_t localLength = sizeof(local);
  // Reads the address and port actually bound, which differ from the request when port 0 was asked
  // for.
  getsockname(listenfd, reinterpret_cast<sockaddr*>(&local), &localLength);
  char text[INET6_ADDRSTRLEN] = {};
  const void* address;
  int boundPort;
  if (family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&local);
    address = &in6->sin6_addr;
    boundPort = ntohs(in6->sin6_port);
  } else {
    const auto* in4 = reinterpret_cast<const sockaddr_in*>(&local);
    address = &in4->sin_addr;
    boundPort = ntohs(in4->sin_port);
  }
  if (inet_ntop(family, address, text, sizeof(text)))
    kite::log("Console: listening on  %s : %d", text, boundPort);
  else
    fprintf(stderr, "inet_ntop: %s\n", strerror(errno));

  // On success the listener thread owns listenfd and closes it when the loop ends.
  if (!listenOnFileDescriptor(listenfd)) {
    close(listenfd);
    return false;
  }
  return true;
}

// The descriptor must be below FD_SETSIZE because the loop watches it with select.
bool Console::listenOnFileDescriptor(int fd) {
  if (_running) {
    kite::log("Console already started. 'stop' it before calling 'listen' again");
    return false;
  }
  if (fd < 0 || fd >= FD_SETSIZE) {
    kite::log("Console: descriptor %d cannot be watched", fd);
    return false;
  }
  // Joins a thread that has already ended, for example one stopped by a command on its own thread,
  // where stop could not join.
  if (_thread.joinable()) _thread.join();
  _listenfd = fd;
  _endThread = false;
  _running = true;
  // The hook is installed before the thread starts, so lines logged from this point on are stored.
  installLogHook(this);
  _thread = std::thread(&Console::loop, this);
  return true;
}

// Does nothing when the console is neither running nor has a thread left to join.
void Console::stop() {
  if (!_running && !_thread.joinable()) return;
  _endThread = true;
  // A command may stop the console from the listener itself; it ends after the pass.
  if (std::this_thread::get_id() == _thread.get_id()) return;
  if (_thread.joinable()) _thread.join();
  removeLogHook(this);
}

// Returns -1 unless the console is running, and otherwise reads the port the socket is actually
// bound to.
int Console::getListeningPort() const {
  if (!_running || _listenfd < 0) return -1;
  sockaddr_storage local{};
  socklen_t length = sizeof(local);
  if (getsockname(_listenfd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return -1;
  if (local.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
}

void Console::addCommand(const Command& command) {
  std::lock_guard<std::mutex> lock(_commandsMutex);
  // A command with the same name as an existing one replaces it, including a built-in one.
  _commands[command.name] = command;
}

void Console::log(const char* line) {
  // Can be called from any thread through the log hook. Lines logged while debugmsg is off are not
  // stored at all.
  if (!line || !_sendDebugStrings.load()) return;
  std::lock_guard<std::mutex> lock(_debugStringsMutex);
  _debugStrings.emplace_back(line);
}

// The folder is the writable path plus "uploads/". For example, "/data/app" gives
// "/data/app/uploads/", and a search path of "/data/app/uploads" matches it once a "/" is added.
// Turning uploads off keeps the stored folder.
bool Console::setUploadEnabled(bool enabled) {
  if (!enabled) {
    _uploadEnabled = false;
    return true;
  }
  FileUtils* fileUtils = FileUtils::getInstance();
  if (!fileUtils) {
    kite::log("Console: uploads need the file utilities");
    return false;
  }
  std::string folder = fileUtils->getWritablePath();
  if (folder.empty()) {
    kite::log("Console: uploads need a writable folder");
    return false;
  }
  if (folder.back() != '/') folder += '/';
  folder += kUploadFolderName;
  for (const auto& searchPath : fileUtils->getSearchPaths()) {
    if (searchPath == folder || searchPath + "/" == folder) {
      kite::log("Console: the upload folder %s is a search path; uploads stay off", folder.c_str());
      return false;
    }
  }
  if (!fileUtils->isDirectoryExist(folder) && !fileUtils->createDirectory(folder)) {
    kite::log("Console: cannot create the upload folder %s", folder.c_str());
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(_commandsMutex);
    // The folder is written under _commandsMutex because performUpload reads it on the listener
    // thread.
    _uploadFolder = fileUtils->getSuitableFOpen(folder);
  }
  _uploadEnabled = true;
  return true;
}

// select waits at most 16 ms, so _endThread is checked and queued output is flushed at least that
// often. Each pass accepts new clients, then serves readable clients, then queues log lines, then
// flushes the outboxes.
void Console::loop() {
  FD_ZERO(&_read_set);
  FD_SET(_listenfd, &_read_set);
  _maxfd = _listenfd;

  while (!_endThread) {
    // select overwrites the set it is given, so the master set is passed as a copy.
    fd_set copySet = _read_set;
    timeval timeout{0, 16000};
    int nready = select(_maxfd + 1, &copySet, nullptr, nullptr, &timeout);
    if (nready < 0) {
      if (errno != EINTR) kite::log("Abnormal error in select()\n");
      continue;
    }
    // nready is counted down so the client scan below can stop once every ready descriptor has
    // been handled.
    if (nready > 0 && FD_ISSET(_listenfd, &copySet)) {
      acceptClient();
      --nready;
    }
    // Served from a copy: a command may close its own client.
    std::vector<std::pair<int, uint64_t>> clients;
    {
      std::lock_guard<std::mutex> lock(_clientsMutex);
      for (const Client& client : _fds) clients.emplace_back(client.fd, client.id);
    }
    for (const auto& [fd, id] : clients) {
      if (nready <= 0) break;
      if (!FD_ISSET(fd, &copySet)) continue;
      --nready;
      int waiting = 0;
      // A readable socket with zero bytes waiting is a peer that has closed its end.
      ioctl(fd, FIONREAD, &waiting);
      // Lets replyFromMainThread and dropClient know which client the current command belongs to.
      _currentClientId = id;
      _currentClosed = false;
      // Readable with nothing waiting is a closed peer; dropping it keeps
      // select from waking for it again.
      bool keep = false;
      if (waiting > 0) {
        // Queued output goes out first, so earlier replies and log lines arrive before this
        // command's reply.
        sendQueued(fd);
        // If flushing the queue failed, the command is not read at all. The second check catches
        // sends that fail during the command itself.
        keep = !sendFailed(fd) && parseCommand(fd);
        keep = !sendFailed(fd) && keep;
      }
      // _currentClosed is set when the command, for example exit, has already dropped this client;
      // checking it avoids dropping the client twice.
      if (!keep && !_currentClosed) dropClient(fd);
    }
    _currentClientId = 0;
    sendPendingLogLines();
    flushQueues();
  }

  // _running is cleared last, so listenOnFileDescriptor still refuses to start while the clients
  // and socket are being closed.
  std::lock_guard<std::mutex> lock(_clientsMutex);
  for (const Client& client : _fds) close(client.fd);
  _fds.clear();
  close(_listenfd);
  _listenfd = -1;
  _running = false;
}

void Console::acceptClient() {
  sockaddr_storage peer{};
  socklen_t length = sizeof(peer);
  int fd = accept(_listenfd, reinterpret_cast<sockaddr*>(&peer), &length);
  if (fd < 0) return;
  // A descriptor at or above FD_SETSIZE cannot be put in an fd_set, so the connection is closed at
  // once.
  if (fd >= FD_SETSIZE) {
    close(fd);
    return;
  }
  timeval readTimeout{kReadTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &readTimeout, sizeof(readTimeout));
  // A zero SO_SNDTIMEO would mean sends never time out, so the value is raised to at least 1 ms.
  // For example, 2500 ms becomes {2, 500000}.
  const long long sendMs = std::max(_sendTimeoutMs.load(), 1LL);
  timeval sendTimeout{static_cast<time_t>(sendMs / 1000), static_cast<suseconds_t>(sendMs % 1000 * 1000)};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
  {
    std::lock_guard<std::mutex> lock(_clientsMutex);
    // Ids keep increasing, so a reused fd number gets a new id and replies still queued for the
    // old client never reach the new one.
    _fds.push_back({fd, _nextClientId++});
  }
  FD_SET(fd, &_read_set);
  _maxfd = std::max(_maxfd, fd);
  sendPrompt(fd);
}

// Does nothing when fd is no longer in the list. Dropping the client currently being served sets
// _currentClosed, so parseCommand sends no prompt and loop does not drop it again.
void Console::dropClient(int fd) {
  if (t_failedSendFd == fd) t_failedSendFd = -1;  // the number may come back with a new client
  FD_CLR(fd, &_read_set);
  std::lock_guard<std::mutex> lock(_clientsMutex);
  auto it = std::find_if(_fds.begin(), _fds.end(), [fd](const Client& c) { return c.fd == fd; });
  if (it == _fds.end()) return;
  if (it->id == _currentClientId) _currentClosed = true;
  _fds.erase(it);
  close(fd);
}

// The lines move to the clients' queues; nothing is sent under the lock that
// every log call takes.
void Console::sendPendingLogLines() {
  std::vector<std::string> lines;
  {
    std::unique_lock<std::mutex> lock(_debugStringsMutex, std::try_to_lock);
    if (!lock.owns_lock() || _debugStrings.empty()) return;
    lines.swap(_debugStrings);
  }
  std::string text;
  for (const std::string& line : lines) text += line;
  std::lock_guard<std::mutex> lock(_clientsMutex);
  for (Client& client : _fds) queueLocked(client, text);
}

// A client falls behind when what it has not taken yet and the new text pass
// the limit; one large reply to a client that keeps up still goes whole.
void Console::queueLocked(Client& client, const std::string& text) {
  if (client.fellBehind) return;
  if (!client.outbox.empty() && client.outbox.size() + text.size() > _queueLimit) {
    client.fellBehind = true;
    client.outbox.clear();
    return;
  }
  client.outbox += text;
}

// If the client has gone in the meantime, the text is discarded.
void Console::queueForClient(uint64_t clientId, const std::string& text) {
  std::lock_guard<std::mutex> lock(_clientsMutex);
  for (Client& client : _fds) {
    if (client.id == clientId) {
      queueLocked(client, text);
      return;
    }
  }
}

// MSG_DONTWAIT keeps one slow client from holding up the others. After a partial send only the
// bytes sent are removed.
void Console::flushQueues() {
  std::vector<int> behind;
  {
    std::lock_guard<std::mutex> lock(_clientsMutex);
    for (Client& client : _fds) {
      if (client.fellBehind) {
        behind.push_back(client.fd);
        continue;
      }
      if (client.outbox.empty()) continue;
      const ssize_t sent =
          send(client.fd, client.outbox.data(), client.outbox.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent > 0)
        client.outbox.erase(0, static_cast<size_t>(sent));
      else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        client.outbox.clear();  // a failed connection; the loop drops it as closed
    }
  }
  // Clients that fell behind are dropped after the lock is released, because dropClient takes
  // _clientsMutex itself and std::mutex is not recursive.
  for (int fd : behind) {
    kite::log("Console: dropped a client that fell behind by more than %zu bytes", _queueLimit.load());
    dropClient(fd);
  }
}

// The outbox is swapped out under the lock and sent outside it. If the send fails, that text is
// lost.
void Console::sendQueued(int fd) {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(_clientsMutex);
    for (Client& client : _fds)
      if (client.fd == fd) text.swap(client.outbox);
  }
  sendText(fd, text);
}

// Reads one byte at a time, first at most 6, so an "upload " line can be detected before its data
// is read. Returns false on a read error or read time-out, and the loop then drops the client. A
// line longer than 511 bytes is cut there, and the rest is read as the next command on a later
// pass.
bool Console::parseCommand(int fd) {
  char buf[kLineBufferSize];
  int length = 0;
  bool lineEnded = false;
  for (int i = 0; i < 6; ++i) {
    char c;
    int r = readByte(fd, &c);
    if (r < 0) return false;
    if (r == 0 || c == '\n') {
      lineEnded = true;
      break;
    }
    buf[length++] = c;
  }

  // The check needs exactly the six bytes "upload" with no line end among them, followed by a
  // space. For example, "upload\n" goes to the table lookup instead.
  if (!lineEnded && length == 6 && memcmp(buf, "upload", 6) == 0) {
    char c;
    if (readByte(fd, &c) == 1 && c == ' ')
      performUpload(fd);
    else
      sendWithZero(fd, "upload: invalid args! Type 'help' for options\n");
    sendPrompt(fd);
    return true;
  }

  if (!lineEnded) {
    // The bound of 505 keeps length at 511 or less, within buf.
    for (int i = 0; i < kLineBufferSize - 7; ++i) {
      char c;
      int r = readByte(fd, &c);
      if (r < 0) {
        sendPrompt(fd);
        sendWithZero(fd, "Unknown error!\n");
        return false;
      }
      // At end of stream, whatever has been read so far is still run as a command.
      if (r == 0) break;
      buf[length++] = c;
      if (c == '\n') break;
    }
  }

  // The newline stays in the last piece, and trim removes it. For example, "fps on\n" gives the
  // name "fps" and the args "on". A bare "\n" splits to nothing and gets the unknown-command
  // reply.
  std::vector<std::string> pieces = split(std::string(buf, static_cast<size_t>(length)), ' ');
  if (pieces.empty()) {
    sendWithZero(fd, kUnknownCommand);
  } else {
    std::string name = pieces[0];
    trim(name);
    Command command;
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(_commandsMutex);
      auto it = _commands.find(name);
      if (it != _commands.end()) {
        // The command is copied so its callback runs without _commandsMutex held; commandHelp
        // takes that mutex itself.
        command = it->second;
        found = true;
      }
    }
    if (found) {
      std::string args;
      for (size_t i = 1; i < pieces.size(); ++i) {
        if (i > 1) args += ' ';
        args += trim(pieces[i]);
      }
      if (command.callback) command.callback(fd, args);
    } else {
      sendWithZero(fd, kUnknownCommand);
    }
  }
  // After exit has dropped this client, no prompt is sent.
  if (!_currentClosed) sendPrompt(fd);
  return true;
}

// The line form is "upload name data\n": the name ends at the first space, and the data runs to
// the newline. A disabled upload reads the rest of the line before replying. Names with any listed
// character, and "." or "..", are refused.
void Console::performUpload(int fd) {
  static const char kForbidden[] = ":/\\?%*<>\"|\r\n\t";
  if (!_uploadEnabled) {
    // Skip the rest of the line so its data is not read as commands.
    char c;
    while (readByte(fd, &c) == 1 && c != '\n') {
    }
    sendWithZero(fd, "upload: disabled\n");
    return;
  }

  std::string name;
  for (int i = 0; i < kLineBufferSize - 1; ++i) {
    char c;
    if (readByte(fd, &c) != 1 || c == ' ') break;
    if (strchr(kForbidden, c)) {
      sendWithZero(fd, "upload: invalid file name!\n");
      return;
    }
    name += c;
  }
  if (name.empty() || name == "." || name == "..") {
    sendWithZero(fd, "upload: invalid file name!\n");
    return;
  }

  std::string folder;
  {
    std::lock_guard<std::mutex> lock(_commandsMutex);
    folder = _uploadFolder;
  }
  const std::string path = folder + name;
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. O_TRUNC
  // overwrites an existing file of the same name.
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  // fdopen takes over the descriptor and fclose closes it, so close is only needed here when
  // fdopen failed.
  FILE* fp = file >= 0 ? fdopen(file, "wb") : nullptr;
  if (!fp) {
    if (file >= 0) close(file);
    sendWithZero(fd, "can't create file!\n");
    return;
  }

  // The data is decoded four characters at a time until a newline, end of stream or read error. A
  // trailing group of fewer than four is dropped; for example, 10 data characters write two
  // groups, and the last 2 characters are discarded.
  for (;;) {
    unsigned char group[4] = {'=', '=', '=', '='};
    bool complete = true;
    for (int i = 0; i < 4; ++i) {
      char c;
      if (readByte(fd, &c) != 1 || c == '\n') {
        complete = false;
        break;
      }
      group[i] = static_cast<unsigned char>(c);
    }
    if (!complete) break;
    unsigned char decoded[4];
    unsigned int decodedLength = 0;
    _base64Decode(group, 4, decoded, &decodedLength);
    fwrite(decoded, 1, decodedLength, fp);
  }
  fclose(fp);
}

// Without a Director the work is dropped without a reply. The weak pointer lets queued work skip
// itself once the console has cleared its flag or been destroyed.
void Console::onMainThread(const std::function<void()>& work) {
  if (!Director::hasInstance()) return;
  std::weak_ptr<bool> alive = _alive;
  Director::getInstance()->getScheduler()->performFunctionInKiteThread([alive, work]() {
    auto token = alive.lock();
    if (token && *token) work();
  });
}

// Always queues a reply, and even empty text still brings a prompt.
void Console::replyOnMainThread(const std::function<std::string()>& work) {
  replyFromMainThread(work, true);
}

// Queues a reply only when the text is non-empty, for actions that answer only on error.
void Console::answerOnMainThread(const std::function<std::string()>& work) {
  replyFromMainThread(work, false);
}

// The client id is taken on the listener thread when the call is made, because _currentClientId
// changes before the work runs. parseCommand has already sent a prompt, so the reply carries its
// own; flushQueues delivers it.
void Console::replyFromMainThread(const std::function<std::string()>& work, bool always) {
  const uint64_t clientId = _currentClientId;
  onMainThread([this, clientId, work, always]() {
    const std::string text = work();
    if (text.empty() && !always) return;
    queueForClient(clientId, text + kPrompt);
  });
}

void Console::addBuiltinCommands() {
  using namespace std::placeholders;
  // Binds a Console member taking (fd, args) to this object so it fits a command callback.
  auto member = [this](void (Console::*fn)(int, const std::string&)) {
    return std::bind(fn, this, _1, _2);
  };
  // The upload entry lists the command in help. parseCommand intercepts "upload " lines before the
  // lookup, so this empty callback only ever sees "upload" without the space.
  const Command commands[] = {
      {"allocator", "Display allocator diagnostics for all allocators",
       [](int fd, const std::string&) {
         sendText(fd,
                  "allocator diagnostics not available. KT_ENABLE_ALLOCATOR_DIAGNOSTICS must be set "
                  "to 1 in ktConfig");
       }},
      {"config", "Print the Configuration object",
       [this](int, const std::string&) {
         replyOnMainThread([]() { return Configuration::getInstance()->getInfo(); });
       }},
      {"debugmsg",
       "Whether or not to forward the debug messages on the console. Args: [on | off]",
       member(&Console::commandDebugMsg)},
      {"director",
       "director commands, type -h or [director help] to list supported directives",
       member(&Console::commandDirector)},
      {"exit", "Close connection to the console",
       [this](int fd, const std::string&) { dropClient(fd); }},
      {"fileutils", "Flush or print the FileUtils info. Args: [flush | ] ",
       member(&Console::commandFileUtils)},
      {"fps", "Turn on / off the FPS. Args: [on | off] ", member(&Console::commandFps)},
      {"help", "Print this message", member(&Console::commandHelp)},
      {"projection", "Change or print the current projection. Args: [2d | 3d]",
       member(&Console::commandProjection)},
      {"resolution",
       "Change or print the window resolution. Args: [width height resolution_policy | ]",
       member(&Console::commandResolution)},
      {"scenegraph", "Print the scene graph",
       [this](int, const std::string&) { replyOnMainThread(sceneGraphText); }},
      {"texture", "Flush or print the TextureCache info. Args: [flush | ] ",
       member(&Console::commandTexture)},
      {"touch",
       "simulate touch event via console, type -h or [touch help] to list supported directives",
       member(&Console::commandTouch)},
      {"upload", "upload file. Args: [filename base64_encoded_data]",
       [](int, const std::string&) {}},
      {"version", "print version string ",
       [](int fd, const std::string&) { mydprintf(fd, "%s\n", kiteVersion()); }},
  };
  for (const Command& command : commands) addCommand(command);
}

// A valid argument switches the flag that Console::log checks and sends no reply. Any other
// argument, including an empty one, prints the current setting.
void Console::commandDebugMsg(int fd, const std::string& args) {
  if (args == "on" || args == "off")
    _sendDebugStrings = args == "on";
  else
    mydprintf(fd, "Debug message is: %s\n", _sendDebugStrings ? "on" : "off");
}

// A flush runs on the main thread and sends no reply. An empty argument lists the caches.
void Console::commandFileUtils(int fd, const std::string& args) {
  if (args == "flush") {
    onMainThread([]() {
      if (FileUtils* fileUtils = FileUtils::getInstance()) fileUtils->purgeCachedEntries();
    });
  } else if (args.empty()) {
    replyOnMainThread(fileUtilsText);
  } else {
    mydprintf(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
              args.c_str());
  }
}

// Any argument other than on or off, including an empty one, replies with the current state.
void Console::commandFps(int, const std::string& args) {
  if (args == "on" || args == "off") {
    const bool on = args == "on";
    onMainThread([on]() { Director::getInstance()->setDisplayStats(on); });
  } else {
    replyOnMainThread([]() {
      return format("FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
    });
  }
}

// Each name is padded with 3 - length/8 tabs so the help column lines up at 8-column tab stops.
// For example, "help" gets 3 tabs and "scenegraph" gets 2, and both end at column 32.
void Console::commandHelp(int fd, const std::string&) {
  sendWithZero(fd, "\nAvailable commands:\n");
  std::string text;
  {
    std::lock_guard<std::mutex> lock(_commandsMutex);
    for (const auto& entry : _commands) {
      text += "\t" + entry.first;
      const int tabs = 3 - static_cast<int>(entry.first.size() / 8);
      if (tabs > 0) text.append(static_cast<size_t>(tabs), '\t');
      text += entry.second.help + "\n";
    }
  }
  sendText(fd, text);
}

// Setting the projection sends no reply, while an empty argument reads the current one on the main
// thread.
void Console::commandProjection(int fd, const std::string& args) {
  if (args == "2d" || args == "3d") {
    const auto projection = args == "2d" ? Director::Projection::_2D : Director::Projection::_3D;
    onMainThread([projection]() { Director::getInstance()->setProjection(projection); });
  } else if (args.empty()) {
    replyOnMainThread([]() {
      const char* name = "unknown";
      switch (Director::getInstance()->getProjection()) {
        case Director::Projection::_2D: name = "2d"; break;
        case Director::Projection::_3D: name = "3d"; break;
        case Director::Projection::CUSTOM: name = "custom"; break;
      }
      return format("Current projection: %s\n", name);
    });
  } else {
    mydprintf(fd, "Unsupported argument: '%s'. Supported arguments: '2d' or '3d'\n", args.c_str());
  }
}

void Console::commandResolution(int, const std::string& args) {
  if (args.empty()) {
    replyOnMainThread([]() {
      Director* director = Director::getInstance();
      GLView* view = director->getOpenGLView();
      if (!view) return std::string("resolution: no GL view\n");
      const Size points = director->getWinSize();
      const Size pixels = director->getWinSizeInPixels();
      const Size design = view->getDesignResolutionSize();
      const Rect visible = view->getVisibleRect();
      return format(
          "Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design "
          "resolution)\nResolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x "
          "%d\n",
          static_cast<int>(points.width), static_cast<int>(points.height),
          static_cast<int>(pixels.width), static_cast<int>(pixels.height),
          static_cast<int>(design.width), static_cast<int>(design.height),
          static_cast<int>(view->getResolutionPolicy()), static_cast<int>(visible.origin.x),
          static_cast<int>(visible.origin.y), static_cast<int>(visible.size.width),
          static_cast<int>(visible.size.height));
    });
    return;
  }
  // Reads width, height and a policy number in that order.
  std::istringstream stream(args);
  int values[3] = {0, 0, 0};
  for (int& value : values) {
    std::string word;
    stream >> word;
    value = utils::textToInt32(word.c_str());
  }
  const int width = values[0], height = values[1], policy = values[2];
  answerOnMainThread([width, height, policy]() -> std::string {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return "resolution: no GL view\n";
    // The policy is range-checked on the main thread, with FIXED_WIDTH as the highest value
    // accepted.
    if (policy < 0 || policy > static_cast<int>(ResolutionPolicy::FIXED_WIDTH))
      return format("resolution: unknown resolution policy %d\n", policy);
    view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                  static_cast<ResolutionPolicy>(policy));
    return std::string();
  });
}

// A flush replies only when it cannot be done. An empty argument replies with the cache's info.
void Console::commandTexture(int fd, const std::string& args) {
  if (args == "flush") {
    answerOnMainThread([]() -> std::string {
      TextureCache* cache = Director::getInstance()->getTextureCache();
      if (cache && flushTextures(cache)) return std::string();
      return "texture: flushing the texture cache is not available\n";
    });
  } else if (args.empty()) {
    replyOnMainThread([]() {
      TextureCache* cache = Director::getInstance()->getTextureCache();
      return cache ? cache->getCachedTextureInfo() : std::string("texture: no texture cache\n");
    });
  } else {
    mydprintf(fd, "Unsupported argument: '%s'. Supported arguments: 'flush' or nothing",
              args.c_str());
  }
}

void Console::commandDirector(int fd, const std::string& args) {
  if (args == "help" || args == "-h") {
    sendText(fd,
             "available director directives:\n\tpause, pause all scheduled timers, the draw rate "
             "will be 4 FPS to reduce CPU consumption\n\tend, exit this app.\n\tresume, resume "
             "all scheduled timers\n\tstop, Stops the animation. Nothing will be drawn.\n\tstart, "
             "Restart the animation again, Call this function only if [director stop] was called "
             "earlier\n");
    return;
  }
  void (Director::*action)() = nullptr;
  // A directive not in this list sets no action, and nothing happens without any reply.
  if (args == "pause") action = &Director::pause;
  else if (args == "resume") action = &Director::resume;
  else if (args == "stop") action = &Director::stopAnimation;
  else if (args == "start") action = &Director::startAnimation;
  else if (args == "end") action = &Director::end;
  if (action) onMainThread([action]() { (Director::getInstance()->*action)(); });
}

// Accepts "tap x y" or "swipe x1 y1 x2 y2". An empty or unknown directive returns without a reply.
// The generator is reseeded from the current second before each touch id is drawn.
void Console::commandTouch(int fd, const std::string& args) {
  const std::vector<std::string> pieces = split(args, ' ');
  if (pieces.empty()) return;
  const std::string& directive = pieces[0];
  if (directive == "help" || directive == "-h") {
    sendText(fd,
             "available touch directives:\n\ttap x y: simulate touch tap at (x,y)\n\tswipe x1 y1 "
             "x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n");
    return;
  }
  if (directive != "tap" && directive != "swipe") return;
  const bool tap = directive == "tap";
  float v[4] = {0, 0, 0, 0};
  if (!readFloats(pieces, tap ? 2 : 4, v)) {
    sendText(fd, "touch: invalid arguments.\n");
    return;
  }
  srand(static_cast<unsigned>(time(nullptr)));
  _touchId = rand();
  const intptr_t id = _touchId;

  // Clamped to the screen on the main thread, where the view's size is read;
  // a swipe therefore takes at most one step per pixel.
  answerOnMainThread([tap, v, id]() -> std::string {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return "touch: no GL view\n";
    const Size screen = view->getFrameSize();
    intptr_t ids[1] = {id};
    // Wraps one point into the one-element arrays that the GLView touch handlers take.
    auto touch = [&](void (GLView::*phase)(int, intptr_t[], float[], float[]), float x, float y) {
      float xs[1] = {x};
      float ys[1] = {y};
      (view->*phase)(1, ids, xs, ys);
    };
    // Points are clamped to the frame size, so a negative coordinate becomes 0.
    const float x1 = clampTo(v[0], screen.width), y1 = clampTo(v[1], screen.height);
    if (tap) {
      touch(&GLView::handleTouchesBegin, x1, y1);
      touch(&GLView::handleTouchesEnd, x1, y1);
      return std::string();
    }
    const float x2 = clampTo(v[2], screen.width), y2 = clampTo(v[3], screen.height);
    touch(&GLView::handleTouchesBegin, x1, y1);
    float x = x1, y = y1;
    float dx = std::fabs(x1 - x2), dy = std::fabs(y1 - y2);
    // The minor axis moves by its remaining distance over the remaining
    // steps, so the path stays on the line and ends at the target.
    if (dx > dy) {
      while (dx > 1) {
        x = stepTowards(x, x2, 1);
        y = stepTowards(y, y2, std::fabs(y2 - y) / dx);
        touch(&GLView::handleTouchesMove, x, y);
        dx -= 1;
      }
    } else {
      while (dy > 1) {
        x = stepTowards(x, x2, std::fabs(x2 - x) / dy);
        y = stepTowards(y, y2, 1);
        touch(&GLView::handleTouchesMove, x, y);
        dy -= 1;
      }
    }
    touch(&GLView::handleTouchesEnd, x2, y2);
    return std::string();
  });
}

}  // namespace kite
