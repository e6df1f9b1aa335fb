#include "classes/GameServices.h"

#include "classes/net/SocketMsgService.h"
#include "classes/services/FileDataFromDLServer.h"
#include "classes/services/HttpDownload.h"
#include "classes/services/HttpMsgService.h"
#include "classes/services/PlatformBridge.h"
#include "classes/services/UtilityTools.h"

#include "audio/AudioEngine.h"
#include "audio/SimpleAudioEngine.h"

// Each service adds its line here, in shutdown order: SocketMsgService
// (background: disconnectServer; shutdown: destroyInstance), UtilityTools,
// PlatformBridge, the transfer services (upload, download, fetch), then the
// two audio engines' ends (the last one closes the audio device).
namespace {

// Entering the background disconnects the socket (creating the service first).
void disconnectSocket() { SocketMsgService::getInstance()->disconnectServer(); }

const GameService s_gameServices[] = {
    {"SocketMsgService", disconnectSocket, SocketMsgService::destroyInstance},
    {"UtilityTools", nullptr, UtilityTools::destroyInstance},
    {"PlatformBridge", nullptr, PlatformBridge::destroyInstance},
    {"HttpMsgService", nullptr, HttpMsgService::destroyInstance},
    {"HttpDownload", nullptr, HttpDownload::destroyInstance},
    {"FileDataFromDLServer", nullptr, FileDataFromDLServer::destroyInstance},
    {"SimpleAudioEngine", nullptr, KiteSound::SimpleAudioEngine::end},
    {"AudioEngine", nullptr, kite::experimental::AudioEngine::end},
    {nullptr, nullptr, nullptr},
};

}  // namespace

const GameService* gameServices() { return s_gameServices; }

void shutDownGameServices() {
  for (const GameService* s = gameServices(); s->name; ++s) {
    if (s->shutdown) s->shutdown();
  }
}
