\name{land_h}
\alias{land_h}
\title{Land's H Statistic}
\description{
  Land's H, the factor of the standard deviation in Land's confidence limits for a
  lognormal mean, as published tables give it. Vectorised, with optional parallel work.
}
\usage{
land_h(n, s, p = 0.95, cores = 1L, cl = NULL,
       progress = getOption("velbrook.progress", interactive()))
}
\arguments{
  \item{n}{sample sizes, at least 3; need not be whole numbers (the degrees of freedom
    \code{n - 1} enter the method as real numbers).}
  \item{s}{standard deviations of the logarithms, positive and finite.}
  \item{p}{levels, strictly between 0 and 1.}
  \item{cores}{the number of processes to use at most, counting this one, a whole number
    of at least 1. With more than one, work worth it is shared with forked processes
    (\code{\link[parallel]{mcparallel}}); on Windows a temporary socket cluster is used
    instead. The default, 1, computes serially.}
  \item{cl}{\code{NULL} or a cluster made by the \pkg{parallel} package
    (\code{\link[parallel]{makeCluster}}), for instance one spanning several machines.
    When given it is used instead of \code{cores}. Each worker must be able to load the
    Velbrook package: it must be installed in a library the workers search.}
  \item{progress}{\code{TRUE} to show a text progress bar
    (\code{\link[utils]{txtProgressBar}}) once a call has run for two seconds (the option
    \code{velbrook.progress.delay}, in seconds, changes the wait), \code{FALSE} for none. By
    default the option \code{velbrook.progress}, else \code{TRUE} in interactive sessions
    only, so scripts, documents and tests print nothing.}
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
  root within the method's search (\code{p} near 1 for very small samples, for example
  \code{land_h(3, 0.25, 0.9999)}), the value is \code{NaN} and a warning says how many
  values are beyond the method's reach. A \code{p} below \eqn{10^{-7}}{1e-7} is a
  level too extreme for the method's accuracy: the native routine accumulates the tail it
  needs up towards 1 and does not resolve it below that, so the value is \code{NaN}, and
  a warning says so.

  \code{land_h} takes \code{p} in the convention of the published tables (the level of
  the upper limit); the native library's \code{land::H(n, s, p)} takes the level of the
  lower limit, so \code{land_h(n, s, p)} is \code{land::H(n, s, 1 - p)}, and the corners
  above lie at the other end there: \code{land::H(3, 0.25, 1e-4)} is out of reach, and
  levels within \eqn{10^{-7}}{1e-7} of 1 too extreme for its accuracy.

  The result keeps the attributes (names, dimensions) of the first of \code{n},
  \code{s} and \code{p} whose length is that of the result, as \code{\link{pnorm}} does.

  \strong{Accuracy.} The root of Land's equation is found to an absolute
  \eqn{5 \times 10^{-15}}{5e-15} on the log scale, so the limits are accurate to about
  that relative to their value, whatever \code{s} is. H divides that root by
  \eqn{s/\sqrt{n - 1}}{s/sqrt(n - 1)}; where that is small the root is found to
  \eqn{10^{-10}}{1e-10} of it instead, so that H is right to about
  \eqn{10^{-10}}{1e-10} for every \code{s} down to \eqn{10^{-150}}{1e-150}. With very
  many observations the root lies at \eqn{-s^2/2 - s H/\sqrt{n - 1}}{-s^2/2 - s H/sqrt(n - 1)}
  and its last digits hold H: where they cannot hold it to \eqn{10^{-9}}{1e-9} of
  \eqn{\max(1, |H|)}{max(1, |H|)} (\eqn{s\sqrt{n - 1}}{s sqrt(n - 1)} beyond about
  \eqn{1.2 \times 10^6}{1.2e6}, from \eqn{n = 10^{13}}{n = 1e13} at \eqn{s = 1}), and for
  \code{s} below \eqn{10^{-150}}{1e-150}, where \eqn{s^2} underflows, the value is
  \code{NaN} and a warning names the cause; the limits of \code{\link{land_ci}} need only
  the root and stay right. Levels within about \eqn{10^{-6}} of 0 lose digits (about
  \eqn{10^{-10}} relative at \eqn{10^{-6}}{1e-6}, more below) because the tail they need
  is accumulated up towards 1 in the distribution function.

  One value costs from 0.1 ms to about a second (about 1 ms for common sizes; the cost
  grows with \code{n} and \code{s} and at extreme levels). With \code{cores} or \code{cl},
  the first values are computed here for 5 ms, which finishes small jobs and measures the
  cost of a value; the rest is shared only if that is faster, by as many processes as the
  work is worth (forking one takes 2 to 4 ms), so a job of under about 30 ms of work runs
  serially whatever \code{cores} says. The work is cut into tasks that shrink as it runs
  out, each a sample spread over the whole vector, and each task goes to the next worker
  that is free, so costly values or a slow worker do not hold up the end.

  The values, in the caller's order, are identical to the serial ones whatever
  \code{cores} or \code{cl} (on a cluster, when its workers run the same build). Each
  task sent to a cluster carries the identity of the call and of the task, and a result
  that does not match, such as one left on a node by an interrupted call, is set aside.
  After an error or an interrupt the nodes still working for the call are brought back to
  a known state before it returns: each is sent a small call and read up to its answer,
  its task's result first if it finished it. This holds when Ctrl-C in a terminal reaches
  the workers of a socket cluster too (they share the terminal's process group) and an
  interrupted worker drops its task without a reply: the call returns at once. Every wait
  is bounded (5 s in all); a node that has not answered by then, or whose connection
  fails, is named in a warning that says the cluster must be restarted
  (\code{parallel::stopCluster(cl)}, then a new one). Forked workers are ended, and their
  private directory of task claims removed, whether the call ends, fails or is
  interrupted; the claims go to \file{/dev/shm} where a directory can be made there, else
  to \code{tempdir()}. A worker that dies or fails stops the call with an error that names
  it and the cause; no partial result is returned.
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

# Up to two processes (forked where the platform allows it); a job this small is
# computed serially, as quickly
land_h(10, seq(0.2, 2, by = 0.2), cores = 2)
}
