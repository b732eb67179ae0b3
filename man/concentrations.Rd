\name{concentrations}
\alias{concentrations}
\docType{data}
\title{Concentrations from an Environmental Monitoring Example}
\description{
  Fifteen positive concentrations from an environmental monitoring worked example of
  Land's method, a typical small, right-skewed sample.
}
\usage{concentrations}
\format{A numeric vector of 15 values.}
\details{
  The published worked example summarises these data as \eqn{n = 15}, mean of the
  logarithms 2.0767 and standard deviation of the logarithms 0.4272, computed from
  logarithms rounded to two decimals, and gives 10.97 as the 95\% upper confidence limit
  for the mean by Land's method. The unrounded logarithms have mean 2.0763 and standard
  deviation 0.4262, and give an upper limit of about 10.96.
}
\examples{
summary(concentrations)
c(meanlog = mean(log(concentrations)), sdlog = sd(log(concentrations)))
land_ci(concentrations, alternative = "less")
}
\keyword{datasets}
