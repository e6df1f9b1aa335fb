/*
 * Keeps the channel init function in one file-local pointer that starts at a logging stub and
 * falls back to it on null, so initChannelSdk never calls null.
 */
#include "classes/ChannelInit.h"

#include "foundation/Log.h"

namespace {

void stubChannelInit() { kite::log("channel SDK: no bridge in this build; init skipped"); }

ChannelInitFunction s_channelInit = stubChannelInit;

}  // namespace

void setChannelInitFunction(ChannelInitFunction init) {
  s_channelInit = init ? init : stubChannelInit;
}

ChannelInitFunction channelInitFunction() { return s_channelInit; }

void initChannelSdk() { s_channelInit(); }
