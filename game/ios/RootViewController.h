// The root view controller: answers the orientation questions from the
// start-up configuration. Orientations are numbered as the phone's: portrait
// 1, portrait upside down 2, landscape right 3, landscape left 4.
#pragma once

class RootViewController {
 public:
  bool shouldAutorotateToInterfaceOrientation(int orientation) const;
  unsigned supportedInterfaceOrientations() const;
  bool shouldAutorotate() const;
  bool prefersStatusBarHidden() const { return true; }
  // Passes the EAGL view's size to the application after a rotation.
  void didRotateFromInterfaceOrientation(int fromOrientation);
};
