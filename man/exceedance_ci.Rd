\name{exceedance_ci}
\alias{exceedance_ci}
\alias{exceedance_ci_summary}
\title{Exact Confidence Limits for the Exceedance Fraction of a Lognormal Population}
\description{
  The exceedance fraction of a limit, the share of a lognormal population that lies above
  it, estimated from a sample of positive values or from the summaries of its logarithms,
  with exact confidence limits from the noncentral t distribution. The result prints like
  \code{\link[stats]{t.test}}.
}
\usage{
exceedance_ci(x, limit, conf.level = 0.95,
              alternative = c("less", "greater", "two.sided"), na.rm = FALSE,
              censored = NULL, method = c("mle-bootstrap", "ros-land"), seed = 1,
              replicates = 5000)

exceedance_ci_summary(n, meanlog, sdlog, limit, conf.level = 0.95,
                      alternative = c("less", "greater", "two.sided"))
}
\arguments{
  \item{x}{a numeric vector of positive, finite observations, at least three of them and
    not all equal.}
  \item{limit}{the exposure limit, on the scale of the data: a single positive finite
    number.}
  \item{conf.level}{the confidence level, a single number strictly between 0 and 1.}
  \item{alternative}{\code{"less"} (the default) for the upper limit alone, giving
    \eqn{[0, U]}, \code{"greater"} for the lower limit alone, giving \eqn{[L, 1]}, or
    \code{"two.sided"} (alias \code{"two-sided"}) for the equal-tailed interval. May be
    abbreviated.}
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
  The exceedance fraction of a limit \eqn{L} is
  \eqn{\Phi((\mu - \log L)/\sigma)}{pnorm((mu - log L)/sigma)}, estimated by
  \eqn{\Phi((\bar y - \log L)/s)}{pnorm((ybar - log L)/s)} with \eqn{\bar y} and \eqn{s}
  the mean and standard deviation of the logarithms. The statistic
  \eqn{t = \sqrt{n}(\bar y - \log L)/s}{t = sqrt(n) (ybar - log L)/s} has the noncentral t
  distribution on \eqn{n - 1} degrees of freedom with noncentrality
  \eqn{\delta = \sqrt{n}(\mu - \log L)/\sigma}{delta = sqrt(n) (mu - log L)/sigma}, so the
  fraction is \eqn{\Phi(\delta/\sqrt{n})}{pnorm(delta/sqrt(n))}. The upper limit at level
  \eqn{q} is \eqn{\Phi(\delta_U/\sqrt{n})}{pnorm(delta_U/sqrt(n))}, where \eqn{\delta_U}
  solves \eqn{P(T \le t \mid \delta_U) = 1 - q}{P(T <= t | delta_U) = 1 - q}; the lower
  limit solves the same equation at \eqn{q}; the equal-tailed interval at
  \code{conf.level} is the pair of one-sided limits at \code{(1 + conf.level)/2}. The
  limits are exact for every \eqn{n}, \eqn{\mu} and \eqn{\sigma}. The noncentral t is
  computed as described in \code{\link{tolerance_factor}}, and \eqn{\delta} is found by
  \code{\link[stats]{uniroot}} on the logarithm of the tail that holds the level, so that
  a small fraction keeps its relative accuracy.

  The two statistics answer one question from two sides: the upper limit \eqn{U} of the
  exceedance fraction of \eqn{L} is the \eqn{u} for which the upper limit, at the same
  confidence, of the \eqn{(1 - u)}-quantile is \eqn{L} (\code{\link{percentile_ci}}). In
  particular the upper limit of the fraction is below 5\% exactly when the upper
  tolerance limit of the 95th percentile is below \eqn{L}.

  \code{exceedance_ci_summary(length(x), mean(log(x)), sd(log(x)), limit, ...)} gives
  the same result as \code{exceedance_ci(x, limit, ...)}. The confidence statement prints
  as \samp{95 percent upper confidence limit for the fraction above 12: 0.3344}.
}
\value{
  A list of class \code{c("land_htest", "htest")} with components \code{parameter} (the
  sample size \code{"n"}), \code{conf.int} (with attribute \code{"conf.level"}; the open
  end of a one-sided interval is 0 or 1), \code{estimate} (named \code{"fraction above
  L"}), \code{alternative}, \code{method}, \code{data.name} (with the limit),
  \code{quantity} (what the limits bound, as printed), \code{limit}, \code{meanlog} and
  \code{sdlog}.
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
  \code{\link{percentile_ci}}, \code{\link{tolerance_factor}},
  \code{\link{en689_test}}.}
\examples{
# The share of exposures above 12, with its 95\% upper limit
exceedance_ci(concentrations, limit = 12)

# An equal-tailed 90\% interval
exceedance_ci(concentrations, limit = 12, conf.level = 0.9, alternative = "two.sided")$conf.int

# From published summaries of the logarithms
exceedance_ci_summary(n = 15, meanlog = 2.0767, sdlog = 0.4272, limit = 20)

# The upper limit of the fraction above L is u where the upper limit of the
# (1 - u)-quantile is L
u <- exceedance_ci(concentrations, limit = 20)$conf.int[2]
percentile_ci(concentrations, p = 1 - u)$conf.int[2]
# With values below detection limits (approximate limits, with a warning)
x <- c(1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10)
nd <- c(TRUE, TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, TRUE)
exceedance_ci(x, limit = 5, censored = nd)$conf.int
}
\keyword{htest}
