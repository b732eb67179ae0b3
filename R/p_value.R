# Land's exact p-value for the hypothesis that a lognormal mean is mu, and what limits its
# accuracy. The p-value is the level at which a one-sided limit meets mu; it is found by a
# root search over the level through the limits, or, where the tilt of the tilted t
# distribution behind the test is small, from Student's t and a bounded correction. A value
# that cannot be resolved to p_value_resolution is a bound or NA, with a warning that names
# the cause.

# Relative accuracy below which a p-value is returned as a number.
p_value_resolution <- 1e-6

# The native root search of Land's equation stops within 4.44e-16 |x| + 5e-15 of the root
# on the log scale (Brent's per-iteration tolerance), so the root lies within twice that.
land_root_rel_tol <- 4.44e-16
land_root_abs_tol <- 5e-15

# The tail of the small-tilt expansion is used when its remainder bound is below this, or
# below the root search's own error when that is larger.
small_tilt_tol <- 1e-10

# The absolute error of a tail near 0 that the native routine accumulates up towards 1,
# measured against the exact tails over n from 3 to 1e6 and s from 0.01 to 100 (largest
# 8e-12 at n = 1e5, s = 20; 3e-16 for n <= 10 and s <= 20). This envelope lies above every
# measurement, by a factor of 1.6 at the closest (n = 100, s = 20).
upper_tail_abs_error <- function(n, s) 5e-15 * (1 + s / 5) * (1 + n / 100)

# The relative error of the native tilted t distribution beyond the rounding of its
# arguments (which the search's own error counts): at most 1.1e-13 over n from 1e6 to 1e15
# against the exact p-values, and held to 3.3e-13 by the native suite. At n = 1e15 R's
# p-values are then right to 1.7e-7, the rounding of log(mu) moving t0 by sqrt(n) 2^-53.
tilted_rel_error <- 3.3e-13

# The relative error of a tail that Land's equation places near an end of the range of
# u = x / r: u is formed in double precision, to about the double precision absolutely,
# and a tail within delta = 1 - |u| of the end behaves like delta^(nu / 2) while the
# density's other factors, (1 -+ u)^(nu / 2 - 1) and e^(c u) with |c| = (nu + 1) r0 / 2,
# hardly change over it, that is while (|c| + nu / 2) delta is below 1; the tail then
# moves by nu / 2 times the double precision over delta, relative, and by that over
# (|c| + nu / 2) delta beyond. It is large where log(mu) lies many standard errors from
# ybar with few observations: for n = 3, s = 1.8e-5 and ybar - log(mu) = -5 (delta = 4e-12)
# it is 5e-5, against the 3.2e-5 measured against the closed form.
end_rel_error <- function(n, ybar, s, mu) {
  nu <- n - 1
  x0 <- ybar - log(mu)
  a <- (s * nu) * s / n
  r0 <- sqrt(x0 * x0 + a)
  delta <- a / (r0 * (r0 + abs(x0)))  # 1 - |x0 / r0| without cancellation
  spread <- max(1, ((nu + 1) * r0 / 2 + nu / 2) * delta)
  (nu / 2) * .Machine$double.eps / delta / spread
}

land_p_value <- function(n, ybar, s, mu, alternative, call) {
  point <- test_point(n, ybar, s, mu)
  tilt <- small_tilt_p_value(point, alternative)
  if (tilt$preferred) {
    if (tilt$error <= p_value_resolution) {
      return(tilt$p)
    }
    return(p_unresolved(n, s, tilt$error, "sdlog", call))
  }
  p_value_search(n, ybar, s, mu, point$dx, alternative, call)
}

# The test statistic for mu: with x0 = ybar - log(mu), r0 = sqrt(x0^2 + A), A = s^2 nu / n,
# the p-value for "less" is P(u < u0), u0 = x0 / r0, for u = t / sqrt(t^2 + nu) under the
# tilted t distribution with nu degrees of freedom and tilt -r0/2; in t the point is
# t0 = sqrt(n) x0 / s. dx bounds the error of the limits' log scale that the p-value
# depends on: the native root tolerance, and the rounding of log(mu), ybar and s^2/2.
test_point <- function(n, ybar, s, mu) {
  nu <- n - 1
  x0 <- ybar - log(mu)
  a <- (s * nu) * s / n
  r0 <- sqrt(x0 * x0 + a)
  eps <- .Machine$double.eps
  list(nu = nu, x0 = x0, t0 = x0 * (sqrt(n) / s), q = -(nu + 1) * r0 / 2,
       dx_data = eps * (abs(log(mu)) + abs(x0)),
       dx = 2 * (land_root_rel_tol * abs(x0) + land_root_abs_tol) +
         eps * (abs(log(mu)) + abs(ybar) + s * s / 2),
       scale = sqrt(n) / s)
}

