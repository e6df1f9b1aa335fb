// Start-up's way into the channel SDK bridge. The bridge installs its init
// function; until then start-up runs a stub that logs that there is none.
#pragma once

using ChannelInitFunction = void (*)();

void setChannelInitFunction(ChannelInitFunction init);
// Calls the installed init, or the stub.
void initChannelSdk();
