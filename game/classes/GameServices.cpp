#include "classes/GameServices.h"

#include "classes/net/SocketMsgService.h"

// Each service adds its line here, in shutdown order: SocketMsgService
// (background: disconnectServer; shutdown: destroyInstance), UtilityTools,
// PlatformBridge, then the simple audio engine's end.
namespace {

// Entering the background disconnects the socket (creating the service first).
void disconnectSocket() { SocketMsgService::getInstance()->disconnectServer(); }

const GameService s_gameServices[] = {
    {"SocketMsgService", disconnectSocket, SocketMsgService::destroyInstance},
    {nullptr, nullptr, nullptr},
};

}  // namespace

const GameService* gameServices() { return s_gameServices; }
