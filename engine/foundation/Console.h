// The remote text console; idle until a script asks it to listen.
#pragma once

#include "foundation/Ref.h"

namespace kite {

class Console : public Ref {
 public:
  Console();
  ~Console() override;

  // Closes the listening socket and the clients' connections.
  void stop();

 private:
  bool _running = false;
};

}  // namespace kite
