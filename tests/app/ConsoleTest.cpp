#include "app/Console.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "app/Director.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerTouch.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Touch.h"
#include "foundation/Utils.h"
#include "nodes/Scene.h"
#include "platform/ios/GLView.h"
#include "support/TempDir.h"
#include "support/TestGLView.h"

using namespace kite;
using kite::test::TempDir;
using kite::test::TestGLView;

namespace {

constexpr auto kTimeout = std::chrono::seconds(5);

void tick() {
  if (Director::hasInstance()) Director::getInstance()->mainLoop();
}

// A TCP client of the console; reads poll briefly and pump the director
// between polls, so main-thread replies arrive without fixed waits.
class Client {
 public:
  // receiveBuffer > 0 shrinks the socket's receive buffer, so a client that
  // stops reading holds the console back sooner.
  explicit Client(int port, int receiveBuffer = 0) {
    _fd = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) setsockopt(_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    _connected = connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  }
  ~Client() { closeSocket(); }
  bool connected() const { return _connected; }
  void closeSocket() {
    if (_fd >= 0) close(_fd);
    _fd = -1;
  }
  void halfClose() { shutdown(_fd, SHUT_WR); }

  void send(const std::string& text) { ::send(_fd, text.data(), text.size(), MSG_NOSIGNAL); }

  // Everything received until the text appears (true) or the time-out passes.
  bool readUntil(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (_received.find(text, _consumed) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !pollOnce()) return false;
    }
    return true;
  }
  // Waits for the server to close the connection.
  bool readUntilClosed() {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!_closed) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollOnce();
    }
    return true;
  }
  // Sends a line and returns what came until (and with) the text.
  std::string ask(const std::string& line, const std::string& until) {
    send(line);
    EXPECT_TRUE(readUntil(until)) << "waiting for '" << until << "' after '" << line
                                  << "', got '" << _received.substr(_consumed) << "'";
    size_t end = _received.find(until, _consumed);
    end = end == std::string::npos ? _received.size() : end + until.size();
    std::string reply = _received.substr(_consumed, end - _consumed);
    _consumed = end;
    return reply;
  }
  const std::string& received() const { return _received; }
  bool pump = true;  // run a frame before each poll

 private:
  bool pollOnce() {
    if (pump) tick();
    pollfd p{_fd, POLLIN, 0};
    if (poll(&p, 1, 5) <= 0) return true;
    char buf[65536];
    ssize_t n = recv(_fd, buf, sizeof(buf), 0);
    if (n <= 0) {
      _closed = true;
      return false;
    }
    _received.append(buf, static_cast<size_t>(n));
    return true;
  }

  int _fd = -1;
  bool _connected = false;
  bool _closed = false;
  std::string _received;
  size_t _consumed = 0;
};

const std::string kUnknown = std::string("Unknown command. Type 'help' for options\n") + '\0';

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GLView::resetTouches();
    director = Director::getInstance();
    view = TestGLView::create(960, 640);
    director->setOpenGLView(view);
    console = director->getConsole();
    ASSERT_TRUE(console->listenOnTCP(0));
    port = console->getListeningPort();
    ASSERT_GT(port, 0);
  }
  void TearDown() override {
    if (!Director::hasInstance()) return;
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    GLView::resetTouches();
  }

  Director* director = nullptr;
  TestGLView* view = nullptr;
  Console* console = nullptr;
  int port = 0;
};

// A client gets the prompt at once; help lists the commands in name order,
// padded with 3 - length / 8 tabs.
TEST_F(ConsoleTest, PromptAndHelp) {
  Client client(port);
  ASSERT_TRUE(client.connected());
  EXPECT_EQ(client.ask("", "> "), "> ");
  const std::string help = client.ask("help\n", "\tversion\t\t\tprint version string \n> ");
  EXPECT_EQ(help.rfind(std::string("\nAvailable commands:\n") + '\0', 0), 0u);
  const char* names[] = {"allocator", "config",     "debugmsg",   "director", "exit",
                         "fileutils", "fps",        "help",       "projection", "resolution",
                         "scenegraph", "texture",   "touch",      "upload",   "version"};
  size_t at = 0;
  for (const char* name : names) {
    size_t found = help.find(std::string("\t") + name + "\t", at);
    ASSERT_NE(found, std::string::npos) << name;
    at = found;
  }
  EXPECT_NE(help.find("\tfileutils\t\tFlush or print"), std::string::npos);
  EXPECT_NE(help.find("\tfps\t\t\tTurn on / off"), std::string::npos);
}

