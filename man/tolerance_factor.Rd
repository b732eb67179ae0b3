\name{tolerance_factor}
\alias{tolerance_factor}
\alias{tolerance_table}
\alias{as.matrix.tolerance_table}
\title{Exact Tolerance Factors for a Lognormal (or Normal) Sample}
\description{
  The one-sided tolerance factor \eqn{K}: with \eqn{\bar y} and \eqn{s} the mean and
  standard deviation of the logarithms of \eqn{n} observations,
  \eqn{\exp(\bar y + K s)}{exp(ybar + K s)} is the upper tolerance limit that covers the
  proportion \code{coverage} of a lognormal population with confidence
  \code{conf.level}, which is also the upper confidence limit of its
  \code{coverage}-quantile. \code{tolerance_table} lays the factors out over a grid, as
  published tables do.
}
\usage{
tolerance_factor(n, coverage = 0.95, conf.level = 0.95)

tolerance_table(n = c(3:30, seq(35, 50, 5), seq(60, 100, 10), 120, 150,
                      seq(200, 500, 100), seq(600, 1000, 200)),
                coverage = c(0.90, 0.95, 0.99), conf.level = c(0.70, 0.90, 0.95, 0.99))

\method{as.matrix}{tolerance_table}(x, ...)
}
\arguments{
  \item{n}{sample sizes, at least 3; need not be whole numbers. \code{tolerance_table}
    takes by default every size from 3 to 30, then steps of the kind published tables
    take, up to 1000.}
  \item{coverage}{the proportion of the population the limit covers, strictly between 0
    and 1.}
  \item{conf.level}{the confidence level, strictly between 0 and 1.}
  \item{x}{a table made by \code{tolerance_table}.}
  \item{\dots}{unused.}
}
\details{
  \deqn{K = t'_{q}(n - 1, z_c \sqrt{n}) / \sqrt{n},}{K = t'_q(n - 1, z_c sqrt(n)) / sqrt(n),}
  where \eqn{t'_q(\nu, \delta)}{t'_q(nu, delta)} is the \eqn{q}-quantile of the
  noncentral t distribution on \eqn{\nu}{nu} degrees of freedom with noncentrality
  \eqn{\delta}{delta}, \eqn{q} = \code{conf.level} and \eqn{z_c} the standard normal
  quantile at \code{coverage}. The factor is exact for every \eqn{n}: the event that the
  coverage-quantile \eqn{\mu + z_c \sigma}{mu + z_c sigma} of the logarithms lies below
  \eqn{\bar y + K s}{ybar + K s} is the event that a noncentral t variable lies below
  \eqn{K\sqrt{n}}{K sqrt(n)}. For data that are normal themselves (not their logarithms),
  \eqn{\bar x + K s_x}{xbar + K s_x} is the upper tolerance limit with the same \eqn{K}.
  EN 689 calls \eqn{K} at coverage 0.95 and confidence 0.70 \eqn{U_T}
  (\code{\link{en689_test}}).

  The noncentral t distribution function is computed in R as
  \eqn{E[\Phi(t x - \delta)]}{E[pnorm(t x - delta)]} over the chi law of
  \eqn{x = s/\sigma}, by \code{\link[stats]{integrate}} between the points where the
  integrand has fallen by \eqn{e^{-40}} from its peak, each tail from its own end; the
  quantile is found by \code{\link[stats]{uniroot}} on the logarithm of the tail it lies
  in. R's \code{qt(p, df, ncp)} is not used: it loses accuracy for large noncentralities
  (\eqn{4 \times 10^{-5}}{4e-5} off at \eqn{n = 2000}). Against 30-digit references from
  \eqn{n = 3} to 2000 the factors are right to about \eqn{10^{-15}}{1e-15} relative; one
  costs about 5 ms.

  The arguments of \code{tolerance_factor} are recycled to the length of the longest, as
  in R's distribution functions, and the result keeps the attributes (names, dimensions)
  of the first argument of that length; missing values give \code{NA}, values outside
  the domain are an error.
}
\value{
  \code{tolerance_factor}: a numeric vector of factors.

  \code{tolerance_table}: a data frame of class \code{c("tolerance_table", "data.frame")}
  with columns \code{n}, \code{coverage}, \code{conf.level} and \code{K}, one row per
  combination of the sorted unique values, \code{n} varying fastest, then
  \code{coverage}, then \code{conf.level}.

  \code{as.matrix}: the factors with one row per \code{n} and one column per pair of
  coverage and confidence, named as \code{"95/70"} (percent coverage/percent confidence).
}
\references{
  Owen, D. B. (1968). A survey of properties and applications of the noncentral
  t-distribution. \emph{Technometrics} \bold{10}, 445--478.

  EN 689:2018. Workplace exposure -- Measurement of exposure by inhalation to chemical
  agents -- Strategy for testing compliance with occupational exposure limit values.
}
\seealso{\code{\link{percentile_ci}}, \code{\link{en689_test}}.}
\examples{
# The factor of the 95\% upper tolerance limit of the 95th percentile
tolerance_factor(c(5, 10, 20, 50), 0.95, 0.95)

# EN 689's U_T for 6 to 10 results
tolerance_factor(6:10, 0.95, 0.70)

# The upper tolerance limit of the bundled concentrations
y <- log(concentrations)
exp(mean(y) + tolerance_factor(length(y)) * sd(y))

# A small table and its published layout
tab <- tolerance_table(n = c(3:10, 20, 50), coverage = c(0.9, 0.95),
                       conf.level = c(0.7, 0.95))
round(as.matrix(tab), 3)
}
\keyword{distribution}