# The p-value from Student's t where the tilt q = -(nu + 1) r0 / 2 is small. T(q), the
# tail beyond t0 on its own side (P(u < u0) for t0 <= 0, else P(u > u0), which is the lower
# tail at -u0 and tilt -q), has log T(q) = K_tail(q) - K(q), the difference of the cumulant
# generating functions of u restricted to the tail and of u itself. Its derivatives in q are
# therefore differences of cumulants of a variable in (-1, 1): at q = 0
#   m1 = E[u | tail]  (E u = 0),   m2 = Var(u | tail) - 1 / (nu + 1)  (Var u = 1 / (nu + 1)),
# and a third cumulant is at most 2 in size, so
#   log T(q) = log T(0) + q m1 + q^2 m2 / 2 + R,   |R| <= 2 |q|^3 / 3.
# With y = nu / (nu + t0^2) = 1 - u0^2 and the incomplete beta function I,
#   T(0) = I_y(nu/2, 1/2) / 2,  E[u; tail] = -y^(nu/2) / (nu B(1/2, nu/2)),
#   E[u^2; tail] = I_y(nu/2, 3/2) / (2 (nu + 1)),
# which R computes to full relative accuracy far into the tail (stats::pt is not used: beyond
# 4e5 degrees of freedom it is a normal approximation). The error bound adds the remainder,
# the rounding of x0 amplified by the tail's hazard d log T / dt0 = -m1 nu / sqrt(nu + t0^2)
# (the density of t at t0 over T), and the incomplete beta function's own rounding.
small_tilt_p_value <- function(point, alternative) {
  nu <- point$nu
  t0 <- point$t0
  tilt <- if (t0 <= 0) point$q else -point$q
  y <- nu / (nu + t0 * t0)
  log_i_half <- stats::pbeta(y, nu / 2, 0.5, log.p = TRUE)
  log_tail0 <- log_i_half - log(2)
  if (log_tail0 == -Inf) {
    # t0^2 beyond the double range: the tail is below 1e-308 and rounds to 0.
    m1 <- m2 <- hazard <- 0
  } else {
    m1 <- -exp(nu / 2 * -log1p(t0 * t0 / nu) - log(nu) - lbeta(0.5, nu / 2) - log_tail0)
    second <- exp(stats::pbeta(y, nu / 2, 1.5, log.p = TRUE) - log_i_half) / (nu + 1)
    m2 <- second - m1 * m1 - 1 / (nu + 1)
    hazard <- -m1 * nu / sqrt(nu + t0 * t0)
  }
  tail <- exp(log_tail0 + tilt * m1 + tilt * tilt * m2 / 2)
  remainder <- 2 * abs(tilt)^3 / 3
  rounding <- hazard * (point$scale * point$dx_data + 4 * .Machine$double.eps * abs(t0))
  search_error <- hazard * point$scale * (point$dx - point$dx_data) + tilted_rel_error
  # "less" is P(u < u0): the tail itself when t0 <= 0, its complement otherwise.
  complement <- alternative != "two.sided" && (alternative == "less") != (t0 <= 0)
  p <- if (alternative == "two.sided") min(1, 2 * min(tail, 1 - tail))
       else if (complement) 1 - tail else tail
  error <- remainder + rounding + 1e-13
  if (complement) {
    # 1 - tail has a relative error smaller by tail / (1 - tail).
    error <- error * tail / (1 - tail)
  }
  # An infinite tilt (s^2 beyond the double range) leaves the expansion nothing to say; the
  # search then finds the limits out of reach.
  list(p = p, error = error, preferred = is.finite(remainder) &&
         isTRUE(remainder <= max(small_tilt_tol, search_error, na.rm = TRUE)))
}

