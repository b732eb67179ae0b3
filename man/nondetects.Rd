\name{nondetects}
\alias{nondetects}
\title{Samples with Values Below a Detection Limit}
\description{
  A measurement reported only as below a detection limit (\samp{<0.5}) is a non-detect.
  \code{\link{land_ci}}, \code{\link{percentile_ci}} and \code{\link{exceedance_ci}} take
  such samples through their argument \code{censored}, a logical vector beside \code{x}
  that is \code{TRUE} where \code{x[i]} is a detection limit rather than a value, as R's
  packages for censored data write them. Land's limits are exact for a complete lognormal
  sample; with non-detects no exact method is known, so the limits are approximate, and
  every such result warns that they are. A simulation of their coverage, in
  \file{doc/non-detects.md} of the sources, chose the default method.
}
\details{
  \strong{The sample.} Detection limits may differ from value to value, and a non-detect
  may lie above every detected value. Every value and limit must be positive and finite,
  at least 3 values detected and the detected values not all equal; otherwise the error
  names \code{x}. Missing values or flags are dropped, with their partners, when
  \code{na.rm = TRUE}. With no \code{TRUE} in \code{censored} the result is exactly the
  one without it, Land's exact limits and all. A hypothesised mean \code{mu} cannot be
  tested with non-detects.

  \strong{The censored fit.} The logarithms are taken as normal
  \eqn{(\mu, \sigma)}{(mu, sigma)}, each non-detect left-censored at the logarithm of its
  limit, and fitted by maximum likelihood: Newton's method in
  \eqn{(\mu, \log\sigma)}{(mu, log sigma)} from the robust ROS fit, with a line search,
  to within rounding of the maximum. It is the fit of
  \code{survival::survreg(Surv(log(x), !censored, type = "left") ~ 1, dist = "gaussian")}.
  Whatever the method of the limits, the result carries it in \code{fit}, and the estimate
  is that of the fit: \eqn{\exp(\mu + \sigma^2/2)}{exp(mu + sigma^2/2)} for the mean,
  \eqn{\exp(\mu + z_p\sigma)}{exp(mu + z_p sigma)} for the percentile,
  \eqn{\Phi((\mu - \log L)/\sigma)}{pnorm((mu - log L)/sigma)} for the fraction above
  \eqn{L}.

  \strong{Robust ROS.} Regression on order statistics with the plotting positions of
  Helsel and Cohn (1988) for several limits: the detected logarithms are regressed on the
  normal quantiles of their positions, and each non-detect is imputed from the line at its
  own position, below its limit; the detected values are kept.

  \strong{The methods of the limits.}
  \describe{
    \item{\code{"mle-bootstrap"} (the default)}{\code{replicates} samples of the same
      design are drawn from the fit (each position keeping its detection limit: a
      non-detect its own, a detected value the largest limit at or below it) and each is
      refitted; the refits give generalized pivotal quantities of \eqn{\mu}{mu} and
      \eqn{\sigma}{sigma}, and the limits are quantiles of the statistic at them. Without
      non-detects these pivots are those of Krishnamoorthy and Mathew (2003). The draws
      come from the MRG32k3a generator (L'Ecuyer 1999), stream \code{seed} (L'Ecuyer,
      Simard, Chen and Kelton 2002), computed in R exactly as the native library computes
      it, so that R's limits are the library's to rounding; R's own random numbers are
      not touched. \code{mc.error} gives the Monte Carlo standard error of each limit,
      which shrinks as \eqn{1/\sqrt{B}}{1/sqrt(B)} in the replicates \eqn{B}.}
    \item{\code{"ros-land"}}{Land's exact limits (the noncentral t limits of the
      percentile and the exceedance fraction) of the sample completed by robust ROS. It
      treats the imputed values as measured, so its limits are too narrow, more so as
      \eqn{\sigma}{sigma} and the share of non-detects grow.}
  }
  In the simulation (samples of 8 to 50, \eqn{\sigma}{sigma} from 0.5 to 2.5, up to half
  the values non-detects at one limit or three) the bootstrap's 95\% upper limits covered
  the mean in 93.2\% to 98\% of samples and the 95th percentile in 94\% to 97.5\%; those of
  ROS-Land fell to 81\% and 83\%, and substituting half the detection limit, which the
  package does not offer, did worse still.

  \strong{The warnings.} Each result with non-detects warns, with a condition of class
  \code{"velbrook_approximate"}, that its limits are approximate, and more strongly when
  more than half the values are non-detects: the limits then rest mostly on the lognormal
  model below the detection limits. A limit that cannot be computed (a fit that does not
  converge, too many bootstrap samples that cannot be fitted) is \code{NA} with a warning
  that says why.
}
\references{
  Helsel, D. R. and Cohn, T. A. (1988). Estimation of descriptive statistics for multiply
  censored water quality data. \emph{Water Resources Research} \bold{24}, 1997--2004.

  Helsel, D. R. (2012). \emph{Statistics for Censored Environmental Data Using Minitab
  and R}, 2nd edition. Wiley.

  Krishnamoorthy, K. and Mathew, T. (2003). Inferences on the means of lognormal
  distributions using generalized p-values and generalized confidence intervals.
  \emph{Journal of Statistical Planning and Inference} \bold{115}, 103--121.

  L'Ecuyer, P. (1999). Good parameters and implementations for combined multiple
  recursive random number generators. \emph{Operations Research} \bold{47}, 159--164.

  L'Ecuyer, P., Simard, R., Chen, E. J. and Kelton, W. D. (2002). An object-oriented
  random-number package with many long streams and substreams. \emph{Operations Research}
  \bold{50}, 1073--1075.
}
\seealso{\code{\link{land_ci}}, \code{\link{percentile_ci}}, \code{\link{exceedance_ci}}.}
\examples{
# Four non-detects at three limits (<1, <1, <3, <10), one above every detected value
x <- c(1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10)
nd <- c(TRUE, TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, TRUE)
r <- land_ci(x, censored = nd, alternative = "less")
r
r$fit

# The same limits again for the same seed; the approximate-limits warning muffled
withCallingHandlers(
  percentile_ci(x, censored = nd, seed = 42)$conf.int,
  velbrook_approximate = function(w) invokeRestart("muffleWarning"))

# ROS-Land, the exact limits of the completed sample
exceedance_ci(x, limit = 5, censored = nd, method = "ros-land")
}
\keyword{htest}
