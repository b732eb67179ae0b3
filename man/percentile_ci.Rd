\name{percentile_ci}
\alias{percentile_ci}
\alias{percentile_ci_summary}
\title{Exact Confidence Limits for a Lognormal Percentile}
\description{
  The \code{p}-quantile \eqn{\exp(\mu + z_p \sigma)}{exp(mu + z_p sigma)} of a lognormal
  population (the 95th percentile by default), estimated from a sample of positive values
  or from the summaries of its logarithms, with exact confidence limits from the
  noncentral t distribution. The upper limit at 95\% of the 95th percentile is the upper
  tolerance limit that exposure assessments report. The result prints like
  \code{\link[stats]{t.test}}.
}
\usage{
percentile_ci(x, p = 0.95, conf.level = 0.95,
              alternative = c("less", "greater", "two.sided"), na.rm = FALSE,
              censored = NULL, method = c("mle-bootstrap", "ros-land"), seed = 1,
              replicates = 5000)

percentile_ci_summary(n, meanlog, sdlog, p = 0.95, conf.level = 0.95,
                      alternative = c("less", "greater", "two.sided"))
}
\arguments{
  \item{x}{a numeric vector of positive, finite observations, at least three of them and
    not all equal.}
  \item{p}{the level of the percentile, a single number strictly between 0 and 1.}
  \item{conf.level}{the confidence level, a single number strictly between 0 and 1.}
  \item{alternative}{\code{"less"} (the default) for the upper limit alone, giving
    \eqn{(0, U]}, \code{"greater"} for the lower limit alone, giving
    \eqn{[L, \infty)}, or \code{"two.sided"} (alias \code{"two-sided"}) for the
    equal-tailed interval. May be abbreviated.}
  \item{na.rm}{if \code{TRUE}, missing values are dropped first; if \code{FALSE} (the
    default) they are an error.}
  \item{censored}{\code{NULL} (the default) or a logical vector as long as \code{x}:
    \code{TRUE} where \code{x[i]} is not a value but a detection limit, the value lying
    below it (a non-detect, reported as \samp{<0.5}). Limits may differ from value to
    value. With any \code{TRUE} the limits are approximate (see \link{nondetects}); with
    none the result is exactly that without \code{censored}.}
  \item{method}{with non-detects, how the limits are computed: \code{"mle-bootstrap"} (the
    default), a parametric bootstrap of the censored maximum likelihood fit, or
    \code{"ros-land"}, the exact limits of the sample completed by robust regression on
    order statistics. May be abbreviated. Not used without non-detects.}
  \item{seed}{the bootstrap's stream of random numbers, a whole number from 0 to
    \eqn{2^{53}}{2^53}: the same seed gives the same limits, here and in the native
    library. R's own random number generator is neither used nor changed.}
  \item{replicates}{the bootstrap's number of replicates, a whole number from 100 to
    \eqn{10^7}{1e7}.}
  \item{n}{the sample size, a single whole number from 3 to \eqn{2^{53}}{2^53}.}
  \item{meanlog}{the mean of the logarithms of the observations, a single finite number.}
  \item{sdlog}{the standard deviation of the logarithms (divisor \code{n - 1}), a single
    positive finite number.}
}
\details{
  With \eqn{\bar y} and \eqn{s} the mean and standard deviation of the logarithms of the
  \eqn{n} observations, the estimate is \eqn{\exp(\bar y + z_p s)}{exp(ybar + z_p s)} and
  the upper limit at level \eqn{q} is
  \deqn{\exp(\bar y + s\, t'_q(n - 1, z_p \sqrt{n}) / \sqrt{n}),}{exp(ybar + s t'_q(n - 1, z_p sqrt(n)) / sqrt(n)),}
  with \eqn{t'_q(\nu, \delta)}{t'_q(nu, delta)} the \eqn{q}-quantile of the noncentral t
  distribution, that is \eqn{\exp(\bar y + K s)}{exp(ybar + K s)} with \eqn{K} =
  \code{\link{tolerance_factor}(n, p, q)}. The lower limit at level \eqn{q} uses the
  quantile at \eqn{1 - q}; the equal-tailed interval at \code{conf.level} is the pair of
  one-sided limits at \code{(1 + conf.level)/2}. The limits are exact: the upper one lies
  above the true percentile with probability \code{conf.level} for every \eqn{n},
  \eqn{\mu} and \eqn{\sigma}. The noncentral t is computed as described in
  \code{\link{tolerance_factor}}, to about \eqn{10^{-15}}{1e-15} relative; a limit beyond
  the range of double precision is returned as \code{Inf} (or 0) with a warning that
  gives its logarithm.

  \code{percentile_ci_summary(length(x), mean(log(x)), sd(log(x)), ...)} gives the same
  result as \code{percentile_ci(x, ...)}.

  The confidence statement prints as \samp{95 percent upper confidence limit for the 95th
  percentile: 23.81}, naming the side, the level and the percentile.
}
\value{
  A list of class \code{c("land_htest", "htest")} with components
  \item{parameter}{the sample size, named \code{"n"}.}
  \item{conf.int}{the limits, with attribute \code{"conf.level"}; the open end of a
    one-sided interval is 0 or \code{Inf}.}
  \item{estimate}{the estimate \eqn{\exp(\bar y + z_p s)}{exp(ybar + z_p s)}, named for the
    percentile (\code{"95th percentile"}).}
  \item{alternative}{the alternative, as matched.}
  \item{method}{the method, in words.}
  \item{data.name}{the data, as written in the call, or the summaries.}
  \item{quantity}{what the limits bound, as printed (\code{"95th percentile"}).}
  \item{p}{the level of the percentile.}
  \item{meanlog, sdlog}{the mean and standard deviation of the logarithms.}
  With non-detects the estimate is that of the censored maximum likelihood fit,
  \code{meanlog} and \code{sdlog} are those the limits came from (of the completed sample
  for \code{"ros-land"}, of the fit for \code{"mle-bootstrap"}), and the list also has
  \item{fit}{the censored maximum likelihood fit of the logarithms, whatever the method: a
    list of \code{meanlog}, \code{sdlog} (divisor \eqn{n}) and \code{loglik}.}
  \item{censored.method}{the method that gave the limits.}
  \item{nondetects}{the number of non-detects.}
  \item{mc.error}{for \code{"mle-bootstrap"}, the Monte Carlo standard errors of the lower
    and upper limits (0 at an open end).}
  \item{replicates, seed}{for \code{"mle-bootstrap"}, the bootstrap's replicates and seed.}
}
\seealso{\code{\link{nondetects}} for samples with values below a detection limit;
  \code{\link{tolerance_factor}}, \code{\link{exceedance_ci}},
  \code{\link{en689_test}}, \code{\link{land_ci}} for the mean.}
\examples{
# The 95th percentile of the bundled concentrations and its 95\% upper limit
percentile_ci(concentrations)

# The median with an equal-tailed 90\% interval
percentile_ci(concentrations, p = 0.5, conf.level = 0.9, alternative = "two.sided")

# From published summaries of the logarithms
percentile_ci_summary(n = 15, meanlog = 2.0767, sdlog = 0.4272)$conf.int

# The upper limit is the upper tolerance limit
y <- log(concentrations)
exp(mean(y) + tolerance_factor(15, 0.95, 0.95) * sd(y))
# With values below detection limits (approximate limits, with a warning)
x <- c(1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10)
nd <- c(TRUE, TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, TRUE)
percentile_ci(x, censored = nd)$conf.int
}
\keyword{htest}
