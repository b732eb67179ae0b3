# The one call into the native library: Land's H for a sample of nu + 1 observations whose
# logarithms have standard deviation s, as used for the upper limit at level p.
lands_C <- function(s, nu, p) {
  .Call(`_Velbrook_lands_C_cpp`, s, nu, p)
}
