# Expectations over the chi law of x = s / sigma, the ratio of a sample's standard deviation
# to the population's: with nu degrees of freedom, nu x^2 is chi-squared on nu, so x has the
# density 2 nu x dchisq(nu x^2, nu). The power of Land's test and the noncentral t
# distribution are both of the form E[g(x)] with g a conditional probability, and both are
# integrated here.

# The integral of g(x) times the density of x from ends[1] to ends[length(ends)], in pieces
# between successive ends: each piece is integrated by stats::integrate, asked for rel.tol
# and for its share of abs.tol. A piece whose quadrature stops short of its tolerance is
# passed to stopped(fit) with the fit, and its value still counts.
chi_mixture <- function(g, nu, ends, rel.tol, abs.tol, stopped) {
  integrand <- function(x) 2 * nu * x * stats::dchisq(nu * x * x, nu) * g(x)
  pieces <- length(ends) - 1L
  total <- 0
  for (i in seq_len(pieces)) {
    fit <- stats::integrate(integrand, ends[i], ends[i + 1L], rel.tol = rel.tol,
                            abs.tol = abs.tol / pieces, subdivisions = 200L,
                            stop.on.error = FALSE)
    if (fit$message != "OK") {
      stopped(fit)
    }
    total <- total + fit$value
  }
  total
}
