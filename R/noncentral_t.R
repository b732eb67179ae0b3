# The noncentral t distribution on nu degrees of freedom with noncentrality delta,
# T = (Z + delta) / x, Z standard normal independent of x = sqrt(V / nu), V chi-squared on
# nu: the law of sqrt(n) (ybar - c) / s for a normal sample of n = nu + 1. Given x, T <= t
# exactly when Z <= t x - delta, so
#   P(T <= t) = E[pnorm(t x - delta)],   P(T > t) = E[pnorm(delta - t x)],
# expectations over the chi law of x (chi_mixture.R). Each tail is integrated from its own
# end, so a small tail keeps its relative accuracy, and its quantiles in t and in delta are
# found by uniroot on the logarithm of the tail they lie in. R's own pt() and qt() with ncp
# lose accuracy for large noncentralities (qt is 4e-5 off at n = 2000), which the tolerance
# factors of large samples need.
#
# These serve samples of at least 3, so nu >= 2 (any real value).

# Both tails are E[pnorm(a x + b)]: (a, b) = (t, -delta) for P(T <= t) and (-t, delta) for
# P(T > t). With f the density of x, log f(x) = const + (nu - 1) log x - nu x^2 / 2 is
# concave for nu >= 1, and log pnorm is concave, so the log of the integrand is concave in x:
# it has one peak, and on either side of it the integrand falls for good. Beyond the point
# where it has fallen by nct_depth from its peak there lies at most
# exp(-nct_depth) / (1 - exp(-nct_depth)) times the integral between the peak and that point
# (past the point the concave log falls at least as fast as its chord from the peak, and
# before it no faster), so 4e-18 of the result is left out on each side.
nct_depth <- 40
# Asked of stats::integrate, relative to the integral: the tail's relative error.
nct_rel_tol <- 1e-13
# The tolerance of the searches for a quantile or a noncentrality, relative to the size of
# the root (absolute below 1), and of the search for the peak and its cuts, relative to the width
# of their bracket: the peak and the cuts only place the pieces of the integral.
nct_root_tol <- 1e-14
nct_place_tol <- 1e-8
# The integrand is the density of x, computed as it is (not on the log scale) by the
# integrator that the power shares, times a scaled probability. Where the tail lies below
# exp(nct_log_floor), about 1e-280, that density underflows within 40 of the peak on the log
# scale, so such a tail is returned as 0 (its log as -Inf): no level that the statistics ask
# for lies there. Levels below nct_level_floor are refused (NaN), so that no search for a
# quantile or a noncentrality needs such tails.
nct_log_floor <- log(1e-280)
nct_level_floor <- 1e-250
# The conditional probability pnorm(a x + b) steps from 0 to 1 around x = -b / a over a
# width of about 1 / |a|; where that step lies within the integral, it is split at the
# points where a x + b is -nct_step, 0 and nct_step, so that the quadrature meets a sharp
# step at the ends of its pieces instead of hunting for it (pnorm(-8) = 6e-16).
nct_step <- 8

# The log of the integrand less its constants, and its slope in x, as functions of x.
nct_log_integrand <- function(nu, a, b) {
  function(x) (nu - 1) * log(x) - nu * x * x / 2 + stats::pnorm(a * x + b, log.p = TRUE)
}

nct_log_slope <- function(nu, a, b) {
  function(x) {
    u <- a * x + b
    # The inverse Mills ratio dnorm(u) / pnorm(u), on the log scale so that it stays finite
    # (about -u) far into the lower tail.
    mills <- exp(stats::dnorm(u, log = TRUE) - stats::pnorm(u, log.p = TRUE))
    (nu - 1) / x - nu * x + a * mills
  }
}

# A bracket [lo, hi] of x > 0 around which f, falling in x, changes sign: from x = 1 the
# ends are halved and doubled until f(lo) > 0 > f(hi). NULL when that takes more than 1074
# halvings or 1024 doublings (no change of sign in the doubles).
falling_bracket <- function(f, lo = 1, hi = 1) {
  for (k in 1:1074) {
    if (f(lo) > 0) break
    lo <- lo / 2
  }
  for (k in 1:1024) {
    if (f(hi) < 0) break
    hi <- hi * 2
  }
  if (!(f(lo) > 0 && f(hi) < 0)) NULL else c(lo, hi)
}

