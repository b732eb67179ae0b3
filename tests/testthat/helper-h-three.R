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
