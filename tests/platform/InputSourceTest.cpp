/*
 * Tests a scripted input source that reads timed entries from text or a file, keeps them pending,
 * and hands each one to its handler once advanceTo reaches the entry's time. A Recorder turns
 * touch and key callbacks into strings, so a whole delivery sequence can be compared in one check.
 * Text, backspace and accelerometer handlers are checked through lambdas. The tests also check
 * that a single bad line rejects the whole load with a logged reason, and that accelerometer
 * samples arrive only while updates are started.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/host/InputSource.h"
#include "support/LogCapture.h"

using namespace kite;
using host::InputSource;
using host::TouchPhase;
using host::TouchPoint;

namespace {

// Records every delivery as text.
struct Recorder {
  std::vector<std::string> calls;
  void attach(InputSource& source) {
    source.setTouchHandler([this](TouchPhase phase, const std::vector<TouchPoint>& points) {
      // The phase is printed as its integer value and positions are truncated to int. In the
      // expected strings, began, moved and ended show up as 0, 1 and 2.
      std::string line = "touch" + std::to_string(static_cast<int>(phase));
      for (const auto& p : points)
        line += " " + std::to_string(p.id) + "@" + std::to_string(static_cast<int>(p.x)) + "," +
                std::to_string(static_cast<int>(p.y));
      calls.push_back(line);
    });
    source.setKeyHandler([this](int code, bool pressed) {
      calls.push_back((pressed ? "down " : "up ") + std::to_string(code));
    });
  }
};

}  // namespace

// Entries arrive when their time is reached, sorted, with same-time touches grouped.
TEST(InputSource, DeliversDueEntriesInTimeOrder) {
  InputSource source;
  Recorder recorder;
  recorder.attach(source);
  // The script is out of time order and has a comment line, a blank line, a CRLF ending and
  // leading spaces. All of these must be accepted for the load to succeed.
  ASSERT_TRUE(source.loadText(
      "# a two-finger tap, then the back key\n"
      "0.5 touch_ended 0 10 20\r\n"
      "\n"
      "0.1 touch_began 0 10 20\n"
      "0.1 touch_began 1 30 40\n"
      "0.2 touch_moved 1 31 41\n"
      "0.5 touch_ended 1 31 41\n"
      "  0.6 key_down 7\n"
      "0.7 key_up 7\n"));
  // The earliest entry is at 0.1, so advancing to 0.0 delivers nothing.
  source.advanceTo(0.0);
  EXPECT_TRUE(recorder.calls.empty());
  // The two 0.1 touch_began entries come as one call with both points. The 0.2 move follows, then
  // both 0.5 ends as one call. An entry exactly at the target time is delivered.
  source.advanceTo(0.5);
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"touch0 0@10,20 1@30,40", "touch1 1@31,41", "touch2 0@10,20 1@31,41"}));
  // A key added at 0.65 falls between key_down 7 at 0.6 and key_up 7 at 0.7. That puts it at index
  // 4 of the six calls: three touch groups, down 7, down 18, up 7.
  source.addKey(0.65, 18, true);
  source.advanceTo(10);
  EXPECT_EQ(recorder.calls.size(), 6u);
  EXPECT_EQ(recorder.calls[4], "down 18");
  EXPECT_EQ(source.getPendingCount(), 0u);
}

// Text lines keep everything after one space and know three escapes.
TEST(InputSource, TextAndBackspace) {
  InputSource source;
  std::vector<std::string> typed;
  source.setTextHandler([&](const std::string& text) { typed.push_back(text); });
  source.setBackspaceHandler([&] { typed.push_back("<BS>"); });
  ASSERT_TRUE(source.loadText("0.1 text ab\\ncd\n"
                              "0.2 backspace\n"
                              "0.3 text  two\\t\\\\ \xc3\xa9\r\n"));
  // Entries added in code are merged with the loaded ones by time, so this 0.4 text comes last.
  source.addText(0.4, "x");
  source.advanceTo(1);
  EXPECT_EQ(typed, (std::vector<std::string>{"ab\ncd", "<BS>", " two\t\\ \xc3\xa9", "x"}));
}

// A bad line refuses the whole text and names the line.
TEST(InputSource, RefusesBadLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc touch_began 0 1 2", "line 2: the time"},
      {"-1 key_down 7", "line 2: the time"},
      {"1 touch_began -3 1 2", "the touch id"},
      {"1 touch_began 0 1", "expected"},
      {"1 touch_began 0 nan 2", "touch position"},
      {"1 touch_began 99999999999 1 2", "the touch id"},
      {"1 key_down 7x", "the key code"},
      {"1 accel 0 0", "expected"},
      {"1 accel 0 inf 0", "the acceleration"},
      {"1 jump", "unknown entry kind"},
      {"1", "an entry kind"},
      {"1 text", "expected"},
      {"1 text a\\q", "unknown escape"},
      {"1 backspace 3", "expected"},
  };
  for (const auto& [line, message] : cases) {
    test::LogCapture capture;
    InputSource source;
    EXPECT_FALSE(source.loadText(std::string("0 key_down 1\n") + line + "\n")) << line;
    EXPECT_EQ(source.getPendingCount(), 0u) << line;
    EXPECT_TRUE(capture.contains(message)) << line;
  }
  test::LogCapture capture;
  InputSource source;
  EXPECT_FALSE(source.loadFile("/nonexistent/input.txt"));
  EXPECT_TRUE(capture.contains("cannot open input file"));
}

// Files load like text; samples flow only while accelerometer updates run.
TEST(InputSource, AccelerometerSamplesNeedStartedUpdates) {
  std::string path = ::testing::TempDir() + "input_source_test.txt";
  {
    std::ofstream out(path);
    out << "0.1 accel 0.1 0.2 0.3\n0.2 accel 0.4 0.5 0.6\n";
  }
  InputSource source;
  ASSERT_TRUE(source.loadFile(path));
  // The file is deleted straight after loading and its samples are still delivered, so loadFile
  // reads the whole file into pending entries at load time.
  std::remove(path.c_str());
  std::vector<double> seen;
  source.startAccelerometerUpdates([&](const host::AccelerometerData& d) {
    seen.push_back(d.x);
    seen.push_back(d.timestamp);
  });
  // Only the 0.1 sample arrives before updates stop, so the later 0.2 sample is never seen. The
  // recorded pair is its x and its timestamp, both 0.1.
  source.advanceTo(0.1);
  source.stopAccelerometerUpdates();
  source.advanceTo(1);
  EXPECT_EQ(seen, (std::vector<double>{0.1, 0.1}));
  EXPECT_FALSE(source.isAccelerometerActive());
}
