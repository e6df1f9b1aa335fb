/*
 * Replays scripted input: timestamped touch, key, acceleration, text and backspace entries go into
 * one list kept sorted by time, either from a script parsed by loadFile or loadText or from the
 * add calls, and advanceTo hands each entry due by a given time to its registered handler. One
 * shared instance comes from getInstance. A script loads all or nothing: one bad line rejects the
 * whole text. Delivered entries leave the list.
 */
#include "platform/host/InputSource.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/Log.h"

namespace kite::host {

namespace {

// Scripts longer than 16 MiB are refused before any memory is reserved for their text.
constexpr std::streamoff kMaxInputFileSize = 16 * 1024 * 1024;

// Succeeds only when the whole word is one finite number, so "1.5x", "inf" and "nan" are refused,
// as is a value that overflows (strtod sets errno).
bool parseDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(value);
}

// A leading sign is refused, so "+3" and "-0" fail; strtol sets errno on values past long, and the
// INT_MAX check catches those that fit a long but not an int.
bool parseNonNegativeInt(const std::string& text, int& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  long parsed = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || !end || *end != '\0' || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace

InputSource* InputSource::getInstance() {
  static InputSource s_source;
  return &s_source;
}

InputSource::InputSource() = default;

// Opened at the end so tellg gives the size; the file is then read whole from the start.
bool InputSource::loadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    log("InputSource: cannot open input file \"%s\"", path.c_str());
    return false;
  }
  std::streamoff size = file.tellg();
  if (size < 0 || size > kMaxInputFileSize) {
    log("InputSource: input file \"%s\" is larger than %lld bytes", path.c_str(),
        static_cast<long long>(kMaxInputFileSize));
    return false;
  }
  std::string text(static_cast<size_t>(size), '\0');
  file.seekg(0);
  if (!file.read(text.data(), size)) {
    log("InputSource: cannot read input file \"%s\"", path.c_str());
    return false;
  }
  return loadText(text, path);
}

// Blank lines, lines of spaces and tabs, and lines whose first visible character is '#' are
// skipped, but they still count toward the line number in error messages.
bool InputSource::loadText(const std::string& text, const std::string& origin) {
  std::vector<Entry> parsed;
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    Entry entry{};
    std::string error;
    if (!parseLine(line, entry, error)) {
      log("InputSource: %s line %d: %s", origin.c_str(), lineNumber, error.c_str());
      return false;
    }
    parsed.push_back(entry);
  }
  // Entries are inserted only after every line has parsed, so a failing script leaves the list as
  // it was.
  for (const auto& entry : parsed) insert(entry);
  return true;
}

// Words are split on whitespace; loadText never passes a blank line here, so at least one word
// exists.
bool InputSource::parseLine(const std::string& line, Entry& entry, std::string& error) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);

  if (!parseDouble(words[0], entry.time) || entry.time < 0) {
    error = "the time \"" + words[0] + "\" is not a number of seconds >= 0";
    return false;
  }
  if (words.size() < 2) {
    error = "an entry kind must follow the time";
    return false;
  }
  const std::string& kind = words[1];
  // Requires exactly this many words, so extra words on a line are an error too.
  auto expect = [&](size_t count, const char* shape) {
    if (words.size() == count) return true;
    error = std::string("expected \"") + shape + "\"";
    return false;
  };

  static const std::pair<const char*, TouchPhase> kTouchKinds[] = {
      {"touch_began", TouchPhase::BEGAN},
      {"touch_moved", TouchPhase::MOVED},
      {"touch_ended", TouchPhase::ENDED},
      {"touch_cancelled", TouchPhase::CANCELLED},
  };
  for (const auto& [name, phase] : kTouchKinds) {
    if (kind != name) continue;
    if (!expect(5, "<time> touch_<phase> <id> <x> <y>")) return false;
    double x = 0, y = 0;
    if (!parseNonNegativeInt(words[2], entry.point.id)) {
      error = "the touch id \"" + words[2] + "\" is not an integer >= 0";
      return false;
    }
    // Positions are bounded to ±1000000 before the cast to float.
    if (!parseDouble(words[3], x) || !parseDouble(words[4], y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6) {
      error = "the touch position is not two numbers within +-1000000";
      return false;
    }
    entry.kind = Kind::TOUCH;
    entry.phase = phase;
    entry.point.x = static_cast<float>(x);
    entry.point.y = static_cast<float>(y);
    return true;
  }
  if (kind == "key_down" || kind == "key_up") {
    if (!expect(3, "<time> key_down|key_up <code>")) return false;
    if (!parseNonNegativeInt(words[2], entry.keyCode)) {
      error = "the key code \"" + words[2] + "\" is not an integer >= 0";
      return false;
    }
    entry.kind = Kind::KEY;
    entry.pressed = kind == "key_down";
    return true;
  }
  if (kind == "accel") {
    if (!expect(5, "<time> accel <x> <y> <z>")) return false;
    auto& s = entry.sample;
    if (!parseDouble(words[2], s.x) || !parseDouble(words[3], s.y) || !parseDouble(words[4], s.z)) {
      error = "the acceleration is not three numbers";
      return false;
    }
    // The sample's timestamp is the entry's time in seconds.
    s.timestamp = entry.time;
    entry.kind = Kind::ACCELERATION;
    return true;
  }
  if (kind == "backspace") {
    if (!expect(2, "<time> backspace")) return false;
    entry.kind = Kind::BACKSPACE;
    return true;
  }
  // Only the text kind reads the raw line instead of the split words, so runs of spaces inside the
  // text are kept.
  if (kind == "text") {
    // The text is the rest of the line after one space, with \n, \t and \\ escapes.
    size_t at = line.find_first_not_of(" \t");  // the time
    at = line.find_first_of(" \t", at);
    at = line.find_first_not_of(" \t", at);     // the kind
    // The +4 skips the four letters of "text", so raw starts at the separator; "1.5 text  hi"
    // gives raw "  hi", and after the first space is erased the text is " hi".
    std::string raw = line.substr(at + 4);
    // At least one character must follow the separating space or tab.
    if (raw.empty() || (raw[0] != ' ' && raw[0] != '\t') || raw.size() < 2) {
      error = "expected \"<time> text <utf-8 text>\"";
      return false;
    }
    raw.erase(0, 1);
    entry.text.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\') {
        entry.text += raw[i];
        continue;
      }
      // A backslash at the very end meets '\0' here and is reported as an unknown escape.
      const char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
      if (next == 'n') entry.text += '\n';
      else if (next == 't') entry.text += '\t';
      else if (next == '\\') entry.text += '\\';
      else {
        error = "unknown escape in the text (\\n, \\t and \\\\ are known)";
        return false;
      }
      ++i;
    }
    entry.kind = Kind::TEXT;
    return true;
  }
  error = "unknown entry kind \"" + kind + "\"";
  return false;
}

