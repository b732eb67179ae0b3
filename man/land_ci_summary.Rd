\name{land_ci_summary}
\alias{land_ci_summary}
\title{Land's Confidence Interval for a Lognormal Mean from Summary Statistics}
\description{
  Land's exact confidence limits for a lognormal mean when only the sample size and the
  mean and standard deviation of the logarithms are known, as in many published reports.
}
\usage{
land_ci_summary(n, meanlog, sdlog, conf.level = 0.95,
                alternative = c("two.sided", "less", "greater"), mu = NULL)
}
\arguments{
  \item{n}{the sample size, a single whole number from 3 to \eqn{2^{53}}{2^53} (beyond
    which \code{n - 1} is not exact in double precision).}
  \item{meanlog}{the mean of the logarithms of the observations, a single finite number.}
  \item{sdlog}{the standard deviation of the logarithms (divisor \code{n - 1}), a single
    positive finite number.}
  \item{conf.level}{the confidence level, a single number strictly between 0 and 1.}
  \item{alternative}{\code{"two.sided"} (alias \code{"two-sided"}), \code{"less"} or
    \code{"greater"}, as in \code{\link{land_ci}}.}
  \item{mu}{\code{NULL}, or the hypothesised mean for Land's exact test, as in
    \code{\link{land_ci}}.}
}
\details{
  The computation is that of \code{\link{land_ci}}: a sample \code{x} and the call
  \code{land_ci_summary(length(x), mean(log(x)), sd(log(x)))} give identical limits and
  estimate. Summaries rounded for publication give slightly different limits from the
  raw data.
}
\value{
  An object of class \code{c("land_htest", "htest")} as described in
  \code{\link{land_ci}}; its \code{data.name} gives the mean and standard deviation of the
  logarithms (\code{n} is printed with the p-value, as the parameter).
}
\references{
  Land, C. E. (1971). Confidence intervals for linear functions of the normal mean and
  variance. \emph{Annals of Mathematical Statistics} \bold{42}, 1187--1205.
}
\seealso{\code{\link{land_ci}}, \code{\link{land_h}}.}
\examples{
# The published summaries of the bundled example: the 95\% upper limit is 10.97
land_ci_summary(n = 15, meanlog = 2.0767, sdlog = 0.4272, alternative = "less")

# Against an action level of 12
land_ci_summary(15, 2.0767, 0.4272, alternative = "less", mu = 12)$p.value

# The exact summaries of the raw data reproduce land_ci()
y <- log(concentrations)
land_ci_summary(length(y), mean(y), sd(y))$conf.int
land_ci(concentrations)$conf.int
}
\keyword{htest}
