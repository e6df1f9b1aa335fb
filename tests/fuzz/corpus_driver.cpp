// Runs one fuzz target's entry function over files and folders of inputs,
// without libFuzzer, so every build exercises the seed corpus:
//   fuzz_corpus NAME INPUT...
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzEntries.h"

namespace fs = std::filesystem;

// Returns 2 for an unknown name, for a path that is neither a regular file nor a folder, or when
// there are no inputs at all; otherwise it runs each input once and returns 0.
int main(int argc, char** argv) {
  const FuzzEntry* entry = nullptr;
  // The scan stops at the terminating null-name row. With no NAME argument the loop never runs, so
  // entry stays null and the usage is printed. If a name appears twice, the later row wins.
  for (const FuzzEntry* e = kFuzzEntries; argc > 1 && e->name; ++e)
    if (std::strcmp(e->name, argv[1]) == 0) entry = e;
  if (!entry) {
    fprintf(stderr, "usage: %s NAME INPUT...; names:", argv[0]);
    for (const FuzzEntry* e = kFuzzEntries; e->name; ++e) fprintf(stderr, " %s", e->name);
    fprintf(stderr, "\n");
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 2; i < argc; ++i) {
    fs::path p(argv[i]);
    if (fs::is_directory(p)) {
      // Only the folder's own regular files are taken, not its subfolders, in whatever order the
      // filesystem lists them.
      for (const auto& e : fs::directory_iterator(p))
        if (e.is_regular_file()) inputs.push_back(e.path());
    } else if (fs::is_regular_file(p)) {
      inputs.push_back(p);
    } else {
      fprintf(stderr, "no such input: %s\n", argv[i]);
      return 2;
    }
  }
  if (inputs.empty()) {
    fprintf(stderr, "no inputs\n");
    return 2;
  }
  for (const auto& p : inputs) {
    std::ifstream in(p, std::ios::binary);
    // The whole file is read as raw bytes, so an empty file still runs the target with size 0.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  printf("ran %zu inputs\n", inputs.size());
  return 0;
}
