\name{land_ci}
\alias{land_ci}
\title{Land's Exact Confidence Interval for a Lognormal Mean}
\description{
  Exact confidence limits for the arithmetic mean \eqn{\exp(\mu + \sigma^2/2)} of a
  lognormal population from a sample of positive values, by Land's method. The result
  prints like \code{\link[stats]{t.test}}.
}
\usage{
land_ci(x, conf.level = 0.95, alternative = c("two.sided", "less", "greater"),
        na.rm = FALSE)
}
\arguments{
  \item{x}{a numeric vector of positive, finite observations, at least three of them and
    not all equal.}
  \item{conf.level}{the confidence level, a single number strictly between 0 and 1.}
  \item{alternative}{\code{"two.sided"} for the equal-tailed two-sided interval,
    \code{"less"} for the upper limit alone, giving \eqn{(0, U]}, or \code{"greater"} for
    the lower limit alone, giving \eqn{[L, \infty)}. May be abbreviated.}
  \item{na.rm}{if \code{TRUE}, missing values are dropped before the computation; if
    \code{FALSE} (the default) they are an error.}
}
\details{
  With \eqn{\bar y} and \eqn{s} the mean and standard deviation of the logarithms of the
  \eqn{n} observations, the upper limit at level \eqn{q} is
  \deqn{\exp(\bar y + s^2/2 + s H_q / \sqrt{n - 1})}{exp(ybar + s^2/2 + s * H_q / sqrt(n - 1))}
  and the lower limit at level \eqn{q} uses \eqn{H_{1-q}} in the same formula, where
  \eqn{H_p} is Land's H (see \code{\link{land_h}}). The two-sided interval at level
  \code{conf.level} is equal-tailed: its limits are the one-sided limits at level
  \code{1 - (1 - conf.level)/2}, so its lower limit lies below the one-sided lower limit
  and its upper limit above the one-sided upper limit at the same \code{conf.level}.

  The point estimate reported is the minimum-variance unbiased estimator of the mean,
  \eqn{\exp(\bar y) g_n(s^2/2)}{exp(ybar) g_n(s^2/2)}, with Finney's function
  \eqn{g_n(t) = {}_0F_1((n-1)/2; (n-1)^2 t / (2n))}{g_n(t) = 0F1(; (n-1)/2; (n-1)^2 t / (2n))}.
  It is slightly smaller than the plug-in value \eqn{\exp(\bar y + s^2/2)}{exp(ybar + s^2/2)}.

  For very skewed samples at extreme levels Land's equation may have no root within the
  method's search; the affected limit is then \code{NA} and a warning says so.

  \code{\link{land_ci_summary}} gives the same result from the sample size, mean and
  standard deviation of the logarithms.
}
\value{
  A list of class \code{"htest"} with components
  \item{parameter}{the sample size, named \code{"n"}.}
  \item{conf.int}{the confidence interval, with attribute \code{"conf.level"}.}
  \item{estimate}{the minimum-variance unbiased estimate of the mean, named
    \code{"mean (minimum-variance unbiased)"}.}
  \item{alternative}{the kind of interval, as given by \code{alternative}.}
  \item{method}{a description of the method.}
  \item{data.name}{the name of the data.}
  \item{meanlog, sdlog}{the mean and standard deviation (divisor \eqn{n - 1}) of the
    logarithms of the observations.}
}
\references{
  Land, C. E. (1971). Confidence intervals for linear functions of the normal mean and
  variance. \emph{Annals of Mathematical Statistics} \bold{42}, 1187--1205.

  Finney, D. J. (1941). On the distribution of a variate whose logarithm is normally
  distributed. \emph{Journal of the Royal Statistical Society, Supplement} \bold{7},
  155--161.
}
\seealso{
  \code{\link{land_ci_summary}}, \code{\link{land_h}}, \code{\link{concentrations}}.
}
\examples{
# Two-sided 95\% interval and the 95\% upper limit for the bundled example
land_ci(concentrations)
land_ci(concentrations, alternative = "less")

# A 90\% lower limit
land_ci(concentrations, conf.level = 0.90, alternative = "greater")$conf.int

# Missing values must be dropped explicitly
land_ci(c(concentrations, NA), na.rm = TRUE)$conf.int
}
\keyword{htest}
