/*
 * Backs kt.XMLHttpRequest: a reference-counted object holding one HttpRequest record that open
 * fills, setRequestHeader and send complete, and _sendRequest hands to the HTTP client. Calls go
 * open, optional headers, then send; after send the record is released and hasSent turns true, so
 * a later send is refused. The response callback carries a ticket, and handleResponse ignores any
 * response whose ticket is not the latest or whose request was aborted. The Lua functions below
 * fetch the object with xhrSelf, check argument counts and forward; properties are getter and
 * setter pairs attached to the class's registry table.
 */
#include "scripting/lua-bindings/manual/network/lua_xml_http_request.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "foundation/Log.h"
#include "network/CurlSupport.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "scripting/lua-bindings/classes/lua_kite_Ref.h"
#include "scripting/lua-bindings/manual/LuaHookSupport.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/network/LuaNetworkEvents.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace kite {

using network::HttpClient;
using network::HttpRequest;
using network::HttpResponse;

namespace {

std::string xhrLower(std::string s) {
  // Each byte goes through unsigned char, so bytes above 127 reach tolower without becoming
  // negative.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

bool xhrIsToken(const char* name) { return network::isHttpToken(name); }

}  // namespace

// The new record is owned here until _sendRequest hands it over or the destructor releases it.
LuaMinXmlHttpRequest::LuaMinXmlHttpRequest() : _httpRequest(new HttpRequest()) {}

LuaMinXmlHttpRequest::~LuaMinXmlHttpRequest() {
  _httpHeader.clear();
  _requestHeader.clear();
  // Only a request that was never sent still holds its record here.
  if (_httpRequest) _httpRequest->release();
}

void LuaMinXmlHttpRequest::open(const std::string& method, const std::string& url) {
  _url = url;
  _method = method;
  _readyState = 1;
  // The length test needs more than five characters, so a URL of just ".json" is not matched; any
  // other URL leaves the response type as it was rather than resetting it to STRING.
  if (url.size() > 5 && url.compare(url.size() - 5, 5, ".json") == 0) _responseType = ResponseType::JSON;
  if (_httpRequest) {
    const std::string m = xhrLower(method);
    HttpRequest::Type type = HttpRequest::Type::UNSET;
    // Comparison is on the lower-cased name: "Get" and "GET" both select GET.
    if (m == "post") type = HttpRequest::Type::POST;
    else if (m == "get") type = HttpRequest::Type::GET;
    else if (m == "put") type = HttpRequest::Type::PUT;
    else if (m == "delete") type = HttpRequest::Type::DELETE;
    _httpRequest->setRequestType(type);
    // Any other method goes as the script wrote it.
    _httpRequest->setMethod(type == HttpRequest::Type::UNSET ? method : std::string());
    _httpRequest->setUrl(url);
  }
  // Headers and body from an earlier response are not cleared here; only status and the aborted
  // flag start again.
  _status = 0;
  _isAborted = false;
}

bool LuaMinXmlHttpRequest::send(const char* data, size_t length) {
  if (!_httpRequest) return false;
  _errorFlag = false;
  const std::string m = xhrLower(_method);
  // A body goes only with POST or PUT and a non-zero length; for GET any data is ignored.
  if (data && length > 0 && (m == "post" || m == "put")) _httpRequest->setRequestData(data, length);
  // Headers are copied into the record just before sending, so every setRequestHeader call made
  // before send counts.
  _setHttpRequestHeader();
  _sendRequest();
  return true;
}

void LuaMinXmlHttpRequest::abort() {
  _isAborted = true;
  // Moving the ticket on makes the response in flight stale: send takes ticket 1, abort makes it
  // 2, and handleResponse drops the response carrying 1.
  ++_ticket;
  _readyState = 0;
}

bool LuaMinXmlHttpRequest::setRequestHeader(const char* name, const char* value) {
  // A value containing CR or LF anywhere is refused whole; the log names the header only when it
  // is a valid token.
  if (!name || !value || !xhrIsToken(name) || std::strpbrk(value, "\r\n")) {
    log("XMLHttpRequest: request header \"%s\" refused", name && xhrIsToken(name) ? name : "(not a token)");
    return false;
  }
  auto found = _requestHeader.find(name);
  // Names match exactly, case included: "Accept" with "a" then "b" stores "a,b", while "accept"
  // would be a second entry.
  if (found == _requestHeader.end()) _requestHeader[name] = value;
  else found->second += std::string(",") + value;
  return true;
}

std::string LuaMinXmlHttpRequest::getAllResponseHeaders() const {
  std::string out;
  // Map order compares bytes, so names starting with an uppercase letter come before lowercase
  // ones.
  for (const auto& h : _httpHeader) out += h.first + ": " + h.second + "\n";
  return out;
}

const std::string* LuaMinXmlHttpRequest::getResponseHeader(const std::string& name) const {
  auto found = _httpHeader.find(name);
  return found == _httpHeader.end() ? nullptr : &found->second;
}

void LuaMinXmlHttpRequest::_setHttpRequestHeader() {
  std::vector<std::string> lines;
  for (const auto& h : _requestHeader) lines.push_back(h.first + ": " + h.second);
  // With no stored headers the record's headers are left untouched.
  if (!lines.empty() && _httpRequest) _httpRequest->setHeaders(lines);
}

void LuaMinXmlHttpRequest::_sendRequest() {
  // Each send takes a new ticket, which the callback carries and handleResponse compares with the
  // current one.
  const unsigned ticket = ++_ticket;
  _httpRequest->setTimeout(_timeout);
  // The lambda holds a plain this; the retain below keeps the object alive until handleResponse
  // releases it.
  _httpRequest->setResponseCallback(
      [this, ticket](HttpClient*, HttpResponse* response) { handleResponse(response, ticket); });
  HttpClient::getInstance()->sendImmediate(_httpRequest);
  // This object gives up its reference and clears the pointer, which is what hasSent tests.
  _httpRequest->release();
  _httpRequest = nullptr;
  retain();
}

void LuaMinXmlHttpRequest::_gotHeader(std::string line) {
  const size_t colon = line.find(':');
  if (colon != std::string::npos) {
    // The name is everything before the first colon and the value everything after, leading blank
    // included; a later line with the same name replaces the earlier value.
    std::string value = line.substr(colon + 1);
    if (!value.empty() && value.back() == '\n') value.pop_back();
    _httpHeader[line.substr(0, colon)] = value;
    return;
  }
  if (!line.empty() && line.back() == '\n') line.pop_back();
  size_t pos = 0;
  // Lines without a colon are scanned word by word for the status line: in "HTTP/1.1 404 Not
  // Found" the first word contains HTTP, the next is the code and the rest the reason, giving "404
  // Not Found".
  while (pos < line.size()) {
    const size_t end = std::min(line.find(' ', pos), line.size());
    if (line.substr(pos, end - pos).find("HTTP") != std::string::npos) {
      // An HTTP word at the very end has no code after it, so the status text stays as it was.
      if (end >= line.size()) return;
      const size_t codeEnd = std::min(line.find(' ', end + 1), line.size());
      const std::string code = line.substr(end + 1, codeEnd - end - 1);
      const std::string reason = codeEnd < line.size() ? line.substr(codeEnd + 1) : std::string();
      _statusText = code + " " + reason;
      return;
    }
    // end + 1 steps past the space; after the last word it passes the size and the loop stops.
    pos = end + 1;
  }
}

// Any completed response sets ready state 4, its status and body; any
// failure sets the error flag and status 0. The handler runs in both cases,
// not for a request aborted since it was sent.
void LuaMinXmlHttpRequest::handleResponse(HttpResponse* response, unsigned ticket) {
  // Both return paths release, balancing the retain taken when the request was sent.
  if (_isAborted || ticket != _ticket) {
    release();
    return;
  }
  if (response->isSucceed()) {
    const std::vector<char>& header = *response->getResponseHeader();
    std::string text(header.begin(), header.end());
    size_t start = 0;
    // The header block is cut after each newline, each piece keeping its newline; a last piece
    // without one is passed too.
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      _gotHeader(text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    _readyState = 4;
    // The code comes from the client, not from the status line parsed above.
    _status = int(response->getResponseCode());
    const std::vector<char>& body = *response->getResponseData();
    _data.assign(body.begin(), body.end());
  } else {
    _errorFlag = true;
    _status = 0;
    // Ready state is not set to 4 here, so scripts tell a failure by hasError or by status 0.
    _statusText.clear();
  }
  // The handler runs before release, so the object is still alive while the script reads status
  // and body.
  luaNotifyHandler(this, ScriptHandlerMgr::HandlerType::XMLHTTPREQUEST_READY);
  release();
}

namespace {

constexpr char kXhrType[] = "kt.XMLHttpRequest";

LuaMinXmlHttpRequest* xhrSelf(lua_State* L, const char* function) {
  return luaHookSelf<LuaMinXmlHttpRequest>(L, kXhrType, function);
}

int xhrCountError(lua_State* L, const char* what, int argc, int expected) {
  return luaL_error(L, "'%s' function of XMLHttpRequest wrong number of arguments: %d, was expecting %d\n", what, argc,
                    expected);
}

std::string xhrStringArg(lua_State* L, int lo) {
  size_t len = 0;
  // Only real strings count: a number or nil argument becomes an empty string rather than being
  // converted.
  const char* s = lua_type(L, lo) == LUA_TSTRING ? lua_tolstring(L, lo, &len) : nullptr;
  return s ? std::string(s, len) : std::string();
}

// lua-form kt.XMLHttpRequest:new () → kt.XMLHttpRequest
int xhrNew(lua_State* L) {
  // Argument 1 is the class table, so argc counts only the arguments after it.
  const int argc = lua_gettop(L) - 1;
  if (argc != 0) return luaWrongCount(L, KT_LUA_COUNT_SP, "XMLHttpRequest", argc, 0);
  auto* xhr = new LuaMinXmlHttpRequest();
  xhr->autorelease();
  luaPushObject(L, xhr, typeid(LuaMinXmlHttpRequest));
  return 1;
}

// lua-form kt.XMLHttpRequest:open (string method, string url)
int xhrOpen(lua_State* L) {
  auto* xhr = xhrSelf(L, "lua_kite_XMLHttpRequest_open");
  const int argc = lua_gettop(L) - 1;
  // Arguments past the URL are ignored; only too few raise an error.
  if (argc < 2) return xhrCountError(L, "open", argc, 2);
  xhr->open(xhrStringArg(L, 2), xhrStringArg(L, 3));
  return 0;
}

// lua-form kt.XMLHttpRequest:send ([string body]): once per request; a second send raises an error
int xhrSend(lua_State* L) {
  auto* xhr = xhrSelf(L, "lua_kite_XMLHttpRequest_send");
  // The check is on the record, not the ready state, so a second send raises even after a new
  // open.
  if (xhr->hasSent()) return luaL_error(L, "XMLHttpRequest: send was called already");
  size_t len = 0;
  const char* data = nullptr;
  // A body is read only when exactly one argument follows the object; with more, the request goes
  // without a body.
  if (lua_gettop(L) == 2) {
    lua_pushvalue(L, 2);  // a number argument converts on a copy
    data = lua_tolstring(L, -1, &len);
  }
  xhr->send(data, len);
  // Runs after send so the body string stays on the stack while send reads it; with a body this
  // pops the copy.
  lua_settop(L, std::min(lua_gettop(L), 2));
  return 0;
}

// lua-form kt.XMLHttpRequest:abort (): the response of the request in flight is dropped
int xhrAbort(lua_State* L) {
  auto* xhr = xhrSelf(L, "lua_kite_XMLHttpRequest_abort");
  // Any argument after the object makes this do nothing.
  if (lua_gettop(L) == 1) xhr->abort();
  return 0;
}

// lua-form kt.XMLHttpRequest:setRequestHeader (string name, string value)
int xhrSetRequestHeader(lua_State* L) {
  auto* xhr = xhrSelf(L, "lua_kite_XMLHttpRequest_setRequestHeader");
  const int argc = lua_gettop(L) - 1;
  if (argc != 2) return xhrCountError(L, "setRequestHeader", argc, 2);
  const std::string name = xhrStringArg(L, 2);
  const std::string value = xhrStringArg(L, 3);
  // Name and value pass on as C strings, where an embedded NUL would cut them short, so such a
  // header is refused here.
  if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
    log("XMLHttpRequest: request header with a NUL refused");
    return 0;
  }
  xhr->setRequestHeader(name.c_str(), value.c_str());
  return 0;
}

// lua-form kt.XMLHttpRequest:getAllResponseHeaders () → string, one "name: value" line a header
int xhrGetAllResponseHeaders(lua_State* L) {
  auto* xhr = xhrSelf(L, "lua_kite_XMLHttpRequest_getAllResponseHeaders");
  const int argc = lua_gettop(L) - 1;
  if (argc != 0) return xhrCountError(L, "getAllResponseHeaders", argc, 0);
  const std::string all = xhr->getAllResponseHeaders();
  lua_pushlstring(L, all.data(), all.size());
  return 1;
}

// lua-form kt.XMLHttpRequest:getResponseHeader (string name) → string, nothing when the response has no such header
int xhrGetResponseHeader(lua_State* L) {
  auto* xhr = xhrSelf(L, "lua_kite_XMLHttpRequest_getResponseHeader");
  const int argc = lua_gettop(L) - 1;
  if (argc != 1) return xhrCountError(L, "getResponseHeader", argc, 1);
  // The lookup is exact and case-sensitive against the stored names.
  const std::string* value = xhr->getResponseHeader(xhrStringArg(L, 2));
  if (!value) return 0;
  lua_pushlstring(L, value->data(), value->size());
  return 1;
}

// lua-form kt.XMLHttpRequest:registerScriptHandler (function ()): the request completed or failed; read status and response
int xhrRegisterScriptHandler(lua_State* L) {
  auto* xhr = xhrSelf(L, "lua_kite_XMLHttpRequest_registerScriptHandler");
  const int argc = lua_gettop(L) - 1;
  if (argc != 1) return xhrCountError(L, "registerScriptHandler", argc, 1);
  // Stored under the one kind XMLHTTPREQUEST_READY, which handleResponse fires for completion and
  // failure alike.
  ScriptHandlerMgr::getInstance()->addObjectHandler(xhr, toluafix_ref_function(L, 2, 0),
                                                    ScriptHandlerMgr::HandlerType::XMLHTTPREQUEST_READY);
  return 0;
}

// lua-form kt.XMLHttpRequest:unregisterScriptHandler ()
int xhrUnregisterScriptHandler(lua_State* L) {
  auto* xhr = xhrSelf(L, "lua_kite_XMLHttpRequest_unregisterScriptHandler");
  const int argc = lua_gettop(L) - 1;
  if (argc != 0) return xhrCountError(L, "unregisterScriptHandler", argc, 0);
  ScriptHandlerMgr::getInstance()->removeObjectHandler(xhr, ScriptHandlerMgr::HandlerType::XMLHTTPREQUEST_READY);
  return 0;
}

// ---- properties ----

int xhrGetResponseType(lua_State* L) {
  lua_pushinteger(L, int(xhrSelf(L, "lua_kite_XMLHttpRequest_get_responseType")->getResponseType()));
  return 1;
}

int xhrSetResponseType(lua_State* L) {
  auto* xhr = xhrSelf(L, "lua_kite_XMLHttpRequest_set_responseType");
  if (lua_gettop(L) != 2) return xhrCountError(L, "setResponseType", lua_gettop(L) - 1, 1);
  // A number outside the enum falls through xhrGetResponse like STRING, returning the body as
  // text.
  xhr->setResponseType(LuaMinXmlHttpRequest::ResponseType(luaval_number_to_int32(L, 2)));
  return 0;
}

int xhrGetWithCredentials(lua_State* L) {
  lua_pushboolean(L, xhrSelf(L, "lua_kite_XMLHttpRequest_get_withCredentials")->getWithCredentials());
  return 1;
}

int xhrSetWithCredentials(lua_State* L) {
  auto* xhr = xhrSelf(L, "lua_kite_XMLHttpRequest_set_withCredentials");
  if (lua_gettop(L) != 2) return xhrCountError(L, "setWithCredentials", lua_gettop(L) - 1, 1);
  // Lua truthiness applies: nil and false give false, anything else, 0 included, gives true.
  xhr->setWithCredentials(lua_toboolean(L, 2) != 0);
  return 0;
}

int xhrGetTimeout(lua_State* L) {
  lua_pushnumber(L, xhrSelf(L, "lua_kite_XMLHttpRequest_get_timeout")->getTimeout());
  return 1;
}

int xhrSetTimeout(lua_State* L) {
  auto* xhr = xhrSelf(L, "lua_kite_XMLHttpRequest_set_timeout");
  if (lua_gettop(L) != 2) return xhrCountError(L, "setTimeout", lua_gettop(L) - 1, 1);
  // Only stored; _sendRequest reads it at send, so a change afterwards does not reach the request
  // in flight.
  xhr->setTimeout(luaval_number_to_uint32(L, 2));
  return 0;
}

int xhrGetReadyState(lua_State* L) {
  lua_pushinteger(L, xhrSelf(L, "lua_kite_XMLHttpRequest_get_readyState")->getReadyState());
  return 1;
}

int xhrGetStatus(lua_State* L) {
  lua_pushinteger(L, xhrSelf(L, "lua_kite_XMLHttpRequest_get_status")->getStatus());
  return 1;
}

int xhrGetStatusText(lua_State* L) {
  const std::string& text = xhrSelf(L, "lua_kite_XMLHttpRequest_get_statusText")->getStatusText();
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int xhrGetResponseText(lua_State* L) {
  const std::string& body = xhrSelf(L, "lua_kite_XMLHttpRequest_get_responseText")->getBody();
  lua_pushlstring(L, body.data(), body.size());
  return 1;
}

// By response type: bytes as one array (done and no error), JSON text (done
// and no error), else the body as text.
int xhrGetResponse(lua_State* L) {
  auto* xhr = xhrSelf(L, "lua_kite_XMLHttpRequest_get_response");
  const std::string& body = xhr->getBody();
  const auto type = xhr->getResponseType();
  const bool done = xhr->getReadyState() == 4 && !xhr->hasError();
  if (type == LuaMinXmlHttpRequest::ResponseType::ARRAY_BUFFER) {
    if (!done) return 0;
    // Before completion, after an error, or above the byte array limit, nothing is returned.
    return luaPushByteArray(L, body.data(), body.size()) ? 1 : 0;
  }
  // JSON gives the body as text, not a parsed table; STRING, BLOB and DOCUMENT give it at any
  // time, empty before a response.
  if (type == LuaMinXmlHttpRequest::ResponseType::JSON && !done) return 0;
  lua_pushlstring(L, body.data(), body.size());
  return 1;
}

const LuaClass& luaClassXMLHttpRequest() {
  // Built once on first call, with the Ref class as parent.
  static const LuaClass table = LuaClassBuilder<LuaMinXmlHttpRequest>("XMLHttpRequest", &luaClassRef()).build();
  return table;
}

}  // namespace

}  // namespace kite

int register_xml_http_request(lua_State* L) {
  using namespace kite;
  luaRegisterClass(L, luaClassXMLHttpRequest());
  lua_pushstring(L, kXhrType);
  // The class's table is looked up in the registry by its name; properties are attached only when
  // it exists, and it is popped either way.
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    tolua_variable(L, "responseType", luaGuarded<xhrGetResponseType>, luaGuarded<xhrSetResponseType>);
    tolua_variable(L, "withCredentials", luaGuarded<xhrGetWithCredentials>, luaGuarded<xhrSetWithCredentials>);
    tolua_variable(L, "timeout", luaGuarded<xhrGetTimeout>, luaGuarded<xhrSetTimeout>);
    // A null setter makes the property read-only from Lua.
    tolua_variable(L, "readyState", luaGuarded<xhrGetReadyState>, nullptr);
    tolua_variable(L, "status", luaGuarded<xhrGetStatus>, nullptr);
    tolua_variable(L, "statusText", luaGuarded<xhrGetStatusText>, nullptr);
    tolua_variable(L, "responseText", luaGuarded<xhrGetResponseText>, nullptr);
    tolua_variable(L, "response", luaGuarded<xhrGetResponse>, nullptr);
  }
  lua_pop(L, 1);
  luaAddEntries(L, kXhrType,
                {{"new", luaGuarded<xhrNew>},
                 {"open", luaGuarded<xhrOpen>},
                 {"send", luaGuarded<xhrSend>},
                 {"abort", luaGuarded<xhrAbort>},
                 {"setRequestHeader", luaGuarded<xhrSetRequestHeader>},
                 {"getAllResponseHeaders", luaGuarded<xhrGetAllResponseHeaders>},
                 {"getResponseHeader", luaGuarded<xhrGetResponseHeader>},
                 {"registerScriptHandler", luaGuarded<xhrRegisterScriptHandler>},
                 {"unregisterScriptHandler", luaGuarded<xhrUnregisterScriptHandler>}});
  return 1;
}
