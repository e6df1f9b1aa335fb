// A test HTTP server on 127.0.0.1, a temporary folder and a frame pump for
// the network clients, whose callbacks all arrive on this (the main) thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <functional>
#include <thread>

#include "app/Director.h"
#include "foundation/Scheduler.h"
#include "servers/HttpTestServer.h"
#include "support/FramePump.h"
#include "support/TempDir.h"

namespace kite::test {

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class NetworkFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.start()); }
  void TearDown() override {
    server.release();
    server.stop();
  }

  void frame() { Director::getInstance()->getScheduler()->update(1.0f / 60); }
  // Runs frames until done() holds (false after about 20 s).
  bool pumpUntil(const std::function<bool()>& done) {
    return pumpFramesUntil([this] { frame(); }, done);
  }
  // Runs frames for about ms milliseconds.
  void pumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool onMainThread() const { return std::this_thread::get_id() == _mainThread; }

  HttpTestServer server;
  TempDir dir;

 private:
  std::thread::id _mainThread = std::this_thread::get_id();
};

}  // namespace kite::test
