\name{power_land_test}
\alias{power_land_test}
\title{Exact Power and Sample Size for Land's One-Sided Test of a Lognormal Mean}
\description{
  The exact power of Land's one-sided test that a lognormal mean lies below (or above) a
  given value \eqn{\mu_0}, such as an action level, or the smallest sample size that
  reaches a given power. The result prints like that of
  \code{\link[stats]{power.t.test}}.
}
\usage{
power_land_test(n = NULL, sdlog, ratio, conf.level = 0.95, power = NULL,
                alternative = c("less", "greater"))
}
\arguments{
  \item{n}{the sample size: whole numbers of at least 3 (a vector gives one power for
    each), or \code{NULL} to compute the smallest sample size reaching \code{power}.}
  \item{sdlog}{the planning value of \eqn{\sigma}, the standard deviation of the
    logarithms of the observations: a single positive finite number.}
  \item{ratio}{the true mean over \eqn{\mu_0}, the mean under the null hypothesis: a
    single positive finite number.}
  \item{conf.level}{the confidence level of the limit, a single number strictly between
    0 and 1; the test has size \code{1 - conf.level}.}
  \item{power}{the power wanted, a single number strictly between 0 and 1, or
    \code{NULL} to compute the power of each \code{n}.}
  \item{alternative}{\code{"less"}: the test shows that the mean is below \eqn{\mu_0},
    that is the upper confidence limit at \code{conf.level} falls below \eqn{\mu_0};
    \code{"greater"}: it shows that the mean is above \eqn{\mu_0}, the lower limit
    lying above it. May be abbreviated.}
}
\details{
  Exactly one of \code{n} and \code{power} must be \code{NULL}; that one is computed.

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
  \code{1 - conf.level} and the power is \eqn{E[\Phi(-c(s))]}. Nothing is simulated.

  \emph{Accuracy.} The integral is taken over \eqn{x = s/\sigma} by
  \code{\link[stats]{integrate}} (adaptive 21-point Gauss-Kronrod) with an absolute
  tolerance of \eqn{10^{-8}}, between the quantiles of \eqn{x} that leave a probability
  of \eqn{10^{-10}} in each tail. The integrand lies between 0 and 1, so the tails left
  out change the power by at most \eqn{2 \times 10^{-10}}{2e-10}. Each node needs one
  value of \eqn{H}; a power typically takes 60 to 320 of them (up to 480 with the
  screening of extreme levels below). Because Land's test is
  exact, the power at \code{ratio = 1} must equal \code{1 - conf.level}: it does to
  within \eqn{1.4 \times 10^{-10}}{1.4e-10} for \eqn{n} from 3 to 1000, \code{sdlog}
  from 0.05 to 3 and \code{conf.level} from 0.8 to 0.999, for both alternatives. A
  warning is given if \code{integrate} stops short of its tolerance. For \code{sdlog}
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

  \emph{The sample size.} The power rises with \eqn{n}. The search doubles \eqn{n} from
  3 until the power reaches the target, then narrows the bracket on whole numbers, each
  probe placed by interpolating \code{qnorm(power)} linearly in \eqn{\sqrt n}{sqrt(n)}
  (midpoints when that stalls), until the two ends are neighbours. The \code{n} returned
  is the smallest whole number of at least 3 whose power reaches the target, and
  \code{power} is the power at that \code{n}. The search goes no further than
  \eqn{n = 10000}; a target not reached there is an error. Solving for \code{n} needs
  \code{ratio} below 1 for \code{"less"} and above 1 for \code{"greater"}: otherwise the
  power never exceeds \code{1 - conf.level}.

  \emph{Time.} A value of \eqn{H} costs about 0.3 ms at \eqn{n = 5}, 1 to 2 ms for
  \eqn{n} from 30 to 1000, 8 ms at 2000 and 65 ms at 10000: one power takes 0.01 to
  0.75 s for \eqn{n \le 1000}{n <= 1000} and \code{conf.level} up to 0.999 (about 1 s at
  \code{conf.level = 0.9999}, \eqn{n = 3}), and a sample size up to about 1000 is found
  in 0.2 to 2.5 s. Reporting that a target is out of
  reach takes about 15 s.
}
\value{
  An object of class \code{"power.htest"}, a list with components \code{n},
  \code{sdlog}, \code{ratio}, \code{conf.level}, \code{power} and \code{alternative} as
  described above (\code{n} and \code{power} computed where they were \code{NULL}), a
  \code{method} line and a \code{note} saying what \code{ratio} and \code{sdlog} mean
  and, when \code{n} was computed, the target power.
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

# The power to show that the mean exceeds mu0 when it is twice mu0, for three sizes
power_land_test(n = c(5, 10, 20), sdlog = 1, ratio = 2, alternative = "greater")$power

# The test is exact: at ratio = 1 the power is 1 - conf.level
power_land_test(n = 8, sdlog = 1.2, ratio = 1, conf.level = 0.9)$power
}
\keyword{htest}