# The root search over the level through the limits.
#
# With G(P) = lands_C(s, nu, 1 - P), the H of the lower limit at confidence 1 - P, the upper
# limit at confidence c is exp(ybar + s^2/2 + s G(1 - c) / sqrt(nu)) and the lower limit at
# confidence c the same with G(c). G decreases in P, so there is one P* with G(P*) = h, the
# H that puts a limit at mu: mu is the upper limit at confidence 1 - P* and the lower limit
# at confidence P*. The p-value is P* for "less", 1 - P* for "greater" and twice the smaller
# of the two for "two.sided", so that mu lies outside the 1 - alpha interval exactly when
# p < alpha. The root is sought for the smaller tail, tail_p = min(P*, 1 - P*), on the logit
# scale, so that a small p-value is found to a relative accuracy.
#
# The native routine receives a level and takes its complement, so the tail it really
# evaluates is 1 - (1 - tail_p), a multiple of 2^-53: near 1e-10 neighbouring levels lie
# 1e-6 apart in relative terms, near 1e-15 a tenth. Each point of the search is therefore
# moved to the level that is actually evaluated, and the root is interpolated between the
# closest levels either side.
#
# Its accuracy, on the logit scale: an error dH in H moves the root by dH / slope, slope
# being H's slope there (measured over the last step of the walk); dH is the error dx on
# the log scale times sqrt(nu) / s, large when s is small. When mu lies below the limits at
# confidence 1/2, the limit that meets it has its tail accumulated up towards 1 with the
# absolute error upper_tail_abs_error(n, s), which moves the root by that over tail_p; a
# small p-value there is sought only down to the tail at which that is half the resolution,
# and below it the p-value is a bound. Where the levels either side are far apart, the
# interpolation between them adds its own error (see interpolation_error()); a root that
# it leaves unresolved is bounded by the nearest level at which the limit is short of mu.
#
# The steps: search_state() holds what the search knows of the sample and of the points it
# has evaluated, search_walk() walks down from the middle until a limit reaches mu, and
# search_settle() turns the root it brackets into the p-value, a bound or NA.
p_value_search <- function(n, ybar, s, mu, dx, alternative, call) {
  nu <- n - 1
  h <- (log(mu) - ybar - s * s / 2) * sqrt(nu) / s
  h_mid <- lands_C(s, nu, 0.5)
  if (is.nan(h_mid)) {
    # Not even the limits at confidence 1/2 can be computed: there is no bound to give.
    warning(simpleWarning(sprintf(
      "the p-value is beyond the reach of Land's method for n = %s, sdlog = %s; it is NA",
      format(n), format(s)), call))
    return(NA_real_)
  }
  search <- search_state(n, ybar, s, mu, dx, alternative, h, h_mid)
  if (search$fa == 0) {
    return(search_from_tail(search, 0.5))
  }
  search_walk(search, call)
}

# The state of a search, an environment so that the points it evaluates are kept for
# interpolation_error(). upper: mu lies above the limits at confidence 1/2, so tail_p = P*
# and the limit that meets mu is the upper limit at confidence 1 - tail_p; otherwise
# tail_p = 1 - P*, the lower limit. small: the p-value is the small tail itself (needed to a
# relative accuracy) rather than one minus it (needed only to an absolute accuracy). fa is
# the distance (search_distance()) at the middle, logit 0.
search_state <- function(n, ybar, s, mu, dx, alternative, h, h_mid) {
  search <- new.env(parent = emptyenv())
  search$n <- n
  search$s <- s
  search$nu <- n - 1
  search$h <- h
  search$alternative <- alternative
  search$upper <- h > h_mid
  search$fa <- if (search$upper) h_mid - h else h - h_mid
  search$small <- alternative == "two.sided" || (alternative == "less") == search$upper
  search$dh <- dx * sqrt(search$nu) / s
  search$tail_error <- if (search$upper) 0 else upper_tail_abs_error(n, s)
  search$end_error <- end_rel_error(n, ybar, s, mu)
  # A distance within this of 0 is the rounding of H: the level is then the root.
  search$tol_f <- 1e-13 * (1 + abs(h))
  search$seen <- list(u = 0, f = search$fa)
  search
}

