# Cost of Land's exact p-value: the number of H values (calls of the native routine) and the
# time of one land_ci_summary(..., mu =) call, over sample sizes, spreads and p-values.
#   Rscript bench/p_value_cost.R          (with Velbrook installed, as make bench does)
library(Velbrook)

ns <- asNamespace("Velbrook")
native <- get("lands_C", ns)
calls <- 0L
unlockBinding("lands_C", ns)
assign("lands_C", function(s, nu, p) {
  calls <<- calls + 1L
  native(s, nu, p)
}, ns)
on.exit(assign("lands_C", native, ns))

grid <- expand.grid(p = c(0.3, 0.05, 1e-3, 1e-6), s = c(0.25, 1, 2), n = c(3, 5, 10, 30, 100, 1000),
                    side = c("above", "below"), stringsAsFactors = FALSE)
rows <- lapply(seq_len(nrow(grid)), function(i) {
  g <- grid[i, ]
  alternative <- if (g$side == "above") "less" else "greater"
  # mu is put at the one-sided limit at confidence 1 - p, so that the p-value is p.
  ci <- suppressWarnings(land_ci_summary(g$n, 0, g$s, conf.level = 1 - g$p,
                                         alternative = alternative)$conf.int)
  mu <- if (g$side == "above") ci[2] else ci[1]
  if (!is.finite(mu) || mu <= 0) {
    return(NULL)
  }
  calls <<- 0L
  best <- Inf
  for (round in 1:3) {
    calls <<- 0L
    t0 <- proc.time()[["elapsed"]]
    p <- suppressWarnings(land_ci_summary(g$n, 0, g$s, alternative = alternative, mu = mu)$p.value)
    best <- min(best, proc.time()[["elapsed"]] - t0)
  }
  data.frame(n = g$n, s = g$s, side = g$side, p = g$p, got = p, H_values = calls, seconds = best)
})
res <- do.call(rbind, rows)
print(res, digits = 4, row.names = FALSE)
cat("\nH values per p-value: median", median(res$H_values), "range", range(res$H_values), "\n")
cat("seconds per p-value: median", format(median(res$seconds), digits = 3),
    " 90% quantile", format(quantile(res$seconds, 0.9), digits = 3),
    " max", format(max(res$seconds), digits = 3), "\n")
for (p in unique(res$p)) {
  r <- res[res$p == p, ]
  cat(sprintf("p = %-6g median %.3f s, max %.3f s (n = %g, s = %g, mu %s the estimate)\n", p,
              median(r$seconds), max(r$seconds), r$n[which.max(r$seconds)],
              r$s[which.max(r$seconds)], r$side[which.max(r$seconds)]))
}
