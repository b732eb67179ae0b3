# Land's H for three observations, H(3, s, P), from the closed form of the tilted t with two
# degrees of freedom: sin(theta) has a truncated exponential density, so Land's equation needs
# no quadrature and can be solved here independently of the package. log P and log(1 - P)
# are given separately, so that levels within 1e-300 of 0 or 1 keep their digits.
h_three_log <- function(s, log_p, log_q) {
  a <- 2 * s^2 / 3
  g <- function(x) {
    r <- sqrt(x^2 + a)
    l1 <- log_p - 1.5 * r
    l2 <- log_q + 1.5 * r
    m <- pmax(l1, l2)
    x + (m + log(exp(l1 - m) + exp(l2 - m))) / 1.5
  }
  root <- uniroot(g, c(-3000, 3000), tol = 1e-15, maxiter = 5000)$root
  (-root - s^2 / 2) * sqrt(2) / s
}

h_three <- function(s, p) h_three_log(s, log(p), log1p(-p))

# Land's exact p-values for three observations in closed form, independently of the
# package. With x0 = ybar - log(mu), A = 2 s^2 / 3, r0 = sqrt(x0^2 + A) and u0 = x0 / r0,
# u = sin(theta) has the density e^(c u) on (-1, 1) with c = -3 r0 / 2, so
#   P(u < u0) = (1 - e^(c (1 + u0))) / (1 - e^(2c)),
#   P(u > u0) = (e^(|c| (1 - u0)) - 1) / (e^(2 |c|) - 1),
# the p-values for "less" and "greater", evaluated on the log scale, with 1 + u0 and 1 - u0
# formed without cancellation.
p_three <- function(ybar, s, mu) {
  a <- 2 * s^2 / 3
  x0 <- ybar - log(mu)
  r0 <- sqrt(x0^2 + a)
  k <- 1.5 * r0
  one_plus <- if (x0 < 0) a / (r0 * (r0 - x0)) else 1 + x0 / r0
  one_minus <- if (x0 > 0) a / (r0 * (r0 + x0)) else 1 - x0 / r0
  log_one_minus_exp <- function(z) log(-expm1(-z))  # log(1 - e^-z), z > 0
  log_expm1 <- function(z) z + log_one_minus_exp(z)  # log(e^z - 1), z > 0
  c(less = exp(log_one_minus_exp(k * one_plus) - log_one_minus_exp(2 * k)),
    greater = exp(log_expm1(k * one_minus) - log_expm1(2 * k)))
}
