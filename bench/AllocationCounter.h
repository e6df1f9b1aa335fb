// Counts heap allocations in a benchmark program, to show that a warm frame
// makes none. Include it in exactly one file of the program: it replaces the
// global operator new and delete. The build check links every benchmark into
// one program that is never run: there the operators stay the library's.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace kite::bench {
inline std::atomic<long> g_allocations{0};
}  // namespace kite::bench

#ifndef KITE_BENCH_CHECK
void* operator new(std::size_t size) {
  kite::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The engine's two-phase factories allocate with new (std::nothrow).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  kite::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
// The pair is malloc/free on purpose; the compiler cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
