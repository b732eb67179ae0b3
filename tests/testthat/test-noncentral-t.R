# The noncentral t distribution behind the exposure statistics (R/noncentral_t.R): its two
# tails, its quantile in t and its noncentrality against 30-digit references, the closed
# forms at t = 0 and delta = 0, the two tails' sum, and R's pt() where pt is accurate. The
# power, which shares its integrator (R/chi_mixture.R), keeps its own tests.

nct_cdf <- Velbrook:::noncentral_t_cdf
nct_ccdf <- Velbrook:::noncentral_t_ccdf
nct_quantile <- Velbrook:::noncentral_t_quantile
nct_delta <- Velbrook:::noncentral_t_delta

# What the tails reach, relative: about 1e-15 for small samples; beyond a few hundred
# degrees of freedom R's dchisq() rounds the density of the integrand by up to some 1e-13
# (its deviance term), which the quadrature's 21 points a piece do not average out.
tail_budget <- function(nu) if (nu <= 100) 1e-14 else 1e-12

test_that("each tail matches its 30-digit reference to 1e-14 of itself (1e-12 beyond 100 degrees of freedom)", {
  # /usr/bin/python3 tools/exposure_reference.py, section "tail": the tail by mpmath's
  # quadrature, checked there against Guenther's series for |delta| up to 25. Small tails
  # (down to 5e-11) taken from their own end, both signs of t and delta, a fractional nu.
  # Measured: at most 8e-16 up to nu = 49, 3e-14 up to 1e4 and 4.6e-13 at 1e6.
  ref <- read.table(header = TRUE, stringsAsFactors = FALSE, text = "
    nu delta t tail value
    2 1 -1 lower 0.042056263743704791
    9 2 3 lower 0.77327342128762009
    19 7.36 10 upper 0.090715758673808926
    49 3 1 lower 0.023024874588043417
    10 0 8 upper 5.8874713948330799e-6
    10 5 -2 lower 5.1833439736916358e-11
    29 10 3 lower 4.1010211675517203e-11
    4 -3 10 upper 2.9061943085085313e-8
    5 -20 -10 upper 0.0017324544355424548
    3 2.5 40 upper 4.9584778219482555e-4
    1999 73.56 80 upper 3.0800537966747917e-5
    1999 73.56 68 lower 7.8929688482230358e-5
    10000 100 95 lower 1.6684541337353712e-5
    1000000 1000 1001 upper 0.20724646619284911
    1000000 1000 1001 lower 0.79275353380715089
    2 -1 0.5 lower 0.92030426006848501
    7.5 1.5 2 upper 0.35052039444467521
  ")
  for (i in seq_len(nrow(ref))) {
    k <- ref[i, ]
    tail <- if (k$tail == "lower") nct_cdf else nct_ccdf
    got <- tail(k$nu, k$delta, k$t)
    expect_lt(abs(got / k$value - 1), tail_budget(k$nu), label = sprintf(
      "the %s tail at nu = %g, delta = %g, t = %g: %.17g against %.17g", k$tail, k$nu,
      k$delta, k$t, got, k$value))
  }
})

test_that("the tails add up to 1 and meet the closed forms at t = 0 and delta = 0", {
  grid <- expand.grid(nu = c(2, 3.5, 40, 2e4), delta = c(-30, -1, 0, 2.5, 50),
                      t = c(-60, -2, 0, 0.7, 45))
  for (i in seq_len(nrow(grid))) {
    g <- grid[i, ]
    label <- sprintf("nu = %g, delta = %g, t = %g", g$nu, g$delta, g$t)
    lower <- nct_cdf(g$nu, g$delta, g$t)
    upper <- nct_ccdf(g$nu, g$delta, g$t)
    expect_lt(abs(lower + upper - 1), tail_budget(g$nu), label = label)
    # At t = 0, P(T <= 0) = P(Z + delta <= 0); at delta = 0, Student's t, which R's
    # central pt() gives to the last digits.
    if (g$t == 0) {
      expect_equal(lower, pnorm(-g$delta), tolerance = 1e-15, label = label)
    }
    if (g$delta == 0) {
      expect_equal(lower, pt(g$t, g$nu), tolerance = tail_budget(g$nu), label = label)
      expect_equal(upper, pt(g$t, g$nu, lower.tail = FALSE), tolerance = tail_budget(g$nu),
                   label = label)
    }
  }
  expect_identical(c(nct_cdf(5, 1, Inf), nct_cdf(5, 1, -Inf), nct_ccdf(5, 1, Inf)), c(1, 0, 0))
})

test_that("on 2 degrees of freedom the tails meet the closed form, sharp steps included", {
  # With nu = 2, x^2 is exponential: x has the density 2 x exp(-x^2), and integrating
  # E[pnorm(t x - delta)] by parts leaves a normal integral:
  #   P(T <= t) = pnorm(-delta) + t / sqrt(a) exp(-delta^2 / a) pnorm(t delta / sqrt(a)),
  # a = 2 + t^2. For |t| large the conditional probability steps from 1 to 0 over a width
  # 1 / |t| of x (t = delta = -1e4 puts the step at x = 1, within the bulk of x).
  closed <- function(delta, t) {
    a <- 2 + t * t
    pnorm(-delta) + t / sqrt(a) * exp(-delta * delta / a) * pnorm(t * delta / sqrt(a))
  }
  grid <- expand.grid(delta = c(-1e4, -20, -1, 0, 2, 25, 1e4),
                      t = c(-1e4, -30, -1, 0.5, 3, 40, 1e4))
  for (i in seq_len(nrow(grid))) {
    g <- grid[i, ]
    label <- sprintf("delta = %g, t = %g", g$delta, g$t)
    expected <- closed(g$delta, g$t)
    expect_lt(abs(nct_cdf(2, g$delta, g$t) - expected), 1e-14, label = label)
    expect_lt(abs(nct_ccdf(2, g$delta, g$t) - (1 - expected)), 1e-14, label = label)
  }
})

test_that("R's pt() with ncp agrees where it is accurate: few degrees of freedom, moderate delta, central tails", {
  # pt() sums a series to an absolute 1e-12 and loses its relative accuracy in small tails
  # and for large noncentralities (0.086 off at nu = 1999, delta = 73.56, t = 80, against
  # the reference above); here it is a cross-check only.
  grid <- expand.grid(nu = c(2, 5, 12, 30), delta = c(-2, 0.5, 3), t = c(-1, 0.5, 2, 4))
  for (i in seq_len(nrow(grid))) {
    g <- grid[i, ]
    expect_lt(abs(nct_cdf(g$nu, g$delta, g$t) - pt(g$t, g$nu, g$delta)), 1e-11,
              label = sprintf("nu = %g, delta = %g, t = %g", g$nu, g$delta, g$t))
  }
})

test_that("the quantile in t and the noncentrality match their references and invert the tails", {
  # /usr/bin/python3 tools/exposure_reference.py, sections "quantile" and "delta".
  quantiles <- read.table(header = TRUE, text = "
    nu delta p t
    2 1 0.999 43.841730609903481
    9 5.2 0.05 3.215760019395503
    19 -3 0.5 -3.0424095451408832
    99 16.4 0.95 19.21175086796588
    1999 104 0.99 108.62258680827008
    4 2 1e-06 -10.57483351582682
  ")
  for (i in seq_len(nrow(quantiles))) {
    k <- quantiles[i, ]
    expect_equal(nct_quantile(k$nu, k$delta, k$p), k$t, tolerance = 1e-13,
                 label = sprintf("the %g-quantile at nu = %g, delta = %g", k$p, k$nu, k$delta))
  }
  deltas <- read.table(header = TRUE, text = "
    nu t p delta
    2 3 0.95 0.030716276039180409
    9 -1 0.05 0.71511571546621746
    14 4.2 0.5 4.115783590961141
    99 20 0.99 15.961000192826386
    1999 -90 0.025 -86.586603069779512
    5 0.5 1e-06 5.289631557159608
  ")
  for (i in seq_len(nrow(deltas))) {
    k <- deltas[i, ]
    # delta near 0 (the first row) is held to 1e-13 of the larger of |delta| and 1.
    got <- nct_delta(k$nu, k$t, k$p)
    expect_lt(abs(got - k$delta) / max(1, abs(k$delta)), 1e-13,
              label = sprintf("delta at nu = %g, t = %g, p = %g: %.17g", k$nu, k$t, k$p, got))
  }
  # Round trips over a grid, each tail at its own end: the quantile's tail is p, and the
  # noncentrality found at that quantile is delta again.
  grid <- expand.grid(nu = c(2, 9, 300, 1e5), delta = c(-100, -3, 0, 2, 1000),
                      p = c(1e-10, 0.001, 0.3, 0.95, 1 - 1e-9))
  for (i in seq_len(nrow(grid))) {
    g <- grid[i, ]
    label <- sprintf("nu = %g, delta = %g, p = %g", g$nu, g$delta, g$p)
    q <- nct_quantile(g$nu, g$delta, g$p)
    tail <- if (g$p <= 0.5) nct_cdf(g$nu, g$delta, q) / g$p else
      nct_ccdf(g$nu, g$delta, q) / (1 - g$p)
    expect_lt(abs(tail - 1), 1e-11, label = label)
    expect_lt(abs(nct_delta(g$nu, q, g$p) - g$delta) / max(1, abs(g$delta)), 1e-10,
              label = label)
  }
})
