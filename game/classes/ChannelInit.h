// Start-up's way into the channel SDK bridge. The bridge installs its init
// function; until then start-up runs a stub that logs that there is none.
#pragma once

using ChannelInitFunction = void (*)();

// Null puts the stub back.
void setChannelInitFunction(ChannelInitFunction init);
ChannelInitFunction channelInitFunction();
// Calls the installed init, or the stub.
void initChannelSdk();
