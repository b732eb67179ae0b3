# The one call into the native library: Land's H for a sample of nu + 1 observations whose
# logarithms have standard deviation s, as used for the upper limit at level p.
lands_C <- function(s, nu, p) {
  .Call(`_Velbrook_lands_C_cpp`, s, nu, p)
}

# lands_C(s, nu, p) needs the tilted t quantile at 1 - p, whose tail p the native routine
# accumulates up towards 1 with an absolute rounding of up to about 1e-13: it resolves such
# quantiles only for p from this level up, and is NaN below it. A NaN there is a level too
# extreme for the method's accuracy; at any other level, a limit beyond the method's
# reach, where Land's equation has no root within its search.
core_tail_floor <- 1e-7