# d(u) >= 0 when the one-sided interval at confidence 1 - tail_p towards mu, tail_p the
# tail at logit u, reaches mu; d decreases as u grows. Every point is kept.
search_distance <- function(search, u) {
  tail_p <- logit_tail(u)
  f <- if (search$upper) {
    lands_C(search$s, search$nu, 1 - tail_p) - search$h
  } else {
    search$h - lands_C(search$s, search$nu, tail_p)
  }
  search$seen <- list(u = c(search$seen$u, u), f = c(search$seen$f, f))
  f
}

# The p-value of the alternative from the smaller tail.
search_from_tail <- function(search, tail_p) {
  switch(search$alternative,
    two.sided = min(1, 2 * tail_p),
    less = if (search$upper) tail_p else 1 - tail_p,
    greater = if (search$upper) 1 - tail_p else tail_p)
}

# The error of the root on the logit scale at tail tail_p, from H's error and the tail's;
# the relative error of the p-value that an error e in the logit gives; and the relative
# error of the p-value from the tilted t distribution's own error and that of a tail near
# an end of the range.
search_logit_error <- function(search, tail_p, slope) {
  search$dh / slope + search$tail_error / (tail_p * (1 - tail_p))
}
search_p_error <- function(search, tail_p, e) {
  (1 - tail_p) * e * (if (search$small) 1 else tail_p / (1 - tail_p))
}
search_tilted_error <- function(search, tail_p) {
  (tilted_rel_error + search$end_error) * (if (search$small) 1 else tail_p / (1 - tail_p))
}

# NA with its cause for a p-value at tail tail_p whose error exceeds the resolution, or
# NULL when it is resolved. An H that did not grow over the step has an error that swamps
# its change.
search_unresolved <- function(search, tail_p, slope, call) {
  search_error <- if (slope > 0) {
    search_p_error(search, tail_p, search_logit_error(search, tail_p, slope))
  } else {
    Inf
  }
  tilted <- search_tilted_error(search, tail_p)
  if (search_error + tilted <= p_value_resolution) {
    return(NULL)
  }
  cause <- if (tilted <= search_error) "sdlog" else "end"
  p_unresolved(search$n, search$s, search_error + tilted, cause, call)
}

# The p-value at the root found in a bracket whose ends are [b, a] of the walk.
search_settle <- function(search, root, slope, call) {
  tail_p <- logit_tail(root$u)
  flagged <- search_unresolved(search, tail_p, slope, call)
  if (!is.null(flagged)) {
    return(flagged)
  }
  interpolation <- interpolation_error(root, search$seen)
  if (search_p_error(search, tail_p, search_logit_error(search, tail_p, slope) + interpolation) +
      search_tilted_error(search, tail_p) > p_value_resolution) {
    # The levels either side are too far apart to place the root between them; the
    # larger, at which the limit is still short of mu, bounds it.
    return(p_floor_bound(search_from_tail(search, evaluated_tail(root$hi)), search$small, TRUE,
                         search$n, search$s, call))
  }
  search_from_tail(search, tail_p)
}

# The smallest tail the walk goes down to: the smallest level the routine can take, or,
# for a small p-value from a tail accumulated towards 1, the smallest tail it resolves to
# the resolution and the native routine computes at all (rounded up to two digits, so that
# the bound it gives reads plainly).
search_tail_floor <- function(search) {
  if (search$small && !search$upper) {
    min(0.25, round_up(max(2 * search$tail_error / p_value_resolution,
                           core_tail_floor * (1 + 1e-9))))
  } else {
    2^-53
  }
}

