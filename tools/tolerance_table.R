# Writes doc/tolerance-factors.md: the one-sided tolerance factors of tolerance_table() at
# its defaults (n from 3 to 1000; coverage 0.90, 0.95, 0.99; confidence 0.70, 0.90, 0.95,
# 0.99), in the layout of published tables, to 4 decimals.
#
#   R_LIBS=build/Rlib Rscript tools/tolerance_table.R > doc/tolerance-factors.md   # after make install

library(Velbrook)
started <- Sys.time()
wide <- as.matrix(tolerance_table())
seconds <- as.numeric(difftime(Sys.time(), started, units = "secs"))

writeLines(c("# One-sided tolerance factors", "", strwrap(paste(
  "The factor K of the upper tolerance limit exp(ybar + K s) of a lognormal sample of n",
  "values whose logarithms have mean ybar and standard deviation s: with the confidence",
  "given, it lies above the proportion of the population given (the coverage), and so it",
  "is the upper confidence limit of the coverage-quantile (the 95th percentile at",
  "coverage 95%). For normal data xbar + K s is the same limit. K is",
  "t'_conf(n - 1, z_coverage sqrt(n)) / sqrt(n), with t' the quantile of the noncentral t",
  "distribution, computed by `tolerance_factor()` to about 1e-15 relative (against",
  "30-digit references from n = 3 to 2000); the column at 95% coverage and 70% confidence",
  "holds EN 689's U_T."), width = 90), ""))
cat("Made by `tolerance_table()` at its defaults with\n\n")
cat("    R_LIBS=build/Rlib Rscript tools/tolerance_table.R > doc/tolerance-factors.md   # after make install\n\n")
cat(sprintf("(%d factors in %.0f s on one core.) Columns: coverage/confidence, in percent.\n\n",
            length(wide), seconds))
cat("| n |", paste(colnames(wide), collapse = " | "), "|\n")
cat("|---:|", paste(rep("---:", ncol(wide)), collapse = "|"), "|\n", sep = "")
for (i in seq_len(nrow(wide))) {
  cat("|", rownames(wide)[i], "|", paste(sprintf("%.4f", wide[i, ]), collapse = " | "), "|\n")
}
