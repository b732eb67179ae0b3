\name{land_h_table}
\alias{land_h_table}
\alias{plot.land_h_table}
\title{Tables and Plots of Land's H}
\description{
  Land's H over a grid of sample sizes, standard deviations of the logarithms and levels,
  as a data frame, with a plot method drawing H against s for each sample size.
}
\usage{
land_h_table(n, s, p = 0.95, cores = 1L, cl = NULL,
             progress = getOption("velbrook.progress", interactive()))

\method{plot}{land_h_table}(x, y, col = NULL, lty = NULL, lwd = 2,
     legend.pos = "auto", ...)
}
\arguments{
  \item{n, s, p}{non-empty numeric vectors of sample sizes, standard deviations of the
    logarithms and levels, with the domains of \code{\link{land_h}}. Duplicates are
    dropped and each is sorted.}
  \item{cores, cl, progress}{parallel work and the progress bar, as in
    \code{\link{land_h}}.}
  \item{x}{a table made by \code{land_h_table}.}
  \item{y}{unused.}
  \item{col}{colours, one per sample size; by default evenly spaced hues.}
  \item{lty}{line types, one per level; by default 1, 2, \ldots}
  \item{lwd}{the line width.}
  \item{legend.pos}{the position of the legend: \code{"auto"} (the default) puts it
    in a corner that no curve passes through, widening the range of H at the top to make
    room above the curves when no corner is free (unless \code{ylim} is given), on linear
    and logarithmic axes alike; otherwise a position as for
    \code{\link[graphics]{legend}}, or \code{NULL} for none.}
  \item{\dots}{further graphical parameters passed to \code{\link[graphics]{plot}}, such
    as \code{main}, \code{xlab}, \code{ylim} or \code{log}.}
}
\value{
  \code{land_h_table} returns a data frame of class \code{c("land_h_table",
  "data.frame")} with columns \code{n}, \code{s}, \code{p} and \code{H}, one row per
  combination, \code{s} varying fastest, then \code{n}, then \code{p}.

  The plot method draws one line per sample size and level, one colour per sample size
  and one line type per level, and returns \code{x} invisibly. With \code{log = "y"} (or
  \code{"xy"}) only positive values of H can be drawn: the others are left out with a
  warning, and a table without any is an error.
}
\seealso{\code{\link{land_h}}.}
\examples{
tab <- land_h_table(n = c(5, 10, 25), s = c(0.25, 0.5, 1, 1.5), p = 0.95)
tab

# The same values as a two-way table, the way H is usually published
with(tab, tapply(H, list(s = s, n = n), c))

plot(land_h_table(n = c(5, 10, 25), s = seq(0.1, 2, by = 0.1)))
plot(land_h_table(n = c(5, 10, 25), s = exp(seq(log(0.05), log(3), length.out = 20))),
     log = "xy")
}
