// What the updater tests share: a storage folder read back as a map of its
// files, and a child process killed at a chosen step of an install.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "extensions/AssetsManagerSupport.h"
#include "network/NetworkFixture.h"

namespace kite::test {

// Every regular file under folder (ending in "/"), by relative path, with its
// contents; folders are listed with a trailing "/" and no contents.
inline std::map<std::string, std::string> treeOf(const std::string& folder, bool withFolders = false) {
  std::map<std::string, std::string> tree;
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    const std::string relative = pending.back();
    pending.pop_back();
    DIR* dir = opendir((folder + relative).c_str());
    if (!dir) continue;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      if (lstat((folder + relative + name).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        pending.push_back(relative + name + "/");
        if (withFolders) tree[relative + name + "/"] = "";
      } else {
        tree[relative + name] = readAll(folder + relative + name);
      }
    }
    closedir(dir);
  }
  return tree;
}

// The thread sanitizer ends a forked child of a threaded process when the
// child starts a thread, as the updaters do.
#if defined(__SANITIZE_THREAD__)
constexpr bool kForkedChildMayNotStartThreads = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kForkedChildMayNotStartThreads = true;
#else
constexpr bool kForkedChildMayNotStartThreads = false;
#endif
#else
constexpr bool kForkedChildMayNotStartThreads = false;
#endif

// Runs body in a child process that the install's step hook kills with
// SIGKILL at step; true when the child died of it. The wait is bounded: a
// child still alive after it is killed and counted a failure.
inline bool killedAtStep(size_t step, const std::function<void()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    extension::UpdateStaging::setStepHook([step](size_t at) {
      if (at == step) raise(SIGKILL);
    });
    body();
    _exit(3);
  }
  if (child < 0) return false;
  int status = 0;
  for (int i = 0; i < 6000; ++i) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

}  // namespace kite::test
