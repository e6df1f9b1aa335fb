-- Settings of the demo. A copy under the writable folder's "src" wins over this
-- one (it comes first in the search paths), so a game server is configured by
-- placing there a settings.lua with server.host and server.port filled in.
return {
    server = {
        host = "",  -- name or IPv4 address; empty: no connection
        port = 0,
    },
    helloMessageId = 1,  -- the first message sent after connecting
}
