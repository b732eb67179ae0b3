# Land's H as published tables give it: the factor H_p in
#   exp(ybar + s^2/2 + s * H_p / sqrt(n - 1)),
# the upper confidence limit at level p for a lognormal mean (the lower limit at level p uses
# H at 1 - p). One native call per value; long vectors can be spread over several processes
# (dispatch.R).

# The native routine hands R the untested H (lands_C), which R's limits and p-values use
# with their own error bounds. H itself is held to h_max_error of max(1, |H|) where the root
# of Land's equation resolves it, and land_h makes the core's test of that here (h_resolved
# in src/land_equation.h, whose constants these are, computed in the same order so that the
# two agree to the bit): what the root can be wrong by, a relative resolution of |x*|
# (twice the search's relative tolerance and 4 units of the rounding of Land's equation)
# and twice the search's absolute tolerance, with |x*| = |s^2/2 + s H/sqrt(n - 1)|, moves H
# by its sqrt(n - 1)/s times. It fails only where s sqrt(n - 1) exceeds about 1.2e6 (from
# n = 1e13 at s = 1), and below s = h_min_s, where s^2 underflows.
h_max_error <- 1e-9
h_tol_scale <- 1e-10
h_min_s <- 1e-150
h_rounding_units <- 4

h_resolved <- function(h, n, s) {
  root_nu <- sqrt(n - 1)
  size <- abs(0.5 * s * s + s * h / root_nu)
  relative <- 2 * land_root_rel_tol + h_rounding_units * (.Machine$double.eps / 2)
  reach <- relative * size + 2 * pmin(land_root_abs_tol, h_tol_scale * s / root_nu)
  s >= h_min_s & reach * root_nu / s <= h_max_error * pmax(1, abs(h))
}

# NaN values are of four kinds, each with its warning: levels near 0 whose tail the native
# routine cannot resolve (too extreme for its accuracy); an s below h_min_s; an H that the
# root's digits cannot hold (above); and the others, where Land's equation has no root
# within the method's search (beyond its reach).
warn_unreached <- function(bad, unresolved, n, s, p, call) {
  extreme <- bad & p < core_tail_floor
  tiny <- unresolved & s < h_min_s
  kinds <- list(
    list(extreme, "Land's H is at a level too extreme for the method's accuracy"),
    list(tiny, "Land's H is not resolved for s below 1e-150, where s^2 underflows,"),
    list(unresolved & !tiny, paste(
      "Land's H cannot be held to 1e-9 by the digits of the root of Land's equation, with",
      "s * sqrt(n - 1) so large,")),
    list(bad & !extreme, "Land's H is beyond the method's reach"))
  for (kind in kinds) {
    these <- kind[[1]]
    if (!any(these)) next
    i <- which(these)[1L]
    warning(simpleWarning(sprintf(
      "%s for %d of %d values (first: n = %s, s = %s, p = %s); NaN returned", kind[[2]],
      sum(these), length(these), format(n[i]), format(s[i]), format_level(p[i])), call))
  }
}

land_h <- function(n, s, p = 0.95, cores = 1L, cl = NULL,
                   progress = getOption("velbrook.progress", interactive())) {
  call <- sys.call()
  check_h_args(n, s, p, call)
  where <- check_parallel_args(cores, cl, progress, call)
  len <- if (length(n) && length(s) && length(p)) max(length(n), length(s), length(p)) else 0L
  # As in R's distribution functions, the result takes the attributes (names, dimensions)
  # of the first argument of full length.
  shape <- attributes(list(n, s, p)[[match(len, c(length(n), length(s), length(p)))]])
  n <- rep_len(as.double(n), len)
  s <- rep_len(as.double(s), len)
  p <- rep_len(as.double(p), len)
  out <- rep(NA_real_, len)
  ok <- !is.na(n) & !is.na(s) & !is.na(p)
  # Without missing values the vectors go as they are: a subset would copy them.
  if (all(ok)) {
    out <- h_dispatch(n, s, p, where$cores, where$cl, where$progress)
  } else if (any(ok)) {
    out[ok] <- h_dispatch(n[ok], s[ok], p[ok], where$cores, where$cl, where$progress)
  }
  unreached <- ok & is.nan(out)
  unresolved <- ok & !unreached & !h_resolved(out, n, s)
  out[unresolved] <- NaN
  if (any(unreached | unresolved)) {
    warn_unreached(unreached, unresolved, n, s, p, call)
  }
  if (len) {
    attributes(out) <- shape
  }
  out
}

