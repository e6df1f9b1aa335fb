/*
 * Answers the channel SDK calls of AgentManager locally. Each call is appended to a request log
 * read through requests(), and its answer, scripted by a JSON settings file, reaches the delegate
 * on the main thread after a set number of frames. initWithCallback must come first: it checks the
 * property list for channel keys, loads the settings and keeps them only when the scripted init
 * succeeds. Login, logout and pay then read their answers from those settings and fail or stay
 * silent without them. All state is file-static and shared by every manager.
 */
#include "channel/ChannelSandbox.h"

#include <rapidjson/document.h>

#include <functional>
#include <utility>

#include "app/Director.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Scheduler.h"

namespace kite::host {

namespace {

constexpr const char* KT_SANDBOX_DEFAULT_FILE = "channel-sandbox.json";
constexpr const char* KT_SANDBOX_PROPERTY_LIST = "Info.plist";
constexpr int64_t KT_SANDBOX_MAX_FILE = 64 * 1024;
constexpr size_t KT_SANDBOX_MAX_STRING = 4 * 1024;
// Upper bound of an answer's delay in frames. A delay of 0 still runs one queued pass later, like
// 1.
constexpr int KT_SANDBOX_MAX_DELAY = 600;

// Main thread only, as the SDK's calls.
std::string s_sandboxFile = KT_SANDBOX_DEFAULT_FILE;
std::vector<AgentRequest> s_sandboxRequests;
int s_sandboxManagers = 0;

// Returns the new entry so the caller can fill more fields. The reference is valid only until the
// next record, since emplace_back may reallocate.
AgentRequest& sandboxRecord(const char* kind, const std::string& text = std::string()) {
  s_sandboxRequests.emplace_back();
  s_sandboxRequests.back().kind = kind;
  s_sandboxRequests.back().text = text;
  return s_sandboxRequests.back();
}

// Runs fn on the main thread's queue, frames runs of it from now (at least one).
void sandboxAnswerLater(int frames, std::function<void()> fn) {
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  scheduler->performFunctionInKiteThread([frames, fn = std::move(fn)] {
    if (frames > 1) sandboxAnswerLater(frames - 1, fn);
    else fn();
  });
}

}  // namespace

// One request's answer as the settings give it.
struct AgentManager::Answer {
  // Defaults for whatever the file leaves out: success and one frame of delay.
  bool success = true;
  int delay = 1;
  AgentString message;
  AgentString reason;
  AgentString params;
  AgentString info;
  AgentUser user;
};

struct AgentManager::Settings {
  Answer init;
  Answer login;
  Answer logout;
  Answer pay;
};

namespace {

using SandboxJson = rapidjson::Value;

// Reads an optional string field; false (with the reason) when it is not a
// string, null or absent, or is too long.
bool sandboxString(const SandboxJson& part, const char* name, AgentString* out, std::string* error) {
  auto it = part.FindMember(name);
  // Absent and null both leave *out untouched, so the default stays.
  if (it == part.MemberEnd() || it->value.IsNull()) return true;
  // Length is in bytes as stored, so a 4096-byte string passes and a 4097-byte one fails.
  if (!it->value.IsString() || it->value.GetStringLength() > KT_SANDBOX_MAX_STRING) {
    *error = std::string("\"") + name + "\" is not a string of at most 4 KiB";
    return false;
  }
  *out = std::string(it->value.GetString(), it->value.GetStringLength());
  return true;
}

bool sandboxAnswer(const SandboxJson& root, const char* name, AgentManager::Answer* out, std::string* error) {
  auto it = root.FindMember(name);
  // A missing section keeps the Answer defaults; only a present but malformed one fails.
  if (it == root.MemberEnd()) return true;
  const SandboxJson& part = it->value;
  if (!part.IsObject()) {
    *error = std::string("\"") + name + "\" is not an object";
    return false;
  }
  auto outcome = part.FindMember("outcome");
  if (outcome != part.MemberEnd()) {
    // Only the exact strings are accepted. Any other spelling is an error, not a failure outcome.
    const bool known = outcome->value.IsString() && (std::string(outcome->value.GetString()) == "success" ||
                                                     std::string(outcome->value.GetString()) == "failure");
    if (!known) {
      *error = std::string("\"") + name + ".outcome\" is neither \"success\" nor \"failure\"";
      return false;
    }
    out->success = std::string(outcome->value.GetString()) == "success";
  }
  auto delay = part.FindMember("delay");
  if (delay != part.MemberEnd()) {
    // IsInt refuses fractions and values beyond int, so 1.5 or 1e12 fail before GetInt is read.
    if (!delay->value.IsInt() || delay->value.GetInt() < 0 || delay->value.GetInt() > KT_SANDBOX_MAX_DELAY) {
      *error = std::string("\"") + name + ".delay\" is not a number of frames from 0 to 600";
      return false;
    }
    out->delay = delay->value.GetInt();
  }
  // The first bad field stops the chain, so error names only that field.
  if (!sandboxString(part, "message", &out->message, error) || !sandboxString(part, "reason", &out->reason, error) ||
      !sandboxString(part, "params", &out->params, error) || !sandboxString(part, "info", &out->info, error))
    return false;
  auto user = part.FindMember("user");
  // Without a user object the default AgentUser is kept.
  if (user == part.MemberEnd() || user->value.IsNull()) return true;
  if (!user->value.IsObject()) {
    *error = std::string("\"") + name + ".user\" is not an object";
    return false;
  }
  const SandboxJson& u = user->value;
  AgentUser& to = out->user;
  return sandboxString(u, "userId", &to.userId, error) && sandboxString(u, "userName", &to.userName, error) &&
         sandboxString(u, "token", &to.token, error) && sandboxString(u, "channelId", &to.channelId, error) &&
         sandboxString(u, "productCode", &to.productCode, error) &&
         sandboxString(u, "channelUserId", &to.channelUserId, error) &&
         sandboxString(u, "channelLabel", &to.channelLabel, error);
}

// The settings, or null with the reason.
std::unique_ptr<AgentManager::Settings> sandboxLoad(const std::string& file, std::string* error) {
  FileUtils* files = FileUtils::getInstance();
  const std::string path = files->fullPathForFilename(file);
  if (path.empty() || !files->isFileExist(path)) {
    *error = "no settings file " + file;
    return nullptr;
  }
  // Checked before reading, so an oversized file is never loaded.
  if (files->getFileSize(path) > KT_SANDBOX_MAX_FILE) {
    *error = "the settings file " + file + " is larger than 64 KiB";
    return nullptr;
  }
  const std::string text = files->getStringFromFile(path);
  rapidjson::Document json;
  json.Parse(text.c_str(), text.size());
  if (json.HasParseError() || !json.IsObject()) {
    *error = "the settings file " + file + " is not a JSON object";
    return nullptr;
  }
  auto settings = std::make_unique<AgentManager::Settings>();
  if (!sandboxAnswer(json, "init", &settings->init, error) || !sandboxAnswer(json, "login", &settings->login, error) ||
      !sandboxAnswer(json, "logout", &settings->logout, error) || !sandboxAnswer(json, "pay", &settings->pay, error)) {
    *error = file + ": " + *error;
    return nullptr;
  }
  return settings;
}

// The property-list keys the SDK needs; "" when all are there, else the
// reason. *configured is false when the list has none of them.
std::string sandboxCheckPropertyList(bool* configured) {
  const ValueMap plist = FileUtils::getInstance()->getValueMapFromFile(KT_SANDBOX_PROPERTY_LIST);
  std::string missing;
  int present = 0;
  // A key counts only as a non-empty string. missing names just the first key lacking, while one
  // present key already makes configured true.
  for (const char* key : {"QPGAME_CHANNEL_CODE", "QPGAME_PRODUCT_CODE", "CHANNEL_LABEL"}) {
    auto it = plist.find(key);
    if (it == plist.end() || it->second.getType() != Value::Type::STRING || it->second.asString().empty()) {
      if (missing.empty()) missing = std::string(KT_SANDBOX_PROPERTY_LIST) + " has no " + key;
    } else {
      ++present;
    }
  }
  *configured = present > 0;
  return missing;
}

const char* const KT_SANDBOX_NOT_READY = "channel SDK not initialised";

}  // namespace

// Only increments; the destructor never decreases it, so created() gives the total ever
// constructed.
AgentManager::AgentManager() { ++s_sandboxManagers; }

AgentManager::~AgentManager() = default;

// No channel keys at all give onNotConfigured. Some missing keys or a bad settings file give
// onInitFailed with the reason. Otherwise the file's init answer decides.
void AgentManager::initWithCallback(InitCallback* delegate) {
  sandboxRecord("init");
  bool configured = true;
  std::string error = sandboxCheckPropertyList(&configured);
  if (!configured) {
    _settings.reset();
    log("channel sandbox: no channel is configured (no channel keys in %s)", KT_SANDBOX_PROPERTY_LIST);
    sandboxAnswerLater(1, [delegate] {
      if (delegate) delegate->onNotConfigured("channel sandbox: no channel is configured");
    });
    return;
  }
  std::unique_ptr<Settings> settings;
  // A property-list error skips loading, so settings stays null and the failure path reports that
  // error.
  if (error.empty()) settings = sandboxLoad(s_sandboxFile, &error);
  if (!settings) {
    _settings.reset();
    log("channel sandbox: init fails: %s", error.c_str());
    sandboxAnswerLater(1, [delegate, error] {
      if (delegate) delegate->onInitFailed(("channel sandbox: " + error).c_str());
    });
    return;
  }
  const Answer answer = settings->init;
  // Settings survive only a successful init, so a scripted init failure makes later login and pay
  // fail as not initialised.
  if (answer.success) _settings = std::move(settings);
  else _settings.reset();
  // The closure holds its own copy of the answer, so a later init that replaces _settings does not
  // change it.
  sandboxAnswerLater(answer.delay, [delegate, answer] {
    if (!delegate) return;
    if (answer.success) delegate->onInitSuccess(agentText(answer.message));
    else delegate->onInitFailed(agentText(answer.message));
  });
}

void AgentManager::loginWithCustomInfo(const std::string& customInfo, UserCallback* delegate) {
  sandboxRecord("login", customInfo);
  if (!_settings) {
    sandboxAnswerLater(1, [delegate] {
      // params is null on this path, whereas a scripted failure passes agentText of the params.
      if (delegate) delegate->onLoginFailed(KT_SANDBOX_NOT_READY, nullptr);
    });
    return;
  }
  const Answer answer = _settings->login;
  sandboxAnswerLater(answer.delay, [delegate, answer] {
    if (!delegate) return;
    if (answer.success) delegate->onLoginSuccess(answer.user, agentText(answer.params));
    else delegate->onLoginFailed(agentText(answer.reason), agentText(answer.params));
  });
}

void AgentManager::logoutWithCustomInfo(const std::string& customInfo, UserCallback* delegate) {
  sandboxRecord("logout", customInfo);
  if (!_settings) {
    // Unlike login and pay, a logout without settings never reaches the delegate.
    log("channel sandbox: logout before init; no answer");
    return;
  }
  const Answer answer = _settings->logout;
  sandboxAnswerLater(answer.delay, [delegate, answer] {
    if (delegate) delegate->onLogout(agentText(answer.params));
  });
}

// Only recorded; no answer is ever sent.
void AgentManager::setExtRoleData(const std::string& roleData) { sandboxRecord("roleData", roleData); }

void AgentManager::payWithAmount(int amount, const std::string& unitName, int count, const std::string& callbackInfo,
                                 const std::string& callbackUrl, bool isPay, PayCallback* delegate) {
  AgentRequest& request = sandboxRecord("pay", unitName);
  request.amount = amount;
  request.count = count;
  request.callbackInfo = callbackInfo;
  request.callbackUrl = callbackUrl;
  request.isPay = isPay;
  if (!_settings) {
    sandboxAnswerLater(1, [delegate] {
      if (delegate) delegate->onPayFailed(KT_SANDBOX_NOT_READY);
    });
    return;
  }
  const Answer answer = _settings->pay;
  sandboxAnswerLater(answer.delay, [delegate, answer] {
    if (!delegate) return;
    if (answer.success) delegate->onPaySuccess(agentText(answer.info));
    else delegate->onPayFailed(agentText(answer.info));
  });
}

void AgentManager::setSettingsFile(const std::string& file) {
  // An empty name restores the default. The new file is read at the next init, and settings
  // already loaded stay until then.
  s_sandboxFile = file.empty() ? KT_SANDBOX_DEFAULT_FILE : file;
}

// Returns a copy, so later calls do not change a log already taken.
std::vector<AgentRequest> AgentManager::requests() { return s_sandboxRequests; }

void AgentManager::clearRequests() { s_sandboxRequests.clear(); }

int AgentManager::created() { return s_sandboxManagers; }

}  // namespace kite::host