// upper_bound puts the entry after every entry of the same time, so entries with equal times are
// delivered in the order they were added.
void InputSource::insert(const Entry& entry) {
  auto at = std::upper_bound(_entries.begin(), _entries.end(), entry.time,
                             [](double time, const Entry& e) { return time < e.time; });
  _entries.insert(at, entry);
}

void InputSource::addTouch(double time, TouchPhase phase, int id, float x, float y) {
  Entry entry{};
  entry.time = time;
  entry.kind = Kind::TOUCH;
  entry.phase = phase;
  entry.point = TouchPoint{id, x, y};
  insert(entry);
}

void InputSource::addKey(double time, int keyCode, bool pressed) {
  Entry entry{};
  entry.time = time;
  entry.kind = Kind::KEY;
  entry.keyCode = keyCode;
  entry.pressed = pressed;
  insert(entry);
}

void InputSource::addAcceleration(double time, double x, double y, double z) {
  Entry entry{};
  entry.time = time;
  entry.kind = Kind::ACCELERATION;
  entry.sample = AccelerometerData{x, y, z, time};
  insert(entry);
}

void InputSource::addText(double time, const std::string& utf8) {
  Entry entry{};
  entry.time = time;
  entry.kind = Kind::TEXT;
  entry.text = utf8;
  insert(entry);
}

void InputSource::addBackspace(double time) {
  Entry entry{};
  entry.time = time;
  entry.kind = Kind::BACKSPACE;
  insert(entry);
}

// Entries with time up to and including now are due; entries added by handlers during delivery,
// even with times at or before now, wait for the next call.
void InputSource::advanceTo(double now) {
  auto end = std::find_if(_entries.begin(), _entries.end(), [now](const Entry& e) { return e.time > now; });
  if (end == _entries.begin()) return;
  // Handlers may add entries; deliver from a detached batch.
  std::vector<Entry> due(_entries.begin(), end);
  _entries.erase(_entries.begin(), end);

  // The index advances by hand because a touch case consumes a run of entries and jumps past it.
  for (size_t i = 0; i < due.size();) {
    const Entry& entry = due[i];
    switch (entry.kind) {
      case Kind::TOUCH: {
        std::vector<TouchPoint> points;
        size_t j = i;
        // Consecutive touch entries with the same time and phase are sent as one call: touch_began
        // for ids 0 and 1, both at 0.5, gives one BEGAN call with two points, while a touch_moved
        // at 0.5 between them would split them into three calls.
        for (; j < due.size() && due[j].kind == Kind::TOUCH && due[j].time == entry.time &&
               due[j].phase == entry.phase;
             ++j)
          points.push_back(due[j].point);
        // A handler may replace itself; call a copy.
        if (auto handler = _touchHandler) handler(entry.phase, points);
        i = j;
        continue;
      }
      case Kind::KEY:
        if (auto handler = _keyHandler) handler(entry.keyCode, entry.pressed);
        break;
      case Kind::ACCELERATION:
        if (auto handler = _accelerometerHandler) handler(entry.sample);
        break;
      case Kind::TEXT:
        if (auto handler = _textHandler) handler(entry.text);
        break;
      case Kind::BACKSPACE:
        if (auto handler = _backspaceHandler) handler();
        break;
    }
    ++i;
  }
}

// Replaces any earlier handler; stopAccelerometerUpdates clears it, after which acceleration
// entries are still taken from the list as they come due but reach no one.
void InputSource::startAccelerometerUpdates(AccelerometerHandler handler) {
  _accelerometerHandler = std::move(handler);
}

void InputSource::stopAccelerometerUpdates() { _accelerometerHandler = nullptr; }

}  // namespace kite::host
