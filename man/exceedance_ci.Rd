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
              alternative = c("less", "greater", "two.sided"), na.rm = FALSE)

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
}
\seealso{\code{\link{percentile_ci}}, \code{\link{tolerance_factor}},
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
}
\keyword{htest}
