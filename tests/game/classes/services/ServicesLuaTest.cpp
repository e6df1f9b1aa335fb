// The services as scripts see them: the class tables in the global table,
// the hand-written additions, their error texts, and a download and a fetch
// driven from Lua.
#include "game/classes/services/ServicesFixture.h"

namespace kite::test {
namespace {

class ServicesLuaTest : public ServicesFixture {
 protected:
  // The error text of pcall(call) after setup.
  std::string errorText(const std::string& setup, const std::string& call) {
    return run(setup + " local ok, e = pcall(" + call + ") if ok then error('no error') end error(e, 0)");
  }
};

// Names, types, argument counts, results and the contract's error texts.
TEST_F(ServicesLuaTest, ClassTables) {
  EXPECT_EQ(run(R"(
    local s = HttpMsgService:getInstance()
    assert(tolua.type(s) == "HttpMsgService")
    assert(s == HttpMsgService:getInstance())
    assert(s:getScriptHandler() == 0 and s:init() == true)
    assert(select('#', s:unregisterScriptHandler()) == 0)
    assert(select('#', s:update(0.1)) == 0)
    local u = UtilityTools:getInstance()
    assert(tolua.type(u) == "UtilityTools")
    assert(type(u:getCurrentSecond()) == "number" and u:getCurrentMillisecond() >= u:getCurrentSecond() * 1000)
    assert(u:createDirectory("saves") == true and u:createDirectory("../x") == false)
    assert(u:getFileData("missing.txt") == "")
    local p = PlatformBridge:getInstance()
    assert(tolua.type(p) == "PlatformBridge")
    local id = p:getOpenUDID()
    assert(#id == 36 and id == p:getOpenUDID())
    local r = p:checkInternetConnectStatus()
    assert(r == 0 or r == 1)
  )"), "");
  const std::string s = "local s = HttpMsgService:getInstance() local u = UtilityTools:getInstance()";
  EXPECT_EQ(errorText(s, "s.getScriptHandler, s, 1"),
            "HttpMsgService:getScriptHandler has wrong number of arguments: 1, was expecting 0 \n");
  EXPECT_EQ(errorText(s, "HttpMsgService.getInstance, HttpMsgService, 1"),
            "HttpMsgService:getInstance has wrong number of arguments: 1, was expecting 0\n ");
  EXPECT_EQ(errorText(s, "u.createDirectory, u, {}"),
            "invalid arguments in function 'lua_braskclasses_UtilityTools_createDirectory'");
  EXPECT_EQ(errorText(s, "u.fileRename, u, 'a'"),
            "UtilityTools:fileRename has wrong number of arguments: 1, was expecting 2 \n");
  EXPECT_EQ(errorText(s, "u.getFileData, s, 'a'"),
            "invalid 'self' in function 'lua_braskclasses_UtilityTools_getFileData'");
}

// MultiSprite sits on kt.Sprite (and so kt.Node); its statics count the
// class table out.
TEST_F(ServicesLuaTest, MultiSpriteTable) {
  EXPECT_EQ(run(R"(
    local m = MultiSprite:create()
    assert(tolua.type(m) == "MultiSprite")
    assert(select('#', m:setBackgroundScale(2)) == 0)
    assert(m:setPosition(3, 4) == m and m:getPositionX() == 3)
    assert(select('#', m:setMultiSprite({})) == 0)
    assert(tolua.type(MultiSprite:createWithSpriteFrame(nil)) == "MultiSprite")
  )"), "");
  EXPECT_EQ(errorText("", "MultiSprite.create, MultiSprite, 1"),
            "MultiSprite:create has wrong number of arguments: 1, was expecting 0\n ");
  EXPECT_EQ(errorText("local m = MultiSprite:create()", "m.setMultiSprite, m, 5"),
            "invalid arguments in function 'lua_braskclasses_MultiSprite_setMultiSprite'");
}

// The hand-written additions rebase the classes on "Ref": kt.Ref's methods
// are gone from their objects, the class tables keep their own.
TEST_F(ServicesLuaTest, HandWrittenAdditionsRebaseOnRef) {
  EXPECT_EQ(run(R"(
    local s = HttpMsgService:getInstance()
    assert(s.getReferenceCount == nil and s.requestUploadFile ~= nil and s.registerScriptHandler ~= nil)
    local u = UtilityTools:getInstance()
    assert(u.retain == nil and u.registerRevMessageScriptHandler ~= nil and u.fileRename ~= nil)
    s:registerScriptHandler(function() end)
    assert(s:getScriptHandler() ~= 0)
  )"), "");
  const std::string err = errorText("local s = HttpMsgService:getInstance()", "s.registerScriptHandler, s, 5");
  EXPECT_EQ(err.rfind("error in function 'registerScriptHandler'.", 0), 0u) << err;
}

// An upload from Lua: the function handler hears a boolean once.
TEST_F(ServicesLuaTest, UploadFromLua) {
  server.serve("/up", {"ok"});
  dir.write("report.txt", "report");
  EXPECT_EQ(run("__results = {} local s = HttpMsgService:getInstance() "
                "s:registerScriptHandler(function(ok) __results[#__results + 1] = ok end) "
                "s:requestUploadFile('" + server.url("/up") + "', 'report.txt')"),
            "");
  ASSERT_TRUE(pumpUntil([this] { return run("assert(#__results > 0)").empty(); }));
  frame();
  EXPECT_EQ(run("assert(#__results == 1 and __results[1] == true)"), "");
  EXPECT_EQ(parseMultipart(server.requests().at(0)).at("file").content, "report");
}

// A download from Lua: the constants, the handler, the file.
TEST_F(ServicesLuaTest, DownloadFromLua) {
  server.serve("/pack", {pattern(2000)});
  EXPECT_EQ(run("assert(kResultError == 0 and kResultProgress == 1 and kResultSuccess == 2 and "
                "kCreateFile == 0 and kNetwork == 1) "
                "local d = HttpDownload:getInstance() assert(tolua.type(d) == 'HttpDownload') "
                "__final = nil "
                "d:registerScriptHandler(function(status, progress) "
                "  if status ~= kResultProgress then __final = {status, progress} end end) "
                "d:requestDownloadFile('" + server.url("/pack") + "', 'pack.bin', false)"),
            "");
  ASSERT_TRUE(pumpUntil([this] { return run("assert(__final)").empty(); }));
  EXPECT_EQ(run("assert(__final[1] == kResultSuccess and __final[2] == 1)"), "");
  EXPECT_EQ(readFile(dir.path() + "pack.bin"), pattern(2000));
  EXPECT_EQ(errorText("local d = HttpDownload:getInstance()", "d.requestDownloadFile, d, 'u', 'p'").rfind(
                "error in function 'requestDownloadFile'.", 0),
            0u);
}

// A polled fetch from Lua gets the text up to its first zero byte; the
// handler takes an id, not a function; a destroyed singleton's value is an
// error, not a dangling pointer.
TEST_F(ServicesLuaTest, FetchFromLua) {
  server.serve("/t", {std::string("head\0tail", 9)});
  const std::string poll = "FileDataFromDLServer:getInstance():getFileDataFromServer('" + server.url("/t") + "', 'x')";
  EXPECT_EQ(run("assert(" + poll + " == nil)"), "");
  ASSERT_TRUE(pumpUntil([&] { return run("__text = " + poll + " assert(__text)").empty(); }));
  EXPECT_EQ(run("assert(__text == 'head')"), "");
  EXPECT_EQ(run("local f = FileDataFromDLServer:getInstance() f:registerScriptHandler(7) "
                "assert(f:getScriptHandler() == 7) f:unregisterScriptHandler() assert(f:getScriptHandler() == 0)"),
            "");
  const std::string setup = "local f = FileDataFromDLServer:getInstance()";
  EXPECT_EQ(errorText(setup, "f.registerScriptHandler, f, function() end").rfind(
                "error in function 'registerScriptHandler'.", 0),
            0u);
  EXPECT_EQ(errorText(setup + " FileDataFromDLServer:destroyInstance()", "f.getScriptHandler, f"),
            "invalid 'self' in function 'getScriptHandler'");
}

}  // namespace
}  // namespace kite::test