// Empty first pieces and unknown names are refused; the console goes on.
TEST_F(ConsoleTest, UnknownCommands) {
  Client client(port);
  client.ask("", "> ");
  EXPECT_EQ(client.ask("  fps\n", "> "), kUnknown + "> ");
  EXPECT_EQ(client.ask("\n", "> "), kUnknown + "> ");
  EXPECT_EQ(client.ask("nosuch thing\n", "> "), kUnknown + "> ");
  EXPECT_EQ(client.ask("version\n", "> "), std::string(kiteVersion()) + "\n> ");
}

// Settings are read and changed on the main thread; queries answer after a frame.
TEST_F(ConsoleTest, FpsProjectionAndResolution) {
  Client client(port);
  client.ask("", "> ");
  EXPECT_EQ(client.ask("fps\n", "FPS is: off\n> "), "> FPS is: off\n> ");
  client.ask("fps on\n", "> ");
  client.ask("fps\n", "FPS is: on\n> ");
  EXPECT_TRUE(director->isDisplayStats());

  client.ask("projection 2d\n", "> ");
  client.ask("projection\n", "Current projection: 2d\n> ");
  EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
  EXPECT_EQ(client.ask("projection 4d\n", "> "),
            "Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n> ");

  client.ask("resolution 480 320 2\n", "> ");
  const std::string reply = client.ask("resolution\n", "size: ");
  EXPECT_NE(reply.find("\t480 x 320 (design resolution)\n"
                       "Resolution Policy: 2\n"),
            std::string::npos)
      << reply;
  EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 480);
  EXPECT_NE(client.ask("resolution 480 320 9\n", "policy 9\n> ").find("unknown resolution policy 9"),
            std::string::npos);
}

// The scene tree prints one line per node; with no scene it says so.
TEST_F(ConsoleTest, SceneGraph) {
  Client client(port);
  client.ask("", "> ");
  EXPECT_EQ(client.ask("scenegraph\n", "Total Nodes: 0\n> "),
            "> \nNo running scene\nTotal Nodes: 0\n> ");

  Scene* scene = Scene::create();
  Node* child = Node::create();
  child->addChild(Node::create());
  child->getChildren().front()->setTag(7);
  scene->addChild(child);
  scene->addChild(Node::create());
  director->runWithScene(scene);
  tick();
  // The scene, its three nodes and the scene's default camera.
  const std::string reply = client.ask("scenegraph\n", "Total Nodes: 5\n> ");
  EXPECT_NE(reply.find("\n <Scene | tag = -1>\n"), std::string::npos) << reply;
  EXPECT_NE(reply.find("\n-- <Node | Tag = 7\n"), std::string::npos) << reply;
}

struct TouchRecord {
  int phase;
  float x, y;
};

// Taps and swipes reach the dispatcher; swipes walk along the line, are
// clamped to the screen, and refuse non-numbers and non-finite values.
TEST_F(ConsoleTest, TouchTapAndSwipe) {
  std::vector<TouchRecord> touches;
  auto* listener = EventListenerTouchAllAtOnce::create();
  auto recorder = [&touches](int phase) {
    return [&touches, phase](const std::vector<Touch*>& list, Event*) {
      for (Touch* t : list)
        touches.push_back({phase, t->getLocationInView().x, t->getLocationInView().y});
    };
  };
  listener->onTouchesBegan = recorder(0);
  listener->onTouchesMoved = recorder(1);
  listener->onTouchesEnded = recorder(2);
  director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
  director->getEventDispatcher()->setEnabled(true);

  Client client(port);
  client.ask("", "> ");
  EXPECT_EQ(client.ask("touch tap 10 x\n", "> "), "touch: invalid arguments.\n> ");
  EXPECT_EQ(client.ask("touch swipe inf 0 10 5\n", "> "), "touch: invalid arguments.\n> ");
  EXPECT_EQ(client.ask("touch swipe 0 0 10\n", "> "), "touch: invalid arguments.\n> ");

  client.ask("touch tap 10 20\n", "> ");
  for (int i = 0; i < 3 && touches.size() < 2; ++i) tick();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].phase, 0);
  EXPECT_EQ(touches[1].phase, 2);
  EXPECT_FLOAT_EQ(touches[1].x, 10);
  EXPECT_FLOAT_EQ(touches[1].y, 20);

  touches.clear();
  client.ask("touch swipe 0 0 10 5\n", "> ");
  for (int i = 0; i < 3 && touches.size() < 11; ++i) tick();
  ASSERT_EQ(touches.size(), 11u);
  EXPECT_EQ(touches.front().phase, 0);
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(touches[i].phase, 1);
    EXPECT_FLOAT_EQ(touches[i].x, static_cast<float>(i));
    EXPECT_NEAR(touches[i].y, 0.5f * i, 1e-4);
  }
  EXPECT_EQ(touches.back().phase, 2);
  EXPECT_FLOAT_EQ(touches.back().x, 10);
  EXPECT_FLOAT_EQ(touches.back().y, 5);

  touches.clear();
  client.ask("touch swipe -50 10 1e30 10\n", "> ");
  for (int i = 0; i < 3 && touches.size() < 961; ++i) tick();
  ASSERT_EQ(touches.size(), 961u);  // begin, 959 moves, end
  EXPECT_FLOAT_EQ(touches.front().x, 0);
  EXPECT_FLOAT_EQ(touches.back().x, 960);

  director->getEventDispatcher()->removeEventListener(listener);
}

