# The one call into the native library: Land's H for a sample of nu + 1 observations whose
# logarithms have standard deviation s, as used for the upper limit at level p.
lands_C <- function(s, nu, p) {
  .Call(`_Velbrook_lands_C_cpp`, s, nu, p)
}

# lands_C(s, nu, p) is NaN for a level p below this, whose tail the native routine
# accumulates up towards 1 and its quadrature no longer resolves: such a level is too
# extreme for the method's accuracy. A NaN at any other level is a limit beyond the
# method's reach, where Land's equation has no root within its search.
core_tail_floor <- 1e-13
