\name{en689_test}
\alias{en689_test}
\alias{format.en689_test}
\alias{print.en689_test}
\title{The EN 689 Test of Compliance with an Occupational Exposure Limit Value}
\description{
  The test of compliance of EN 689 (2018): with 6 or more results, its statistical test,
  which shows compliance when the upper 70\% tolerance limit of the 95th percentile of
  the exposures lies at or below the occupational exposure limit value (OELV); with 3 to
  5 results, its preliminary test.
}
\usage{
en689_test(x, oelv, na.rm = FALSE)

\method{format}{en689_test}(x, digits = getOption("digits"), ...)

\method{print}{en689_test}(x, digits = getOption("digits"), ...)
}
\arguments{
  \item{x}{for \code{en689_test}, the results: a numeric vector of positive, finite
    exposures, at least three of them (and, for six or more, not all equal); for the
    methods, a result of \code{en689_test}.}
  \item{oelv}{the occupational exposure limit value, on the scale of \code{x}: a single
    positive finite number.}
  \item{na.rm}{if \code{TRUE}, missing values are dropped first; if \code{FALSE} (the
    default) they are an error.}
  \item{digits}{the significant digits of the figures printed, less 3 (as
    \code{\link[stats]{print.htest}} shows its statistic).}
  \item{\dots}{unused.}
}
\details{
  \strong{Six or more results.} With \eqn{\bar y} and \eqn{s} the mean and standard
  deviation of the logarithms of the \eqn{n} results, the statistic is
  \deqn{U_R = (\log \mathrm{OELV} - \bar y)/s}{U_R = (log(OELV) - ybar)/s}
  and the critical value \eqn{U_T} is the tolerance factor for \eqn{n}, coverage 0.95 and
  confidence 0.70, \code{\link{tolerance_factor}(n, 0.95, 0.70)} (2.187 for 6 results,
  2.005 for 10, 1.820 for 30, as the standard tabulates them). The decision is
  \code{"compliance"} when \eqn{U_R \ge U_T}{U_R >= U_T}, that is when
  \eqn{\exp(\bar y + U_T s) \le}{exp(ybar + U_T s) <=} OELV: with at least 70\%
  confidence, fewer than 5\% of the exposures exceed the OELV. Otherwise it is
  \code{"non-compliance"}.

  \strong{Three to five results.} The preliminary test: \code{"compliance"} when every
  result is below 0.1 (for 3 results), 0.15 (for 4) or 0.2 (for 5) times the OELV;
  \code{"non-compliance"} when any result exceeds the OELV; otherwise \code{"more
  measurements needed"}: the preliminary test cannot decide, and the statistical test
  needs at least 6 results. A result equal to that fraction of the OELV is not below it
  (each result is compared as its share of the OELV), and one equal to the OELV does not
  exceed it.

  Fewer than 3 results, a missing OELV or one that is not a positive finite number are
  errors naming the argument.
}
\value{
  A list of class \code{c("en689_test", "htest")}: \code{decision} (one of
  \code{"compliance"}, \code{"non-compliance"} and \code{"more measurements needed"}),
  \code{method}, \code{parameter} (the number of results, \code{"n"}), \code{oelv},
  \code{results} (the results used) and \code{data.name}; for the statistical test also
  \code{statistic} (\eqn{U_R}, named \code{"U_R"}), \code{critical.value} (\eqn{U_T},
  named \code{"U_T"}), \code{meanlog} and \code{sdlog}; for the preliminary test
  \code{fraction} (the fraction of the OELV that every result must be below) and
  \code{above} (the positions of the results above the OELV). \code{broom::tidy()} reads
  the statistic, the number of results and the method.

  \code{format} returns the lines that \code{print} writes: the method, the data, the
  figures that decide, the decision, and what it means in the standard's terms.
}
\references{
  EN 689:2018. Workplace exposure -- Measurement of exposure by inhalation to chemical
  agents -- Strategy for testing compliance with occupational exposure limit values.
  European Committee for Standardization.
}
\seealso{\code{\link{tolerance_factor}}, \code{\link{percentile_ci}},
  \code{\link{exceedance_ci}}.}
\examples{
# The statistical test: 15 results against an OELV of 20, then of 12
en689_test(concentrations, oelv = 20)
en689_test(concentrations, oelv = 12)$decision

# The preliminary test: its three outcomes
en689_test(c(0.4, 0.7, 0.9), oelv = 10)           # all below 0.1 x OELV: compliance
en689_test(c(0.4, 0.7, 1.9, 1.2), oelv = 10)      # more measurements needed
en689_test(c(0.4, 0.7, 11, 1.2, 3), oelv = 10)    # one above the OELV: non-compliance
}
\keyword{htest}