# Walks down from the middle in steps of 2 on the logit scale (a factor of about 7.4 in
# the tail) until the interval reaches mu, then settles the root between the last two
# points; the levels near 0, which are costly and may lie beyond the method's reach, are
# visited only when the p-value lies there. The walk ends at the tail floor.
search_walk <- function(search, call) {
  d <- function(u) search_distance(search, u)
  settle <- function(root, slope) search_settle(search, root, slope, call)
  u_floor <- stats::qlogis(search_tail_floor(search))
  a <- 0
  fa <- search$fa
  repeat {
    # The floor is decided before the step is moved onto the grid of levels, which may
    # put it on either side of u_floor.
    at_floor <- a - 2 <= u_floor
    b <- evaluated_logit(max(a - 2, u_floor))
    fb <- d(b)
    if (is.nan(fb)) {
      return(p_bound(a, fa, b, d, search$tol_f, settle,
                     function(a, b) search_reach_bound(search, a, b, call)))
    }
    if (fb >= 0) {
      break
    }
    if (!search$small && logit_tail(b) < 1e-10) {
      # The p-value is 1 - tail_p with tail_p below 1e-10, which fixes it to that accuracy.
      return(search_from_tail(search, logit_tail(b) / 2))
    }
    if (at_floor) {
      return(search_at_floor(search, (fb - fa) / (a - b), b, fb, call))
    }
    a <- b
    fa <- fb
  }
  settle(logit_root(b, fb, a, fa, d, search$tol_f), (fb - fa) / (a - b))
}

# The p-value where the walk reached its floor b with the limit still short of mu by -fb,
# slope being the walk's last step.
search_at_floor <- function(search, slope, b, fb, call) {
  tail_p <- logit_tail(b)
  flagged <- search_unresolved(search, tail_p, slope, call)
  if (!is.null(flagged)) {
    return(flagged)
  }
  if (fb > -slope * search_logit_error(search, tail_p, slope)) {
    # Short of mu by less than its own error: the p-value is this tail, to the resolution.
    return(search_from_tail(search, tail_p))
  }
  p_floor_bound(search_from_tail(search, evaluated_tail(b)), search$small,
                search$small && !search$upper, search$n, search$s, call)
}

# The bound for a p-value beyond the method's reach, where the limit is short of mu at
# logit a and cannot be computed at b (see p_bound()).
search_reach_bound <- function(search, a, b, call) {
  if (!search$small && evaluated_tail(a) <= p_value_resolution) {
    # The p-value is 1 - tail_p with tail_p below a tail this small: it is fixed to the
    # resolution.
    return(search_from_tail(search, evaluated_tail(a) / 2))
  }
  p_floor_bound(search_from_tail(search, evaluated_tail(a)), search$small,
                !search$upper && evaluated_tail(b) < core_tail_floor, search$n, search$s, call)
}

# x rounded up to two significant digits.
round_up <- function(x) {
  unit <- 10^(floor(log10(x)) - 1)
  ceiling(x / unit) * unit
}

# The tail probability at logit u; the tail that the native routine evaluates there (a
# multiple of 2^-53, see above), and its logit.
logit_tail <- function(u) stats::plogis(u)
evaluated_tail <- function(u) 1 - (1 - stats::plogis(u))
evaluated_logit <- function(u) stats::qlogis(evaluated_tail(u))

# The root of d(u) between lo (d >= 0) and hi (d < 0), by regula falsi with the Illinois
# modification on levels the routine evaluates exactly; the last step interpolates
# linearly between the closest levels either side. A level whose d is within tol_f of 0
# (the rounding of H) is the root. Returns the root u and the bracket [lo, hi] it was
# interpolated in (lo = hi = u for a root at a level).
logit_root <- function(lo, f_lo, hi, f_hi, d, tol_f) {
  at_level <- function(u) list(u = u, lo = u, hi = u)
  w_lo <- f_lo
  w_hi <- f_hi
  last <- 0L
  for (iteration in seq_len(100L)) {
    if (f_lo == 0) {
      return(at_level(lo))
    }
    if (hi - lo <= 1e-11) {
      break
    }
    u <- lo + w_lo * (hi - lo) / (w_lo - w_hi)
    # A point that the grid of levels moves onto an end gives way to the midpoint; with no
    # level strictly inside the bracket, the search is done.
    u <- evaluated_logit(u)
    if (!(u > lo && u < hi)) {
      u <- evaluated_logit((lo + hi) / 2)
      if (!(u > lo && u < hi)) {
        break
      }
    }
    f <- d(u)
    if (is.nan(f)) {
      # Not seen inside a bracket whose ends were both reached; should it happen, the
      # closest level known to reach mu is the answer.
      return(at_level(lo))
    }
    if (abs(f) <= tol_f) {
      return(at_level(u))
    }
    if (f >= 0) {
      lo <- u
      f_lo <- w_lo <- f
      if (last == 1L) w_hi <- w_hi / 2
      last <- 1L
    } else {
      hi <- u
      f_hi <- w_hi <- f
      if (last == -1L) w_lo <- w_lo / 2
      last <- -1L
    }
  }
  list(u = lo + f_lo * (hi - lo) / (f_lo - f_hi), lo = lo, hi = hi)
}

