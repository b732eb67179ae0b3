// The library from several threads at once. Every function of the list (land_functions.def),
// called by eight threads over the same arguments, each thread in its own order, gives the
// bits the same calls give one after another. Built with ThreadSanitizer (make tsan-test),
// the same calls show that they share nothing but the documented evaluation counter, whose
// race tests/native/tsan.supp names. WebAssembly builds of the suite have no threads.
#if !defined(__EMSCRIPTEN__)

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../adversarial/land_calls.h"

namespace {

// One value of each kind of argument per set: ordinary ones, and ones that take other paths
// (three observations, the centred record of very many degrees of freedom, a deep tail and
// a far point). mu takes the value of ybar. The power and the sample size, the dearest, are
// called with the first set only.
double argument(land_calls::role r, int set) {
  using land_calls::role;
  switch (r) {
    case role::n: return set == 0 ? 12 : 3;
    case role::nu: return set == 0 ? 9 : 1e6;
    case role::s: return set == 0 ? 0.6 : 2.5;
    case role::prob: return set == 0 ? 0.9 : 1e-6;
    case role::tilt: return set == 0 ? -0.4 : -3;
    case role::ybar: return 1.2;
    case role::t: return set == 0 ? 1.3 : -300;
    case role::sigma: return 0.5;
    case role::ratio: return 0.3;
    case role::delta: return set == 0 ? 1.5 : -20;
  }
  return 0;
}

struct call {
  const land_calls::function* f;
  double a[land_calls::max_arity];
};

std::vector<call> calls() {
  std::vector<call> out;
  for (const land_calls::function& f : land_calls::functions) {
    const bool dear = std::string(f.name).find("power") != std::string::npos ||
                      std::string(f.name).find("sample_size") != std::string::npos;
    for (int set = 0; set < (dear ? 1 : 2); ++set) {
      call c{&f, {}};
      for (int i = 0; i < f.arity; ++i) c.a[i] = argument(f.roles[i], set);
      out.push_back(c);
    }
  }
  return out;
}

// The bits of a result, so that NaN compares with NaN and -0 with -0 only.
bool same_bits(const land_calls::results& x, const land_calls::results& y) {
  return x.count == y.count && std::memcmp(x.value, y.value, sizeof x.value) == 0;
}

TEST(Threads, EightThreadsGiveTheBitsOfSerialCalls) {
  const std::vector<call> list = calls();
  std::vector<land_calls::results> serial;
  for (const call& c : list) serial.push_back(c.f->call(c.a));

  constexpr int thread_count = 8;
  std::vector<std::vector<land_calls::results>> got(thread_count,
                                                    std::vector<land_calls::results>(list.size()));
  std::vector<std::thread> threads;
  for (int k = 0; k < thread_count; ++k) {
    threads.emplace_back([&list, &got, k] {
      // Thread k starts at its own place in the list, so that different functions overlap.
      for (std::size_t j = 0; j < list.size(); ++j) {
        const std::size_t i = (j + k * list.size() / thread_count) % list.size();
        got[k][i] = list[i].f->call(list[i].a);
      }
    });
  }
  for (std::thread& t : threads) t.join();

  for (int k = 0; k < thread_count; ++k) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_TRUE(same_bits(got[k][i], serial[i]))
          << "thread " << k << ": " << list[i].f->name << "("
          << land_calls::numbers({list[i].a[0], list[i].a[1], list[i].a[2], list[i].a[3],
                                  list[i].a[4]})
          << ") gave " << land_calls::numbers({got[k][i].value[0], got[k][i].value[1]})
          << ", serially " << land_calls::numbers({serial[i].value[0], serial[i].value[1]});
    }
  }
}

}  // namespace

#endif
