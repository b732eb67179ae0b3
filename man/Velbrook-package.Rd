\name{Velbrook-package}
\alias{Velbrook-package}
\alias{Velbrook}
\docType{package}
\title{Exact Confidence Limits for a Lognormal Mean by Land's Method}
\description{
  Confidence limits for the arithmetic mean of a lognormal population that are exact for
  small samples, by the method of Land (1971).
}
\details{
  \code{\link{land_ci}} works from a sample and \code{\link{land_ci_summary}} from its
  size and the mean and standard deviation of its logarithms; both return \code{"htest"}
  objects. \code{\link{land_h}} gives Land's H itself and \code{\link{land_h_table}}
  tables and plots of it. \code{\link{concentrations}} is a small example data set.
}
\references{
  Land, C. E. (1971). Confidence intervals for linear functions of the normal mean and
  variance. \emph{Annals of Mathematical Statistics} \bold{42}, 1187--1205.
}
\examples{
land_ci(concentrations, alternative = "less")
}
\keyword{package}
