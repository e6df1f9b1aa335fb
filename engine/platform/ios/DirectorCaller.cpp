/*
 * Keeps one lazily created caller that owns a retained display link on the main run loop; every
 * tick of the link calls the director's main loop. Starting always tears down the previous link
 * first, so changing the interval rebuilds the link.
 */
#include "platform/ios/DirectorCaller.h"

#include "app/Director.h"
#include "foundation/Macros.h"
#include "foundation/Utils.h"
#include "platform/host/DisplayLink.h"

namespace kite {

KTDirectorCaller* KTDirectorCaller::s_sharedDirectorCaller = nullptr;

KTDirectorCaller* KTDirectorCaller::sharedDirectorCaller() {
  if (!s_sharedDirectorCaller) s_sharedDirectorCaller = new KTDirectorCaller();
  return s_sharedDirectorCaller;
}

void KTDirectorCaller::destroy() {
  if (!s_sharedDirectorCaller) return;
  s_sharedDirectorCaller->stopMainLoop();
  // The loop is stopped before the delete, because the link's callback captures this caller.
  delete s_sharedDirectorCaller;
  s_sharedDirectorCaller = nullptr;
}

KTDirectorCaller::~KTDirectorCaller() { KT_SAFE_RELEASE_NULL(_displayLink); }

void KTDirectorCaller::startMainLoop() {
  stopMainLoop();
  _displayLink = host::DisplayLink::create([this](host::DisplayLink* sender) { doCaller(sender); });
  // If the host cannot create a link, no loop runs until the next start.
  if (!_displayLink) return;
  _displayLink->retain();
  _displayLink->setFrameInterval(_interval);
  _displayLink->addToRunLoop(host::RunLoop::getMain());
}

void KTDirectorCaller::stopMainLoop() {
  if (!_displayLink) return;
  _displayLink->invalidate();
  KT_SAFE_RELEASE_NULL(_displayLink);
}

void KTDirectorCaller::setAnimationInterval(double seconds) {
  // 1/60 s gives 1 (every frame) and 1/30 s gives 2; an interval under 1/60 s truncates to 0.
  _interval = utils::truncateToInt32(60.0 * seconds);
  startMainLoop();
}

void KTDirectorCaller::doCaller(host::DisplayLink* /*sender*/) {
  // The EAGL view makes its context current here once it exists; the host
  // keeps the one GL context current on the main thread.
  Director::getInstance()->mainLoop();
}

}  // namespace kite
