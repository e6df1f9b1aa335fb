// Stand-in for the phone's screen and device objects: scale, idiom and the
// status-bar orientation. The host sets them; nothing reads hardware.
#pragma once

namespace kite::host {

enum class UserInterfaceIdiom { PHONE = 0, PAD = 1, OTHER = 2 };

// Numbered as the phone's status-bar orientations.
enum class InterfaceOrientation {
  UNKNOWN = 0,
  PORTRAIT = 1,
  PORTRAIT_UPSIDE_DOWN = 2,
  LANDSCAPE_RIGHT = 3,
  LANDSCAPE_LEFT = 4,
};

class Screen {
 public:
  static Screen* getInstance();

  // A screen that "does not answer" scale or idiom behaves like an old device.
  void setScale(bool answers, float scale) {
    _answersScale = answers;
    _scale = scale;
  }
  void setIdiom(bool answers, UserInterfaceIdiom idiom) {
    _answersIdiom = answers;
    _idiom = idiom;
  }
  void setOrientation(InterfaceOrientation orientation) { _orientation = orientation; }

  bool answersScale() const { return _answersScale; }
  float getScale() {
    ++_queries;
    return _scale;
  }
  bool answersIdiom() const { return _answersIdiom; }
  UserInterfaceIdiom getIdiom() {
    ++_queries;
    return _idiom;
  }
  InterfaceOrientation getOrientation() const { return _orientation; }

  // How often scale or idiom were asked for.
  int getQueryCount() const { return _queries; }

 private:
  bool _answersScale = true;
  float _scale = 1.0f;
  bool _answersIdiom = true;
  UserInterfaceIdiom _idiom = UserInterfaceIdiom::PHONE;
  InterfaceOrientation _orientation = InterfaceOrientation::LANDSCAPE_RIGHT;
  int _queries = 0;
};

}  // namespace kite::host
