/*
 * Parses the client's command line into HostOptions and stops at the first bad argument, with a
 * one-line reason in error. Each argument is matched by name. "--name=value" carries its value
 * inline; otherwise the value is the next argument. Numbers go through parseCount and
 * parseSeconds. A later flag overwrites an earlier one, except the game folder, which may be given
 * only once.
 */
#include "ios/HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool parseCount(const std::string& text, uint64_t& out) {
  // A leading digit is required because strtoull by itself accepts leading spaces and a sign, and
  // would turn "-1" into a huge value.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = strtoull(text.c_str(), &end, 10);
  // Overflow sets errno to ERANGE; trailing text such as "5x" and the value 0 are refused as well.
  if (errno != 0 || *end != '\0' || value == 0) return false;
  out = value;
  return true;
}

bool parseSeconds(const std::string& text, double& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double value = strtod(text.c_str(), &end);
  // Only values in (0, 1] pass: "0.016" is taken, while "0", "2", "inf" and "nan" fail.
  if (errno != 0 || *end != '\0' || !std::isfinite(value) || value <= 0.0 || value > 1.0)
    return false;
  out = value;
  return true;
}

}  // namespace

const char* hostOptionsUsage() {
  return "usage: tovarn [--headless | --window] [--frames N] [--fixed-dt S]\n"
         "              [--capture DIR [--capture-every N]] [--input FILE]\n"
         "              [--writable DIR] [--resources DIR | DIR] [--stats]\n";
}

bool parseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error) {
  bool resourcesGiven = false;  // by --resources or as the one folder argument
  auto takeResources = [&](const std::string& what) {
    if (resourcesGiven) {
      error = what + ": the game folder is given twice";
      return false;
    }
    resourcesGiven = true;
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    // A null entry becomes empty and falls through to the unknown-option error.
    std::string arg = argv[i] ? argv[i] : "";
    std::string value;
    bool inlineValue = false;
    const std::string::size_type eq = arg.find('=');
    // Only double-dash arguments are split, at their first '=', so a bare folder named "a=b" stays
    // whole.
    if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      inlineValue = true;
    }
    auto takeValue = [&](std::string& out) {
      if (inlineValue) {
        out = value;
      } else if (i + 1 < argc && argv[i + 1]) {
        // The next argument is consumed whatever it looks like, so "--capture --window" sets the
        // capture folder to "--window".
        out = argv[++i];
      } else {
        error = arg + " needs a value";
        return false;
      }
      // An empty value, as in "--capture=", is refused the same way as a missing one.
      if (out.empty()) {
        error = arg + " needs a value";
        return false;
      }
      return true;
    };
    auto noValue = [&]() {
      if (inlineValue) error = arg + " takes no value";
      return !inlineValue;
    };

    // The number lambda and --fixed-dt share this, so their error messages can quote the raw text.
    std::string text;
    auto countValue = [&](uint64_t& out) {
      if (!takeValue(text)) return false;
      if (parseCount(text, out)) return true;
      error = arg + " needs a whole number above 0, not '" + text + "'";
      return false;
    };
    if (arg == "--headless") {
      if (!noValue()) return false;
      options.window = false;
    } else if (arg == "--window") {
      if (!noValue()) return false;
      options.window = true;
    } else if (arg == "--help" || arg == "-h") {
      if (!noValue()) return false;
      options.help = true;
    } else if (arg == "--stats") {
      if (!noValue()) return false;
      options.stats = true;
    } else if (arg == "--frames") {
      if (!countValue(options.frames)) return false;
    } else if (arg == "--fixed-dt") {
      if (!takeValue(text)) return false;
      if (!parseSeconds(text, options.fixedDelta)) {
        error = "--fixed-dt needs seconds above 0 and at most 1, not '" + text + "'";
        return false;
      }
    } else if (arg == "--capture-every") {
      if (!countValue(options.captureEvery)) return false;
    } else if (arg == "--capture") {
      if (!takeValue(options.captureDir)) return false;
    } else if (arg == "--input") {
      if (!takeValue(options.inputFile)) return false;
    } else if (arg == "--writable") {
      if (!takeValue(options.writableDir)) return false;
    } else if (arg == "--resources") {
      // The folder is claimed before its value is checked, so a second folder is reported even
      // when its value is missing.
      if (!takeResources(arg) || !takeValue(options.resourcesDir)) return false;
    } else if (!arg.empty() && arg[0] != '-') {
      // `tovarn DIR` runs the game in DIR, as --resources DIR does.
      if (!takeResources("'" + arg + "'")) return false;
      options.resourcesDir = arg;
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  // This is checked after the loop, so --capture may come before or after --capture-every.
  if (options.captureEvery > 0 && options.captureDir.empty()) {
    error = "--capture-every needs --capture DIR";
    return false;
  }
  return true;
}