land_h_table <- function(n, s, p = 0.95, cores = 1L, cl = NULL,
                         progress = getOption("velbrook.progress", interactive())) {
  call <- sys.call()
  check_parallel_args(cores, cl, progress, call)
  check_h_grid(n, s, p, call)
  check_h_args(n, s, p, call)
  # s varies fastest, so each (n, p) curve is a run of rows in increasing s.
  grid <- expand.grid(s = sort(unique(as.double(s))), n = sort(unique(as.double(n))),
                      p = sort(unique(as.double(p))), KEEP.OUT.ATTRS = FALSE)
  h <- withCallingHandlers(
    land_h(grid$n, grid$s, grid$p, cores = cores, cl = cl, progress = progress),
    warning = function(w) {
      warning(simpleWarning(conditionMessage(w), call))
      invokeRestart("muffleWarning")
    })
  table <- data.frame(n = grid$n, s = grid$s, p = grid$p, H = h)
  class(table) <- c("land_h_table", "data.frame")
  table
}

plot.land_h_table <- function(x, y, col = NULL, lty = NULL, lwd = 2,
                              legend.pos = "auto", ...) {
  ns <- sort(unique(x$n))
  ps <- sort(unique(x$p))
  if (is.null(col)) {
    col <- if (length(ns) == 1L) "black" else
      grDevices::hcl(h = seq(15, 375, length.out = length(ns) + 1L)[seq_along(ns)],
                     c = 100, l = 45)
  }
  col <- rep_len(col, length(ns))
  lty <- rep_len(if (is.null(lty)) seq_along(ps) else lty, length(ps))
  args <- list(...)
  axes <- log_axes(args$log)
  # On a logarithmic axis of H only its positive values can be drawn, as plot() itself
  # drops the others.
  drawn <- is.finite(x$H) & (!axes$y | x$H > 0)
  if (axes$y && any(is.finite(x$H) & !drawn)) {
    if (!any(drawn)) {
      stop("no value of H is positive: nothing to draw with log = \"", args$log, "\"",
           call. = FALSE)
    }
    warning(sum(is.finite(x$H) & !drawn), " values of H <= 0 omitted from the logarithmic plot",
            call. = FALSE)
  }
  labels <- paste("n =", format(ns, trim = TRUE))
  key <- if (length(ps) > 1L) {
    list(legend = c(labels, paste("p =", format(ps, trim = TRUE))),
         col = c(col, rep("black", length(ps))), lty = c(rep(1, length(ns)), lty))
  } else {
    list(legend = labels, col = col, lty = rep(1, length(ns)))
  }
  y_range <- if (any(drawn)) range(x$H[drawn]) else c(0, 1)
  auto <- identical(legend.pos, "auto")
  if (auto && is.null(args$ylim) && any(drawn)) {
    y_range <- legend_headroom(x, y_range, key, axes, args$xlim)
  }
  defaults <- list(
    x = range(x$s), y = y_range, type = "n",
    xlab = "s (standard deviation of the logarithms)", ylab = "H",
    main = if (length(ps) == 1L) sprintf("Land's H, p = %s", format(ps)) else "Land's H")
  do.call(graphics::plot, utils::modifyList(defaults, args))
  for (i in seq_along(ns)) {
    for (j in seq_along(ps)) {
      rows <- x$n == ns[i] & x$p == ps[j]
      graphics::lines(x$s[rows], x$H[rows], col = col[i], lty = lty[j], lwd = lwd)
    }
  }
  if (!is.null(legend.pos)) {
    if (auto) {
      legend.pos <- legend_corner(x, key)
    }
    graphics::legend(legend.pos, legend = key$legend, col = key$col, lty = key$lty,
                     lwd = lwd, bty = "n")
  }
  invisible(x)
}

# Which axes a plot's `log` argument makes logarithmic.
log_axes <- function(log) {
  log <- if (is.null(log)) "" else log
  list(x = grepl("x", log, fixed = TRUE), y = grepl("y", log, fixed = TRUE))
}

