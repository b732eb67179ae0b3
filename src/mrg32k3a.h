// L'Ecuyer's combined multiple recursive generator MRG32k3a (L'Ecuyer 1999, "Good
// parameters and implementations for combined multiple recursive random number
// generators", Operations Research 47, 159-164), with the streams of L'Ecuyer, Simard, Chen
// and Kelton (2002, Operations Research 50, 1073-1075): stream k starts 2^127 k steps after
// the state whose six words are 12345. Every quantity is an integer below 2^53, so the
// stream is the same in every build, and any language with doubles can reproduce it.
#ifndef VELBROOK_MRG32K3A_H
#define VELBROOK_MRG32K3A_H

#include <cstdint>

namespace land {

class mrg32k3a {
 public:
  // The moduli and multipliers of the two components, x1_k = (a12 x1_(k-2) - a13n x1_(k-3))
  // mod m1 and x2_k = (a21 x2_(k-1) - a23n x2_(k-3)) mod m2, and the scale 1/(m1 + 1) of the
  // output.
  static constexpr std::int64_t m1 = 4294967087;  // 2^32 - 209
  static constexpr std::int64_t m2 = 4294944443;  // 2^32 - 22853
  static constexpr std::int64_t a12 = 1403580;
  static constexpr std::int64_t a13n = 810728;
  static constexpr std::int64_t a21 = 527612;
  static constexpr std::int64_t a23n = 1370589;
  static constexpr double norm = 1.0 / 4294967088.0;
  static constexpr std::int64_t default_word = 12345;
  static constexpr int stream_log2_spacing = 127;

  explicit mrg32k3a(std::uint64_t stream) {
    for (int i = 0; i < 3; ++i) s1_[i] = s2_[i] = default_word;
    if (stream == 0) return;
    matrix j1 = transition(a13n, a12, 0, m1), j2 = transition(a23n, 0, a21, m2);
    for (int i = 0; i < stream_log2_spacing; ++i) {
      j1 = product(j1, j1, m1);
      j2 = product(j2, j2, m2);
    }
    advance(s1_, power(j1, stream, m1), m1);
    advance(s2_, power(j2, stream, m2), m2);
  }

  // The next uniform deviate, in (0, 1): (x1 - x2) mod m1 scaled by 1/(m1 + 1), m1 in place
  // of 0, as the paper's implementation gives it.
  double uniform() {
    const std::int64_t p1 = modulo(a12 * s1_[1] - a13n * s1_[0], m1);
    s1_[0] = s1_[1];
    s1_[1] = s1_[2];
    s1_[2] = p1;
    const std::int64_t p2 = modulo(a21 * s2_[2] - a23n * s2_[0], m2);
    s2_[0] = s2_[1];
    s2_[1] = s2_[2];
    s2_[2] = p2;
    return static_cast<double>(p1 > p2 ? p1 - p2 : p1 - p2 + m1) * norm;
  }

 private:
  // A 3 x 3 matrix mod m acting on the state (x_(k-3), x_(k-2), x_(k-1)).
  struct matrix {
    std::uint64_t a[3][3];
  };

  static std::int64_t modulo(std::int64_t v, std::int64_t m) {
    const std::int64_t r = v % m;
    return r < 0 ? r + m : r;
  }

  // The one step of a component as a matrix: the state shifts by one and its new last word
  // is c0 x_(k-3) + c1 x_(k-2) + c2 x_(k-1) with c0 = -a_3 (mod m).
  static matrix transition(std::int64_t a3n, std::int64_t c1, std::int64_t c2, std::int64_t m) {
    matrix t{};
    t.a[0][1] = 1;
    t.a[1][2] = 1;
    t.a[2][0] = static_cast<std::uint64_t>(m - a3n);
    t.a[2][1] = static_cast<std::uint64_t>(c1);
    t.a[2][2] = static_cast<std::uint64_t>(c2);
    return t;
  }

  // Products of words below m < 2^32 stay below 2^64, so each is reduced exactly.
  static matrix product(const matrix& x, const matrix& y, std::int64_t m) {
    const std::uint64_t mod = static_cast<std::uint64_t>(m);
    matrix z{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        std::uint64_t sum = 0;
        for (int k = 0; k < 3; ++k) sum = (sum + x.a[i][k] * y.a[k][j] % mod) % mod;
        z.a[i][j] = sum;
      }
    }
    return z;
  }

  static matrix power(matrix x, std::uint64_t e, std::int64_t m) {
    matrix r{};
    for (int i = 0; i < 3; ++i) r.a[i][i] = 1;
    for (; e > 0; e >>= 1) {
      if (e & 1) r = product(r, x, m);
      x = product(x, x, m);
    }
    return r;
  }

  static void advance(std::int64_t s[3], const matrix& x, std::int64_t m) {
    const std::uint64_t mod = static_cast<std::uint64_t>(m);
    std::uint64_t next[3];
    for (int i = 0; i < 3; ++i) {
      std::uint64_t sum = 0;
      for (int k = 0; k < 3; ++k) {
        sum = (sum + x.a[i][k] * static_cast<std::uint64_t>(s[k]) % mod) % mod;
      }
      next[i] = sum;
    }
    for (int i = 0; i < 3; ++i) s[i] = static_cast<std::int64_t>(next[i]);
  }

  std::int64_t s1_[3];
  std::int64_t s2_[3];
};

}  // namespace land

#endif