# log E[pnorm(a x + b)] over the chi law on nu degrees of freedom; NaN where the quadrature
# stops short of its tolerance.
nct_log_tail <- function(nu, a, b) {
  if (a == 0) {
    return(stats::pnorm(b, log.p = TRUE))
  }
  if (is.infinite(a)) {
    return(if (a > 0) 0 else -Inf)
  }
  log_g <- nct_log_integrand(nu, a, b)
  slope <- nct_log_slope(nu, a, b)
  around <- falling_bracket(slope)
  if (is.null(around)) {
    return(NaN)
  }
  peak <- stats::uniroot(slope, around, tol = nct_place_tol * around[2])$root
  top <- log_g(peak)
  # Each cut lies where the log integrand has fallen by nct_depth, between the peak and the
  # end of the bracket where it has fallen further.
  drop <- function(x) log_g(x) - (top - nct_depth)
  left <- peak / 2
  while (left > 0 && drop(left) > 0) left <- left / 2
  right <- 2 * peak
  while (drop(right) > 0) right <- 2 * right
  if (left > 0) {
    left <- stats::uniroot(drop, c(left, peak), tol = nct_place_tol * peak)$root
  }
  right <- stats::uniroot(drop, c(peak, right), tol = nct_place_tol * right)$root
  # The integrand over the density of x, scaled by the density and the probability at the
  # peak so that the product is 1 there.
  log_f_peak <- log(2 * nu * peak) + stats::dchisq(nu * peak * peak, nu, log = TRUE)
  log_top <- log_f_peak + stats::pnorm(a * peak + b, log.p = TRUE)
  if (log_top < nct_log_floor) {
    return(-Inf)
  }
  g <- function(x) exp(stats::pnorm(a * x + b, log.p = TRUE) - log_top)
  step <- (c(-nct_step, 0, nct_step) - b) / a
  ends <- sort(c(left, peak, right, step[step > left & step < right]))
  stopped <- FALSE
  # The scaled integral is at least (right - left) / (2 nct_depth) (the concave log lies
  # above its chords from the peak to the cuts), so this absolute tolerance keeps the error
  # within nct_rel_tol of it, however small a piece between the step's points is.
  abs_tol <- nct_rel_tol * (right - left) / (2 * nct_depth)
  scaled <- chi_mixture(g, nu, ends, nct_rel_tol, abs_tol, function(fit) stopped <<- TRUE)
  if (stopped) NaN else log_top + log(scaled)
}

# P(T <= t) and P(T > t); t may be infinite.
noncentral_t_cdf <- function(nu, delta, t) exp(nct_log_tail(nu, t, -delta))
noncentral_t_ccdf <- function(nu, delta, t) exp(nct_log_tail(nu, -t, delta))

# The condition that stops a search where a tail on its way is NaN (its quadrature fell
# short of the tolerance): the search is then NaN, never a root placed on a guess.
nct_unresolved <- function() {
  stop(structure(class = c("nct_unresolved", "error", "condition"),
                 list(message = "a noncentral t tail is unresolved", call = NULL)))
}

# The root of f, rising (or, with falling = TRUE, falling) in its argument, near guess: a
# bracket of half-width step around guess is widened, the step doubling, until f changes
# sign across it, then narrowed by uniroot to nct_root_tol of the root's size. uniroot needs
# finite values at the ends, so an end where f is infinite (a tail below the floor, whose
# sign is known) is first moved halfway to the other end, keeping the change of sign, until
# f is finite there. NaN where f is NaN on the way.
nct_solve <- function(f, guess, step, falling = FALSE) {
  sign <- if (falling) -1 else 1
  rising <- function(u) {
    v <- sign * f(u)
    if (is.nan(v)) nct_unresolved()
    v
  }
  tryCatch({
    lo <- guess - step
    hi <- guess + step
    f_lo <- rising(lo)
    f_hi <- rising(hi)
    while (f_lo > 0) {
      step <- 2 * step
      hi <- lo
      f_hi <- f_lo
      lo <- lo - step
      f_lo <- rising(lo)
    }
    while (f_hi < 0) {
      step <- 2 * step
      lo <- hi
      f_lo <- f_hi
      hi <- hi + step
      f_hi <- rising(hi)
    }
    for (k in seq_len(2000L)) {
      if (is.finite(f_lo) && is.finite(f_hi)) break
      mid <- (lo + hi) / 2
      f_mid <- rising(mid)
      if (f_mid < 0) {
        lo <- mid
        f_lo <- f_mid
      } else {
        hi <- mid
        f_hi <- f_mid
      }
    }
    if (!is.finite(f_lo) || !is.finite(f_hi)) nct_unresolved()
    # The end nearer 0 bounds the root's size from below (or the bracket holds 0).
    scale <- if (lo < 0 && hi > 0) 1 else max(1, min(abs(lo), abs(hi)))
    stats::uniroot(rising, c(lo, hi), f.lower = f_lo, f.upper = f_hi,
                   tol = nct_root_tol * scale, maxiter = 2000L)$root
  }, nct_unresolved = function(e) NaN)
}

# The spread of T about its centre by the normal approximation: Z - t x is nearly normal
# with variance 1 + t^2 / (2 nu), x having variance about 1 / (2 nu). It places the first
# bracket of the searches.
nct_spread <- function(nu, t) sqrt(1 + t * t / (2 * nu))

# The log of the tail that holds level p at a point, and the log of its target: the lower
# tail for p <= 1/2, the upper tail (1 - p) above.
nct_tail_gap <- function(nu, delta, t, p) {
  if (p <= 0.5) {
    nct_log_tail(nu, t, -delta) - log(p)
  } else {
    log1p(-p) - nct_log_tail(nu, -t, delta)
  }
}

# The p-quantile in t: P(T <= t) = p, the gap rising in t.
noncentral_t_quantile <- function(nu, delta, p) {
  if (p < nct_level_floor) {
    return(NaN)
  }
  guess <- delta + stats::qnorm(p) * nct_spread(nu, delta)
  nct_solve(function(t) nct_tail_gap(nu, delta, t, p), guess, nct_spread(nu, guess))
}

# The noncentrality at which P(T <= t) = p, the probability falling in delta.
noncentral_t_delta <- function(nu, t, p) {
  if (p < nct_level_floor) {
    return(NaN)
  }
  spread <- nct_spread(nu, t)
  nct_solve(function(delta) nct_tail_gap(nu, delta, t, p), t - stats::qnorm(p) * spread,
            spread, falling = TRUE)
}