# The error, on the logit scale, of the root interpolated linearly in [lo, hi]: the
# interpolant misses d by d''/2 (u - lo)(hi - u), with d'' estimated by the second divided
# difference through lo, hi and the nearest other point evaluated, which moves the root by
# that over d's slope; twice that is taken. It matters only where the levels either side
# are far apart (tails near 2^-53); a root at a level has none.
interpolation_error <- function(root, seen) {
  if (!(root$hi > root$lo)) {
    return(0)
  }
  f_at <- function(u) seen$f[match(u, seen$u)]
  others <- which(seen$u != root$lo & seen$u != root$hi)
  if (!length(others)) {
    return(Inf)
  }
  third <- others[which.min(abs(seen$u[others] - root$u))]
  u3 <- seen$u[third]
  slope <- (f_at(root$hi) - f_at(root$lo)) / (root$hi - root$lo)
  curvature <- ((seen$f[third] - f_at(root$lo)) / (u3 - root$lo) - slope) / (u3 - root$hi)
  2 * abs(curvature) * (root$u - root$lo) * (root$hi - root$u) / abs(slope)
}

# A p-value beyond the method's reach. `a` is the smallest logit reached at which the limit
# was still short of mu (d(a) = fa < 0, so the tail is below logit_tail(a)); `b` is the
# first logit at which the limit could not be computed. A few halvings of the step close
# in on the edge of the reach; if one of them reaches mu after all, the p-value is found as
# usual by settle(); otherwise bound(a, b) gives the bound at the last level short of mu,
# naming the cause from the first level beyond the reach.
p_bound <- function(a, fa, b, d, tol_f, settle, bound) {
  for (halving in 1:3) {
    m <- evaluated_logit((a + b) / 2)
    if (!(m < a && m > b)) break
    fm <- d(m)
    if (is.nan(fm)) {
      b <- m
    } else if (fm >= 0) {
      return(settle(logit_root(m, fm, a, fa, d, tol_f), (fm - fa) / (a - m)))
    } else {
      a <- m
      fa <- fm
    }
  }
  bound(a, b)
}

# The bound returned for a p-value the search cannot reach, with the warning that names
# the cause: the limit that would meet mu lies beyond the method's reach, or at a level too
# extreme for its accuracy.
p_floor_bound <- function(bound, small, accuracy, n, s, call) {
  side <- if (small) "below" else "above"
  warning(simpleWarning(if (accuracy) {
    sprintf("the p-value lies at a level too extreme for the accuracy of Land's method for n = %s, sdlog = %s; it is %s %s and that bound is returned",
            format(n), format(s), side, format_level(bound))
  } else {
    sprintf("the p-value lies beyond the reach of Land's method for n = %s, sdlog = %s; it is %s %s and that bound is returned",
            format(n), format(s), side, format_level(bound))
  }, call))
  structure(bound, bound = side)
}

# NA, with the warning, for a p-value whose error would exceed the resolution: at a very
# small sdlog the p-value moves by a large fraction of itself within the rounding of the
# limits (or of log(mu)); at a very large n, within the error of the tilted t distribution.
p_unresolved <- function(n, s, error, cause, call) {
  why <- switch(cause,
    sdlog = "sdlog is too small for the precision of the limits, about 1e-14 on the log scale",
    end = "mu lies so far from the estimate, for so small an sdlog and n, that Land's equation loses the digits that place the limit there")
  warning(simpleWarning(sprintf(
    "the p-value cannot be resolved to %s by Land's method for n = %s, sdlog = %s: %s, which could move it by %s; it is NA",
    format(p_value_resolution), format(n), format(s), why,
    if (error < 1) paste("about", format(signif(error, 2)), "relative") else "more than its size"),
    call))
  NA_real_
}