// Pause and stop are undone from the console too; end ends the director
// and with it the console's connections.
TEST_F(ConsoleTest, DirectorCommands) {
  Client client(port);
  client.ask("", "> ");
  EXPECT_NE(client.ask("director -h\n", "> ").find("available director directives:\n\tpause,"),
            std::string::npos);
  client.ask("director pause\n", "> ");
  for (int i = 0; i < 5 && !director->isPaused(); ++i) tick();
  EXPECT_TRUE(director->isPaused());
  client.ask("director resume\n", "> ");
  for (int i = 0; i < 5 && director->isPaused(); ++i) tick();
  EXPECT_FALSE(director->isPaused());

  auto* linkDirector = static_cast<DisplayLinkDirector*>(director);
  client.ask("director stop\n", "> ");
  for (int i = 0; i < 5 && linkDirector->isAnimationRunning(); ++i) tick();
  EXPECT_FALSE(linkDirector->isAnimationRunning());
  client.ask("director start\n", "> ");
  for (int i = 0; i < 5 && !linkDirector->isAnimationRunning(); ++i) tick();
  EXPECT_TRUE(linkDirector->isAnimationRunning());

  client.ask("director end\n", "> ");
  EXPECT_TRUE(client.readUntilClosed());
  EXPECT_FALSE(Director::hasInstance());
}

// Log lines reach every client only after "debugmsg on".
TEST_F(ConsoleTest, DebugMessageForwarding) {
  Client first(port), second(port);
  first.ask("", "> ");
  second.ask("", "> ");
  EXPECT_EQ(first.ask("debugmsg\n", "> "), "Debug message is: off\n> ");
  kite::log("console test before");
  first.ask("debugmsg on\n", "> ");
  kite::log("console test after %d", 1);
  EXPECT_TRUE(first.readUntil("console test after 1\n"));
  EXPECT_TRUE(second.readUntil("console test after 1\n"));
  EXPECT_EQ(first.received().find("console test before"), std::string::npos);
  first.ask("debugmsg off\n", "> ");
  EXPECT_EQ(first.ask("debugmsg\n", "> ").find("Debug message is: off\n"), 0u);
}

// Runs fn on a thread of its own; a call that has not returned within the
// time-out ends the test run (it would otherwise wait forever).
void boundedCall(const std::function<void()>& fn, const char* what) {
  auto done = std::async(std::launch::async, fn);
  if (done.wait_for(kTimeout) == std::future_status::ready) return;
  ADD_FAILURE() << what << " did not return";
  fprintf(stderr, "%s did not return; ending the run\n", what);
  fflush(stderr);
  std::_Exit(1);
}

// A client that stops reading while log lines stream is dropped once its
// queue passes the limit; log calls never wait for it, and a client that
// reads gets every line meanwhile.
TEST_F(ConsoleTest, ClientThatStopsReadingIsDropped) {
  console->setClientQueueLimit(64 * 1024);
  Client stalled(port, 4096), reader(port);
  stalled.pump = false;
  stalled.ask("debugmsg on\n", "> ");
  reader.ask("", "> ");
  const std::string filler(1000, 'x');
  // The console's own line about the drop reaches the reader too.
  int batches = 0;
  for (; batches < 400 && reader.received().find("fell behind") == std::string::npos; ++batches) {
    boundedCall([&] {
      for (int i = 0; i < 32; ++i) kite::log("%s %d", filler.c_str(), i);
      kite::log("batch %d done", batches);
    }, "logging");
    ASSERT_TRUE(reader.readUntil("batch " + std::to_string(batches) + " done\n")) << batches;
  }
  EXPECT_TRUE(reader.readUntil("fell behind")) << batches << " batches";
  EXPECT_TRUE(stalled.readUntilClosed());
  reader.ask("version\n", std::string(kiteVersion()) + "\n> ");
}

