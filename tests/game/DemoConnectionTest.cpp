#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "game/GameTestSupport.h"
#include "app/Director.h"
#include "classes/AppDelegate.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventListenerCustom.h"
#include "foundation/FileUtils.h"
#include "ios/AppController.h"
#include "platform/host/Application.h"
#include "platform/host/FileUtilsHost.h"
#include "runtime/ConfigParser.h"
#include "support/LogCapture.h"
#include "support/TcpPeer.h"

using namespace kite;

namespace {

// The shipped demo, with a server named in the writable folder's settings.lua,
// connects to it, sends its hello frame (message id 1, then "tovarn demo") and
// shows the server's reply.
TEST(DemoConnection, ShippedDemoSendsHelloToConfiguredServer) {
  test::TcpPeer peer;
  ASSERT_TRUE(peer.listening());
  const std::string& writable = gametest::writableFolder();
  FileUtils* utils = FileUtils::getInstance();
  utils->createDirectory(writable + "src/");
  const std::string settings = writable + "src/settings.lua";
  FILE* f = fopen(settings.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fprintf(f, "return {server = {host = '127.0.0.1', port = %d}, helloMessageId = 1}\n", peer.port());
  fclose(f);

  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string oldResources = FileUtilsHost::getResourceFolder();
  FileUtilsHost::setResourceFolder(std::string(cwd) + "/../game");  // tests run in tests/
  utils->setSearchPaths({"res", "src"});
  ConfigParser::purge();

  std::atomic<bool> received{false};
  std::atomic<bool> clientDone{false};
  std::string payload;
  // The peer's waits are bounded; a client slow to start (sanitizers on a
  // loaded machine) is waited for until it has finished.
  std::thread server([&] {
    bool accepted = false;
    while (!accepted && !clientDone.load()) accepted = peer.accept();
    while (accepted && payload.empty() && !clientDone.load()) payload = peer.receiveFrame();
    if (!payload.empty()) peer.send(test::TcpPeer::frame(std::string("\x07\x00\x07\x00welcome", 11)));
    received.store(true);
  });
  test::LogCapture log;
  const char* shown = "server: welcome";
  {
    AppDelegate app;
    HostOptions options;
    options.fixedDelta = 1.0 / 30;
    AppController controller(options);
    // Frames go on until the reply is shown, at most 600 of them.
    int frames = 0;
    Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [&](EventCustom*) {
          if ((received.load() && log.contains(shown)) || ++frames >= 600) {
            host::Application::getInstance()->terminate();
          } else {
            // The reply time-out runs on game time: until the peer has answered,
            // give its thread up to 50 ms a frame, so a loaded machine cannot
            // run the client out of time before the peer is scheduled.
            for (int i = 0; i < 10 && !received.load(); ++i) {
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (received.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        });
    host::Application host({0, options.fixedDelta});
    EXPECT_EQ(host.run(&controller), 0);
    clientDone.store(true);
    server.join();
  }
  EXPECT_EQ(payload, std::string("\x01\x00\x0b\x00tovarn demo", 15));
  std::string lines;
  for (const std::string& line : log.lines()) lines += line + "\n";
  EXPECT_TRUE(log.contains(shown)) << lines;

  remove(settings.c_str());
  FileUtilsHost::setResourceFolder(oldResources);
  FileUtils::getInstance()->setSearchPaths({});
  ConfigParser::purge();
}

}  // namespace
