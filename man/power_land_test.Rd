\name{power_land_test}
\alias{power_land_test}
\alias{print.land_power_htest}
\title{Exact Power, Sample Size and Detectable Ratio for Land's Test of a Lognormal Mean}
\description{
  The exact power of Land's test that a lognormal mean lies below (or above, or away from)
  a given value \eqn{\mu_0}, such as an action level; or the smallest sample size that
  reaches a given power; or the ratio of the true mean to \eqn{\mu_0} that the test
  detects with a given power. The result prints like that of
  \code{\link[stats]{power.t.test}}.
}
\usage{
power_land_test(n = NULL, sdlog, ratio = NULL, conf.level = 0.95, power = NULL,
                alternative = c("less", "greater", "two.sided"), sig.level = NULL,
                progress = getOption("velbrook.progress", interactive()))
}
\arguments{
  \item{n}{the sample size: whole numbers of at least 3 (a vector gives one power for
    each; a single number when \code{ratio} is computed), or \code{NULL} to compute the
    smallest sample size reaching \code{power}.}
  \item{sdlog}{the planning value of \eqn{\sigma}, the standard deviation of the
    logarithms of the observations: a single positive finite number.}
  \item{ratio}{the true mean over \eqn{\mu_0}, the mean under the null hypothesis: a
    single positive finite number, or \code{NULL} to compute the ratio nearest 1 that
    reaches \code{power}.}
  \item{conf.level}{the confidence level of the limit (of the equal-tailed interval for
    \code{"two.sided"}), a single number strictly between 0 and 1; the test has size
    \code{1 - conf.level}.}
  \item{power}{the power wanted, a single number strictly between 0 and 1, or
    \code{NULL} to compute the power of each \code{n}.}
  \item{alternative}{\code{"less"}: the test shows that the mean is below \eqn{\mu_0},
    that is the upper confidence limit at \code{conf.level} falls below \eqn{\mu_0};
    \code{"greater"}: it shows that the mean is above \eqn{\mu_0}, the lower limit
    lying above it; \code{"two.sided"}: it shows that the mean differs from \eqn{\mu_0},
    which lies outside the equal-tailed interval at \code{conf.level}. May be
    abbreviated; \code{"two-sided"} is an alias of \code{"two.sided"}.}
  \item{sig.level}{the size of the test, \code{1 - conf.level}, for those who give it
    as \code{\link[stats]{power.t.test}} takes it; \code{NULL} to use \code{conf.level}.
    Given with \code{conf.level}, the two must agree.}
  \item{progress}{\code{TRUE} to show, on a computation that runs for more than 2
    seconds (the option \code{velbrook.progress.delay} changes the wait), a line saying
    what is being computed (the power at which \code{n}, the bracket of the search) and
    how many values of \eqn{H} it has taken; as in \code{\link{land_h}}, by default the
    option \code{velbrook.progress}, else \code{TRUE} in interactive sessions only.}
}
\details{
  Exactly one of \code{n}, \code{power} and \code{ratio} must be \code{NULL}; that one is
  computed.

  \emph{The power.} With \eqn{\bar y}{ybar} and \eqn{s} the mean and standard deviation of the
  logarithms of \eqn{n} observations and \eqn{\nu = n - 1}, the upper limit at
  \code{conf.level} is \eqn{\exp(\bar y + s^2/2 + s H / \sqrt\nu)}{exp(ybar + s^2/2 + s H / sqrt(nu))},
  \eqn{H} being \code{land_h(n, s, conf.level)} (see \code{\link{land_h}}). It is below
  \eqn{\mu_0} exactly when
  \deqn{Z < c(s) = \left(\frac{\sigma^2}{2} - \log(\mathrm{ratio}) - \frac{s^2}{2} -
        \frac{s H}{\sqrt\nu}\right)\frac{\sqrt n}{\sigma},}{Z < c(s) = (sigma^2/2 - log(ratio) - s^2/2 - s H / sqrt(nu)) sqrt(n) / sigma,}
  where \eqn{Z = (\bar y - \mu)\sqrt n/\sigma}{Z = (ybar - mu) sqrt(n) / sigma} is standard
  normal and independent of \eqn{s}, and \eqn{\nu s^2/\sigma^2}{nu s^2 / sigma^2} is
  chi-squared with \eqn{\nu} degrees of freedom. The power for \code{"less"} is therefore
  the one-dimensional integral \eqn{E[\Phi(c(s))]} over the distribution of \eqn{s}; it
  depends on the true mean, \eqn{\sigma} and \eqn{\mu_0} only through \code{ratio} and
  \code{sdlog}. For \code{"greater"} the lower limit uses \eqn{H} at
  \code{1 - conf.level} and the power is \eqn{E[\Phi(-c(s))]}. The equal-tailed interval
  at \code{conf.level} is the pair of one-sided limits at \code{(1 + conf.level)/2}; the
  lower limit above \eqn{\mu_0} and the upper limit below it are disjoint events (the
  lower limit lies below the upper one), so the power of \code{"two.sided"} is the sum of
  the two one-sided powers at that level. Nothing is simulated.

  \emph{Accuracy.} The integral is taken over \eqn{x = s/\sigma} by
  \code{\link[stats]{integrate}} (adaptive 21-point Gauss-Kronrod) with an absolute
  tolerance of \eqn{10^{-8}}, between the quantiles of \eqn{x} that leave a probability
  of \eqn{10^{-10}} in each tail. The integrand lies between 0 and 1, so the tails left
  out change the power by at most \eqn{2 \times 10^{-10}}{2e-10}. When \eqn{\sigma\sqrt
  n}{sigma sqrt(n)} is large the conditional power \eqn{\Phi(c(s))} falls from 1 to 0 over
  a small range of \eqn{s}; the integral is then split where \eqn{c(s)} crosses
  \eqn{\pm 8}{+-8} (found by a root search), so that the quadrature meets the step as a
  piece of its own, each piece with its share of the tolerance. Each node needs one value
  of \eqn{H}; a power typically takes 60 to 420 of them. Because Land's test is exact,
  the power at \code{ratio = 1} must equal \code{1 - conf.level}: it does to within
  \eqn{1.4 \times 10^{-10}}{1.4e-10} for \eqn{n} from 3 to 1000, \code{sdlog} from 0.05
  to 3 and \code{conf.level} from 0.8 to 0.999, for both one-sided alternatives (within
  \eqn{2.8 \times 10^{-10}}{2.8e-10}, the sum of the two tails, for \code{"two.sided"}).
  A warning is given if \code{integrate} stops short of its tolerance. For \code{sdlog}
  below about \eqn{10^{-9}}{1e-9} the power inherits the loss of precision of \eqn{H} at
  very small \eqn{s} (an error of about \eqn{2 \times 10^{-6}}{2e-6} at
  \code{sdlog = 1e-10}); there the t test on the logarithms
  (\code{\link[stats]{power.t.test}}) gives the same answer.

  \emph{Values of H beyond the method's reach.} At extreme levels for very small, very
  skewed samples (for instance \eqn{n = 3}, \code{conf.level = 0.999} and \eqn{s} above
  about 2.6) the root of Land's equation lies beyond the method's search and \eqn{H} is
  \code{NaN}. The limit then lies more than 200 search steps, each at least 1 on the log
  scale, beyond \eqn{\bar y}{ybar}, so it falls on the rejecting side of \eqn{\mu_0}
  with a probability below
  \eqn{\Phi((\sigma^2/2 + |\log(\mathrm{ratio})| - 200)\sqrt n/\sigma)}{pnorm((sigma^2/2 + |log(ratio)| - 200) sqrt(n) / sigma)},
  which is negligible unless \eqn{\sigma^2/2 + |\log(\mathrm{ratio})|}{sigma^2/2 + |log(ratio)|}
  approaches 200. Such a node contributes 0, a lower bound, so these nodes never
  overstate the power.

  \emph{Extreme levels.} Values of \eqn{H} at extreme levels are slow for small samples
  (up to about 0.4 s each at \eqn{n = 3}, \code{conf.level = 0.999}, above all where
  they are beyond reach). For \code{conf.level} above 0.99 every node is therefore first
  screened with \eqn{H} at 0.99: \eqn{H} rises with its level, so the upper limit at
  \code{conf.level} lies above the one at 0.99 (the lower limit below), and the
  conditional power at 0.99 bounds the one at \code{conf.level}. A node where that bound
  is below \eqn{10^{-20}}{1e-20} contributes 0 without the slow value; the power is
  then at most \eqn{10^{-20}}{1e-20} too low.

  \emph{A bound on the power.} No test of size \eqn{\alpha = }{alpha = }
  \code{1 - conf.level} is more powerful than the most powerful test of the simpler
  problem in which \eqn{\sigma} is known (the z test on \eqn{\bar y}{ybar}, power
  \eqn{\Phi(|\log(\mathrm{ratio})|\sqrt n/\sigma - z_{1-\alpha})}{pnorm(|log(ratio)| sqrt(n) / sigma - qnorm(1 - alpha))})
  or in which \eqn{\mu} is known (the chi-squared test on
  \eqn{\sum (y_i - \mu)^2}{sum((y - mu)^2)}, \eqn{n} degrees of freedom, against
  \eqn{\sigma_0^2 = \sigma^2 - 2\log(\mathrm{ratio})}{sigma0^2 = sigma^2 - 2 log(ratio)}),
  since Land's test has size \eqn{\alpha} there too. The smaller of the two bounds the
  power; it is close to it for small \code{sdlog} (the first) and for large
  \code{sdlog} (the second). The searches use it to start where the target can first be
  reached and to report a target that cannot be reached without computing a power.

  \emph{The sample size.} The power rises with \eqn{n}. No \eqn{n} below the first where
  the bound reaches the target can reach it; the search doubles \eqn{n} from there until
  the power reaches the target, then narrows the bracket on whole numbers, each probe
  placed by interpolating \code{qnorm(power)} linearly in \eqn{\sqrt n}{sqrt(n)}
  (midpoints when that stalls), until the two ends are neighbours. The \code{n} returned
  is the smallest whole number of at least 3 whose power reaches the target, and
  \code{power} is the power at that \code{n}. The search goes no further than
  \eqn{n = 10000}; a target not reached there is an error, which says whether the power
  there was computed or only bounded. Solving for \code{n} needs \code{ratio} below 1 for
  \code{"less"}, above 1 for \code{"greater"} and other than 1 for \code{"two.sided"}:
  otherwise the power never exceeds \code{1 - conf.level}. A target within
  \eqn{10^{-8}}{1e-8} of 1, closer than the power is computed, is an error for both
  searches. The equal-tailed test is biased: on one side of 1, near it, its power is a
  little below \code{1 - conf.level} (0.045 at \eqn{n = 5}, \code{sdlog = 1.5},
  \code{ratio = 0.8}); above \code{1 - conf.level} its power rises with \eqn{n} and
  with the distance of the ratio from 1 in every case examined, which both searches
  assume.

  \emph{The ratio.} For one \eqn{n} the power rises as the ratio moves away from 1. The
  ratio returned is the one nearest 1 whose power is the target, found to
  \eqn{10^{-6}}{1e-6} relative on the log scale: below 1 for \code{"less"}, above 1 for
  \code{"greater"}, and one on each side, in that order, for \code{"two.sided"}. The
  search starts where the bound reaches the target, doubles the distance from 1 on the
  log scale until the power reaches it, then narrows with \code{\link[stats]{uniroot}}.
  It goes no further than \eqn{e^{\pm 100}}{exp(+-100)}. The target must exceed
  \code{1 - conf.level}, the power at \code{ratio = 1}; \code{power} in the result is the
  target.

  \emph{Time.} A value of \eqn{H} costs about 0.3 ms at \eqn{n = 5}, 1 to 2 ms for
  \eqn{n} from 30 to 1000, 8 ms at 2000 and 65 ms at 10000 (and up to 0.4 s at large
  \eqn{s}): one power takes 0.01 to 0.75 s for \eqn{n \le 1000}{n <= 1000} and
  \code{conf.level} up to 0.999 (about 1 s at \code{conf.level = 0.9999}, \eqn{n = 3}),
  and a sample size up to about 1000 is found in 0.2 to 2.5 s, a ratio in 1 to 4 s. A
  target that the bound rules out is reported at once; one it cannot rule out is
  searched for, which at large \code{sdlog} and large \eqn{n} takes about half a minute
  per power (\eqn{n = 3}, \code{sdlog = 200}: 22 s).
}
\value{
  An object of class \code{c("land_power_htest", "power.htest")}, a list with components
  \code{n}, \code{sdlog}, \code{ratio}, \code{conf.level}, \code{power} and
  \code{alternative} as described above (\code{n}, \code{power} or \code{ratio} computed
  where it was \code{NULL}), a \code{method} line and a \code{note} saying what
  \code{ratio} and \code{sdlog} mean and, when \code{n} or \code{ratio} was computed, the
  target power. Three more components repeat \code{ratio}, \code{sdlog} and the size
  \code{1 - conf.level} as \code{delta}, \code{sd} and \code{sig.level}, the names that
  \code{broom::tidy()} reads from a \code{"power.htest"} object; printing leaves them out.
}
\references{
  Land, C. E. (1971). Confidence intervals for linear functions of the normal mean and
  variance. \emph{Annals of Mathematical Statistics} \bold{42}, 1187--1205.
}
\seealso{
  \code{\link{land_ci}} for the limits themselves, \code{\link{land_h}},
  \code{\link[stats]{power.t.test}}.
}
\examples{
# With 10 samples and sdlog = 1, how likely is the 95\% upper limit to fall below the
# action level if the true mean is half of it?
power_land_test(n = 10, sdlog = 1, ratio = 0.5)

# How many samples make that likely enough (power 0.8)?
power_land_test(sdlog = 1, ratio = 0.5, power = 0.8)

# With 10 samples, how far below the action level must the mean be for power 0.8?
power_land_test(n = 10, sdlog = 1, power = 0.8)

# The power to show that the mean exceeds mu0 when it is twice mu0, for three sizes
power_land_test(n = c(5, 10, 20), sdlog = 1, ratio = 2, alternative = "greater")$power

# The equal-tailed test, its size given as power.t.test() takes it
power_land_test(n = 20, sdlog = 1, ratio = 2, alternative = "two.sided", sig.level = 0.1)

# The test is exact: at ratio = 1 the power is 1 - conf.level
power_land_test(n = 8, sdlog = 1.2, ratio = 1, conf.level = 0.9)$power
}
\keyword{htest}