// A client that sends commands but never reads their replies is dropped
// after the send time-out; the console keeps answering the others.
TEST_F(ConsoleTest, SendTimeOutDropsAClientThatDoesNotRead) {
  console->setSendTimeout(std::chrono::milliseconds(200));
  Client stalled(port, 4096), other(port);
  stalled.pump = false;
  stalled.ask("", "> ");
  other.ask("debugmsg on\n", "> ");  // the console's line about the drop comes to it
  std::string helps;
  for (int i = 0; i < 8000; ++i) helps += "help\n";  // more replies than the system buffers hold
  stalled.send(helps);
  EXPECT_TRUE(other.readUntil("dropped a client: a reply could not be sent (send time-out)"));
  EXPECT_TRUE(stalled.readUntilClosed());
  other.ask("version\n", std::string(kiteVersion()) + "\n> ");
}

// exit closes only the client that sent it.
TEST_F(ConsoleTest, ExitClosesOnlyThatClient) {
  Client leaving(port), staying(port);
  leaving.ask("", "> ");
  staying.ask("", "> ");
  leaving.send("exit\n");
  EXPECT_TRUE(leaving.readUntilClosed());
  EXPECT_EQ(leaving.received(), "> ");
  EXPECT_EQ(staying.ask("version\n", "> "), std::string(kiteVersion()) + "\n> ");
}

// A closed peer is dropped, and a reply queued for it never reaches the
// client that connects next (perhaps on the same descriptor number).
TEST_F(ConsoleTest, ClosedPeerDroppedAndRepliesFollowTheConnection) {
  Client gone(port);
  gone.pump = false;
  gone.ask("", "> ");
  gone.send("config\n");
  gone.halfClose();
  EXPECT_TRUE(gone.readUntilClosed());  // dropped before the config work ran
  EXPECT_EQ(gone.received(), "> > ");

  Client next(port);
  next.ask("", "> ");
  tick();
  tick();
  next.ask("version\n", std::string(kiteVersion()) + "\n> ");
  EXPECT_EQ(next.received().find("Configuration"), std::string::npos);
  EXPECT_EQ(next.received(), std::string("> ") + kiteVersion() + "\n> ");
}

// Uploads are off by default; switched on, they write only into the
// upload folder under plain names.
TEST_F(ConsoleTest, Upload) {
  TempDir dir;
  FileUtils* fileUtils = FileUtils::getInstance();
  const std::string oldWritable = fileUtils->getWritablePath();
  fileUtils->setWritablePath(dir.path());

  Client client(port);
  client.ask("", "> ");
  EXPECT_EQ(client.ask("upload a.txt YWJj\n", "> "), std::string("upload: disabled\n") + '\0' + "> ");
  EXPECT_EQ(client.ask("version\n", "> "), std::string(kiteVersion()) + "\n> ");

  ASSERT_TRUE(console->setUploadEnabled(true));
  EXPECT_EQ(console->getUploadFolder(), dir.path() + "uploads/");
  EXPECT_EQ(client.ask("upload a.txt YWJj\n", "> "), "> ");
  std::ifstream in(dir.path() + "uploads/a.txt", std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  EXPECT_EQ(contents.str(), "abc");

  const std::string invalid = std::string("upload: invalid file name!\n") + '\0' + "> ";
  for (const char* name : {"../b.txt", "sub/b.txt", "..", "c:d"}) {
    EXPECT_EQ(client.ask(std::string("upload ") + name + " YWJj\n", "> "), invalid) << name;
    // The refused line's rest is read as the next command.
    EXPECT_EQ(client.ask("", "> "), kUnknown + "> ") << name;
  }
  EXPECT_EQ(client.ask("uploadx\n", "> "),
            std::string("upload: invalid args! Type 'help' for options\n") + '\0' + "> ");

  console->setUploadEnabled(false);
  fileUtils->setWritablePath(oldWritable);
}

// The text helpers the parser is built on.
TEST(ConsoleHelpers, SplitTrimIsFloat) {
  EXPECT_EQ(split("a  b ", ' '), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(split("", ' ').empty());
  std::string text = " \t x y \r\n";
  EXPECT_EQ(trim(text), "x y");
  EXPECT_TRUE(isFloat("1.5"));
  EXPECT_TRUE(isFloat("-2e3"));
  EXPECT_FALSE(isFloat(" 1"));
  EXPECT_FALSE(isFloat("1x"));
  EXPECT_FALSE(isFloat(""));
}

// Listening again while running is refused; a stopped console listens again.
TEST_F(ConsoleTest, ListenTwiceAndRestart) {
  EXPECT_FALSE(console->listenOnTCP(0));
  console->stop();
  EXPECT_FALSE(console->isRunning());
  ASSERT_TRUE(console->listenOnTCP(0));
  Client client(console->getListeningPort());
  EXPECT_EQ(client.ask("", "> "), "> ");
}

}  // namespace
