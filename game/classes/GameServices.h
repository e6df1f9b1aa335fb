// The game layer's services as the app delegate sees them: what each does when
// the application enters the background and at shutdown. One ordered table.
#pragma once

struct GameService {
  const char* name;
  void (*enterBackground)();  // may be null
  void (*shutdown)();         // may be null
};

// The services in order; the list ends with a null name.
const GameService* gameServices();

// Every service's shutdown, in order; again it does nothing.
void shutDownGameServices();
