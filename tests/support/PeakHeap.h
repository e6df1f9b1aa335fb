// The most heap bytes held at once while a PeakHeap is alive, above what was
// held when it began. It counts through the sanitizer allocator's hooks, found
// at run time, so it works wherever a sanitizer runtime is linked (the ASan
// and TSan builds) and reports itself unavailable elsewhere.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" {
// The sanitizer runtime's allocator interface; null where no runtime is linked.
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*)) __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));
}

namespace kite::test {

class PeakHeap {
 public:
  static bool available() {
    return &__sanitizer_install_malloc_and_free_hooks != nullptr && &__sanitizer_get_allocated_size != nullptr;
  }

  PeakHeap() {
    if (!available()) return;
    // The hooks stay installed (there is no removal); they count only while one is alive.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
    (void)installed;
    held() = 0;
    peak() = 0;
    active() = true;
  }
  ~PeakHeap() { active() = false; }
  PeakHeap(const PeakHeap&) = delete;
  PeakHeap& operator=(const PeakHeap&) = delete;

  // Bytes; blocks older than the PeakHeap that are freed lower the base.
  int64_t bytes() const { return peak(); }

 private:
  static std::atomic<int64_t>& held() {
    static std::atomic<int64_t> value{0};
    return value;
  }
  static std::atomic<int64_t>& peak() {
    static std::atomic<int64_t> value{0};
    return value;
  }
  static std::atomic<bool>& active() {
    static std::atomic<bool> value{false};
    return value;
  }
  static void onMalloc(const volatile void*, size_t size) {
    if (!active()) return;
    const int64_t now = held() += int64_t(size);
    int64_t top = peak();
    while (now > top && !peak().compare_exchange_weak(top, now)) {
    }
  }
  static void onFree(const volatile void* p) {
    if (!active() || !p) return;
    held() -= int64_t(__sanitizer_get_allocated_size(p));
  }
};

}  // namespace kite::test