# The legend goes into a corner of the plot that no curve passes through. The test is made
# in the plot's internal coordinates, those legend() works in: log10 of the values on a
# logarithmic axis, where the curves are straight between the table's points. Curves are
# tested at 50 points per segment, in fractions of the plot's width and height.
legend_corners <- c("topleft", "topright", "bottomright", "bottomleft")

# The points of the curves as drawn, in internal coordinates; a segment with an end that
# cannot be drawn (H not finite, or not positive on a logarithmic axis) is left out, as
# lines() leaves it out.
curve_points <- function(x, axes) {
  internal <- function(v, log) {
    if (log) log10(replace(v, !(v > 0), NA_real_)) else v
  }
  pts <- lapply(split(x, list(x$n, x$p), drop = TRUE), function(curve) {
    cs <- internal(curve$s, axes$x)
    ch <- internal(ifelse(is.finite(curve$H), curve$H, NA_real_), axes$y)
    k <- nrow(curve)
    if (k < 2L) return(list(s = cs, H = ch))
    f <- seq(0, 1, length.out = 50L)
    list(s = c(outer(f, diff(cs)) + rep(cs[-k], each = 50L)),
         H = c(outer(f, diff(ch)) + rep(ch[-k], each = 50L)))
  })
  s <- unlist(lapply(pts, `[[`, "s"))
  h <- unlist(lapply(pts, `[[`, "H"))
  keep <- is.finite(s) & is.finite(h)
  list(s = s[keep], H = h[keep])
}

# How many curve points each corner's legend box would cover, in the plot as drawn.
legend_cover <- function(x, key) {
  usr <- graphics::par("usr")
  pts <- curve_points(x, list(x = graphics::par("xlog"), y = graphics::par("ylog")))
  px <- (pts$s - usr[1]) / (usr[2] - usr[1])
  py <- (pts$H - usr[3]) / (usr[4] - usr[3])
  vapply(legend_corners, function(corner) {
    r <- graphics::legend(corner, legend = key$legend, lty = key$lty, bty = "n",
                          plot = FALSE)$rect
    xs <- (c(r$left, r$left + r$w) - usr[1]) / (usr[2] - usr[1])
    ys <- (c(r$top - r$h, r$top) - usr[3]) / (usr[4] - usr[3])
    sum(px >= xs[1] & px <= xs[2] & py >= ys[1] & py <= ys[2])
  }, 0)
}

legend_corner <- function(x, key) {
  cover <- legend_cover(x, key)
  legend_corners[which.min(cover)]
}

# With no free corner in the plain frame, the y range is widened at the top by the height
# of the legend, so that the legend sits above every curve. The legend's height is
# measured in inches on the current device and converted with the plot's height; on a
# logarithmic axis the range is widened in log10 of H, as the axis is drawn.
legend_headroom <- function(x, y_range, key, axes, xlim = NULL) {
  pts <- curve_points(x, axes)
  internal <- function(v, log) if (log) log10(v) else v
  x_range <- internal(if (is.null(xlim)) range(x$s) else xlim, axes$x)
  y_internal <- internal(y_range, axes$y)
  to_npc <- function(v, r) (v - r[1]) / diff(r) / 1.08 + 0.04 / 1.08
  px <- to_npc(pts$s, x_range)
  py <- to_npc(pts$H, y_internal)
  line <- graphics::par("cin")[2] * graphics::par("cex")
  width <- (max(graphics::strwidth(key$legend, units = "inches")) + 4 * line) /
    graphics::par("pin")[1]
  height <- (length(key$legend) + 1) * line / graphics::par("pin")[2]
  free <- function(left, bottom) {
    !any(px >= left & px <= left + width & py >= bottom & py <= bottom + height)
  }
  if (free(0, 1 - height) || free(1 - width, 1 - height) || free(1 - width, 0) ||
      free(0, 0)) {
    return(y_range)
  }
  # The curves keep the lower 1 - height of the frame, less a small gap.
  top <- y_internal[1] + diff(y_internal) / (1 - 1.15 * height)
  c(y_range[1], if (axes$y) 10^top else top)
}
