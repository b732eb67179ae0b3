\name{land_ci}
\alias{land_ci}
\alias{print.land_htest}
\title{Land's Exact Confidence Interval for a Lognormal Mean}
\description{
  Exact confidence limits for the arithmetic mean \eqn{\exp(\mu + \sigma^2/2)} of a
  lognormal population from a sample of positive values, by Land's method, with Land's
  exact test of a hypothesised mean. The result prints like \code{\link[stats]{t.test}}.
}
\usage{
land_ci(x, conf.level = 0.95, alternative = c("two.sided", "less", "greater"),
        na.rm = FALSE, mu = NULL, censored = NULL,
        method = c("mle-bootstrap", "ros-land"), seed = 1, replicates = 5000)
}
\arguments{
  \item{x}{a numeric vector of positive, finite observations, at least three of them and
    not all equal.}
  \item{conf.level}{the confidence level, a single number strictly between 0 and 1.}
  \item{alternative}{\code{"two.sided"} for the equal-tailed two-sided interval,
    \code{"less"} for the upper limit alone, giving \eqn{(0, U]}, or \code{"greater"} for
    the lower limit alone, giving \eqn{[L, \infty)}. May be abbreviated;
    \code{"two-sided"}, the spelling of the Python package and SciPy, is an alias of
    \code{"two.sided"}.}
  \item{na.rm}{if \code{TRUE}, missing values are dropped before the computation; if
    \code{FALSE} (the default) they are an error.}
  \item{mu}{\code{NULL} (the default) for the interval alone, or the hypothesised mean of
    the lognormal population, on the scale of the data, a single positive finite number:
    the result then also carries Land's exact p-value for it (see Details).}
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
  The series is summed on the log scale, so that the estimate is right up to the largest
  double; a limit or an estimate beyond the range of double precision (its logarithm
  above 709.78, or below -708.40 where doubles lose digits) is returned as \code{Inf} (or
  0, or the subnormal number) with a warning that gives its logarithm.

  For very small samples at extreme levels (for example the upper limit for \eqn{n = 3}
  at a one-sided level of 0.9999, even for \code{sdlog} = 0.25) Land's equation may have
  no root within the method's search: the limit is beyond the method's reach. A lower
  limit at a level within \eqn{10^{-7}}{1e-7} of 1 needs a tail that the native
  routine does not resolve: the level is too extreme for the method's accuracy. Either way
  the affected limit is \code{NA} and a warning names the cause.

  At extreme skew the estimate can lie below the lower limit, for instance with
  \eqn{n = 3} and \eqn{s = 10}. This is no fault. The limits are built on
  \eqn{\bar y + s^2/2}{ybar + s^2/2}, while the unbiased estimate shrinks \eqn{s^2/2}
  towards 0 through Finney's \eqn{g_n}: for three observations \eqn{g_3(50)} is far
  smaller than \eqn{\exp(50)}{exp(50)}, because an unbiased estimate must average out over
  samples whose \eqn{s} is far larger or smaller than the true \eqn{\sigma}. The two
  answer different questions: the limits cover the mean with the stated probability, the
  estimate is right on average.

  \strong{Testing a hypothesised mean.} With \code{mu} given, the p-value is read off
  the limits exactly. For \code{alternative = "less"} (the mean is below \code{mu}) it
  is \eqn{1 - c^*}{1 - c*}, where \eqn{c^*}{c*} is the confidence level at which the
  upper limit equals \code{mu}; for \code{"greater"} it is \eqn{1 - c^*}{1 - c*} with the
  lower limit at \eqn{c^*}{c*} equal to \code{mu}; for \code{"two.sided"} it is twice the
  smaller of the two, at most 1. So \code{mu} lies outside the \eqn{1 - \alpha}
  interval of the same \code{alternative} exactly when the p-value is below
  \eqn{\alpha}. The level is found by a root search on its logit, each step costing one
  H (typically 10 to 20 steps, well under 0.1 s; levels within about \eqn{10^{-7}} of 0 or
  1 cost more for small \eqn{n}).

  \strong{Accuracy of the p-value.} A p-value is returned as a number only where it is
  resolved to \eqn{10^{-6}}{1e-6} relative; elsewhere it is a bound or \code{NA}, with a
  warning that names the cause. Measured against the exact p-values (from the definition
  in 40-digit arithmetic, over \eqn{n} from 3 to \eqn{10^4}{1e4} and \code{sdlog} from
  \eqn{10^{-12}}{1e-12} to 20), the numbers returned are right to
  \eqn{5 \times 10^{-9}}{5e-9} relative or better when \code{mu} lies above the estimate
  (p-values down to \eqn{10^{-14}}{1e-14}), to \eqn{5 \times 10^{-8}}{5e-8} below it, and
  to \eqn{10^{-9}}{1e-9} at \code{sdlog} of \eqn{10^{-3}}{1e-3} and below; every bound
  returned held. The limits of the method:
  \itemize{
    \item When \code{mu} lies below the estimate, the lower limit that meets it has its
      tail accumulated up towards 1 by the native routine, with an absolute error of
      about \eqn{3 \times 10^{-16}}{3e-16} for small samples, growing with \eqn{n} and
      \eqn{s} (up to about \eqn{10^{-11}}{1e-11} at \eqn{n = 10^5}{n = 1e5}, \eqn{s = 20}).
      A small p-value there is sought only down to the tail at which a bound of that
      error, \eqn{5 \times 10^{-15} (1 + s/5)(1 + n/100)}{5e-15 (1 + s/5)(1 + n/100)}, is
      half the resolution, and not below \eqn{10^{-7}}{1e-7}, the smallest tail the native
      routine resolves there: \eqn{1.1 \times 10^{-7}}{1.1e-7} for small samples. Below
      it the p-value returned is that tail (twice it for \code{"two.sided"}), as a bound
      the exact p-value lies below, and the warning says that the p-value lies at a level
      too extreme for the accuracy of Land's method.
    \item The native routine takes levels whose tails are multiples of
      \eqn{2^{-53}}{2^-53}; between such levels the p-value is interpolated. Where they
      lie too far apart for that (p-values below about \eqn{10^{-13}}{1e-13} when
      \code{mu} lies above the estimate) the p-value is bounded by the nearer level at
      which the limit is still short of \code{mu}, with the same warning. Below
      \eqn{2^{-53}}{2^-53}, or where the limits leave the method's reach before they meet
      \code{mu} (extreme skew, small \eqn{n}), the bound is the smallest level at which
      the limit was still computed and short of \code{mu}, and the warning says that the
      p-value lies beyond the reach of Land's method.
    \item The limits are found to about \eqn{10^{-14}}{1e-14} on the log scale, which a
      very small \code{sdlog} turns into a large error in the level. Where the tilt of
      the distribution behind the test is small enough, the p-value is computed instead
      from Student's t with a correction of known error (below \eqn{10^{-10}}{1e-10}
      relative), which stays right however small \code{sdlog} is; otherwise, and where
      the rounding of \code{log(mu)} and the mean of the logarithms alone moves the
      p-value by more than the resolution (they agree to their last digits against a
      tiny \code{sdlog}), it is \code{NA}, with a warning that \code{sdlog} is too small
      for the precision of the limits. For \eqn{n} of a few thousand or more this leaves
      a range of \code{sdlog} (around \eqn{10^{-6}}{1e-6} at \eqn{n = 10^4}{n = 1e4})
      where the p-value is \code{NA}.
    \item At very large \eqn{n} the rounding of \code{log(mu)} moves the test statistic by
      \eqn{\sqrt{n}} times the double precision: the p-value is right to about
      \eqn{2 \times 10^{-7}}{2e-7} at \eqn{n = 10^{15}}{n = 1e15}.
    \item With few observations, a tiny \code{sdlog} and \code{mu} many standard errors
      from the estimate, the limit that meets \code{mu} has \eqn{u = x/r} within about
      \eqn{10^{-10}}{1e-10} of an end of its range, which Land's equation forms in double
      precision; the tail there moves by \eqn{\nu/2} times the double precision over
      \eqn{1 - |u|}, relative. Where that exceeds the resolution the p-value is \code{NA},
      with a warning that says so (for example
      \code{land_ci_summary(3, 0, 1.78e-5, alternative = "less", mu = 148.4)}, among the
      examples below).
  }
  A bound has class \code{c("land_htest", "htest")}, its \code{p.value.bound} is
  \code{"below"} or \code{"above"} (for a p-value near 1), and it prints as
  \samp{p-value < bound} (or \samp{>}); the p-value itself is a plain number.

  \strong{Printing.} The confidence statement says what the limits are: a one-sided
  result prints its one limit, as \samp{95 percent upper confidence limit for the mean:
  10.95848} (\code{"less"}) or \samp{95 percent lower confidence limit for the mean: ...}
  (\code{"greater"}), and a two-sided one prints \samp{95 percent equal-tailed
  confidence interval for the mean:} with its two limits below. Without \code{mu} there
  is no hypothesis, so the result prints no \samp{alternative hypothesis} line, and the
  method reads \samp{Land's exact confidence interval}; with \code{mu} it reads
  \samp{Land's exact test and confidence interval}.

  \code{\link{land_ci_summary}} gives the same result from the sample size, mean and
  standard deviation of the logarithms.
}
\value{
  A list of class \code{c("land_htest", "htest")} with components
  \item{parameter}{the sample size, named \code{"n"}.}
  \item{p.value}{with \code{mu} given, Land's exact p-value, a bound or \code{NA} (see
    Details).}
  \item{null.value}{with \code{mu} given, \code{mu}, named \code{"mean"}.}
  \item{p.value.bound}{present only when the p-value is a bound: \code{"below"} or
    \code{"above"}, the side on which the exact p-value lies.}
  \item{conf.int}{the confidence interval, with attribute \code{"conf.level"}.}
  \item{estimate}{the minimum-variance unbiased estimate of the mean, named
    \code{"mean (minimum-variance unbiased)"}.}
  \item{alternative}{the kind of interval, as given by \code{alternative}; with
    \code{mu}, also the alternative hypothesis.}
  \item{method}{a description of the method.}
  \item{data.name}{the name of the data.}
  \item{meanlog, sdlog}{the mean and standard deviation (divisor \eqn{n - 1}) of the
    logarithms of the observations.}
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
\references{
  Land, C. E. (1971). Confidence intervals for linear functions of the normal mean and
  variance. \emph{Annals of Mathematical Statistics} \bold{42}, 1187--1205.

  Finney, D. J. (1941). On the distribution of a variate whose logarithm is normally
  distributed. \emph{Journal of the Royal Statistical Society, Supplement} \bold{7},
  155--161.
}
\seealso{\code{\link{nondetects}} for samples with values below a detection limit;
  
  \code{\link{land_ci_summary}}, \code{\link{land_h}}, \code{\link{concentrations}}.
}
\examples{
# Two-sided 95\% interval and the 95\% upper limit for the bundled example
land_ci(concentrations)
land_ci(concentrations, alternative = "less")

# A 90\% lower limit
land_ci(concentrations, conf.level = 0.90, alternative = "greater")$conf.int

# Is the mean below an action level of 12?
land_ci(concentrations, alternative = "less", mu = 12)

# Missing values must be dropped explicitly
land_ci(c(concentrations, NA), na.rm = TRUE)$conf.int

# "two-sided" is taken for "two.sided"
land_ci(concentrations, alternative = "two-sided")$conf.int

# A p-value the method cannot resolve is NA, with a warning naming the cause
land_ci_summary(3, 0, 1.78e-5, alternative = "less", mu = 148.4)$p.value
# Values below a detection limit: <1, <1, <3 and <10 (approximate limits, with a warning)
x <- c(1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10)
nd <- c(TRUE, TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, TRUE)
land_ci(x, censored = nd, alternative = "less")
land_ci(x, censored = nd, alternative = "less", method = "ros-land")$conf.int
}
\keyword{htest}
