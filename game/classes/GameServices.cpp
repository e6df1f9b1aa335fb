#include "classes/GameServices.h"

// Each service adds its line here, in shutdown order: SocketMsgService
// (background: disconnectServer; shutdown: destroyInstance), UtilityTools,
// PlatformBridge, then the simple audio engine's end.
namespace {

const GameService s_gameServices[] = {
    {nullptr, nullptr, nullptr},
};

}  // namespace

const GameService* gameServices() { return s_gameServices; }
