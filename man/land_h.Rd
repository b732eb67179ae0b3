\name{land_h}
\alias{land_h}
\title{Land's H Statistic}
\description{
  Land's H, the factor of the standard deviation in Land's confidence limits for a
  lognormal mean, as published tables give it. Vectorised, with optional parallel work.
}
\usage{
land_h(n, s, p = 0.95, cores = 1L, cl = NULL)
}
\arguments{
  \item{n}{sample sizes, at least 3; need not be whole numbers (the degrees of freedom
    \code{n - 1} enter the method as real numbers).}
  \item{s}{standard deviations of the logarithms, positive and finite.}
  \item{p}{levels, strictly between 0 and 1.}
  \item{cores}{the number of processes to use, a whole number of at least 1. With more
    than one, the values are computed in forked processes
    (\code{\link[parallel]{mclapply}}); on Windows a temporary socket cluster is used
    instead. The default, 1, computes serially.}
  \item{cl}{\code{NULL} or a cluster made by the \pkg{parallel} package
    (\code{\link[parallel]{makeCluster}}), for instance one spanning several machines.
    When given it is used instead of \code{cores}. Each worker must be able to load the
    Velbrook package: it must be installed in a library the workers search.}
}
\details{
  For a sample of \eqn{n} observations whose logarithms have mean \eqn{\bar y} and
  standard deviation \eqn{s},
  \deqn{\exp(\bar y + s^2/2 + s H_p / \sqrt{n - 1})}{exp(ybar + s^2/2 + s * H_p / sqrt(n - 1))}
  is the upper confidence limit at level \eqn{p} for the mean of the lognormal
  population, and the lower limit at level \eqn{p} is the same expression with
  \eqn{H_{1-p}}. \eqn{H_p} increases with \eqn{p}; \eqn{H_{0.95}} is positive and
  \eqn{H_{0.05}} negative.

  \code{n}, \code{s} and \code{p} are recycled to the length of the longest, as in R's
  distribution functions; a zero-length argument gives \code{numeric(0)}. Missing values
  give \code{NA}. Values outside the domain are an error. Where Land's equation has no
  root within the method's search (extreme \code{p} for very small samples), the value is
  \code{NaN} and a warning says how many values are affected.

  The result keeps the attributes (names, dimensions) of the first of \code{n},
  \code{s} and \code{p} whose length is that of the result, as \code{\link{pnorm}} does.

  \strong{Accuracy.} The root of Land's equation is found to an absolute
  \eqn{5 \times 10^{-15}}{5e-15} on the log scale, so the limits are accurate to about
  that relative to their value, whatever \code{s} is. H divides that root by
  \eqn{s/\sqrt{n - 1}}{s/sqrt(n - 1)}, so its absolute error is about
  \eqn{10^{-14}\sqrt{n - 1}/s}{1e-14 sqrt(n - 1)/s}: H loses accuracy for \code{s}
  below about \eqn{10^{-6}} (at \eqn{s = 10^{-12}} it is meaningless) while the limits
  computed from it stay right. Levels within about \eqn{10^{-6}} of 1 lose digits (about
  \eqn{10^{-10}} relative) because the distribution function is accumulated up
  towards 1.

  Each value costs of the order of a millisecond; parallel work pays off for vectors of a
  few thousand values. Results do not depend on \code{cores} or \code{cl}.
}
\value{A numeric vector of H values, with the attributes described above.}
\references{
  Land, C. E. (1971). Confidence intervals for linear functions of the normal mean and
  variance. \emph{Annals of Mathematical Statistics} \bold{42}, 1187--1205.

  Land, C. E. (1975). Tables of confidence limits for linear functions of the normal mean
  and variance. \emph{Selected Tables in Mathematical Statistics} \bold{3}, 385--419.
}
\seealso{\code{\link{land_h_table}}, \code{\link{land_ci}}.}
\examples{
# H at 0.95 and 0.05 for a sample of 15 with s = 0.4272
land_h(15, 0.4272, c(0.95, 0.05))

# The 95\% upper limit of the published example, by hand
exp(2.0767 + 0.4272^2 / 2 + 0.4272 * land_h(15, 0.4272, 0.95) / sqrt(14))

# Recycling: one n, several s; names and dimensions are kept
land_h(10, c(0.25, 0.5, 1, 2))
land_h(matrix(c(5, 10, 25, 50), 2), 1)

# Two worker processes (forked where the platform allows it)
land_h(10, seq(0.2, 2, by = 0.2), cores = 2)
}
