# The time of one power and one sample-size search: R's power_land_test() against the
# native library (bench/power_bench.cpp), on the same cases, with a check that both give
# the same answer (powers within 1e-8, the same n).
#
# Usage: Rscript bench/power_r_vs_native.R <path to power_bench> [rounds] [--slow]
# The package must be installed where R finds it (make bench sets R_LIBS to build/Rlib).
# The cases are power_bench's: each benchmark's name carries the arguments. R's time is the
# fastest of its rounds (default 3); the cases power_bench names "slow" (R takes one to ten
# minutes there) are timed in R only with --slow, once.

args <- commandArgs(trailingOnly = TRUE)
slow <- "--slow" %in% args
args <- setdiff(args, "--slow")
if (length(args) < 1L) stop("usage: Rscript bench/power_r_vs_native.R <power_bench> [rounds] [--slow]")
bench <- args[[1L]]
rounds <- if (length(args) > 1L) as.integer(args[[2L]]) else 3L
suppressPackageStartupMessages(library(Velbrook))

csv <- tempfile(fileext = ".csv")
status <- system2(bench, c(paste0("--benchmark_out=", csv), "--benchmark_out_format=csv"),
                  stdout = FALSE, stderr = FALSE)
if (status != 0L) stop("power_bench failed with status ", status)
lines <- readLines(csv)
unlink(csv)
table <- read.csv(text = lines[grep("^name,", lines)[1L]:length(lines)],
                  check.names = FALSE, stringsAsFactors = FALSE)
unit <- c(ns = 1e-9, us = 1e-6, ms = 1e-3, s = 1)

# The arguments in a benchmark's name: kind/alternative/key:value/...
parse_case <- function(name) {
  parts <- strsplit(sub("/iterations:.*$", "", name), "/")[[1L]]
  values <- strsplit(parts[-(1:2)], ":")
  arguments <- setNames(as.numeric(vapply(values, `[`, "", 2L)), vapply(values, `[`, "", 1L))
  list(kind = sub("^slow_", "", parts[[1L]]), slow = startsWith(parts[[1L]], "slow_"),
       alternative = parts[[2L]], arguments = as.list(arguments))
}

r_call <- function(case) {
  a <- case$arguments
  if (case$kind == "power") {
    power_land_test(a$n, a$sdlog, a$ratio, a$conf, alternative = case$alternative)
  } else {
    power_land_test(sdlog = a$sdlog, ratio = a$ratio, conf.level = a$conf, power = a$power,
                    alternative = case$alternative)
  }
}

cat("One power and one sample-size search: R's power_land_test() against the native library\n")
cat(sprintf("%-64s %10s %10s %8s  %s\n", "case", "R s", "native s", "R/native", "answers"))
for (i in seq_len(nrow(table))) {
  case <- parse_case(table$name[i])
  native_seconds <- table$real_time[i] * unit[[table$time_unit[i]]]
  native <- as.numeric(strsplit(table$label[i], ";")[[1L]])
  label <- sub("/iterations:.*$", "", sub("^slow_", "", table$name[i]))
  if (case$slow && !slow) {
    cat(sprintf("%-64s %10s %10.3f %8s  native %s (R: pass --slow)\n", label, "-",
                native_seconds, "-", table$label[i]))
    next
  }
  times <- numeric()
  for (round in seq_len(if (case$slow) 1L else rounds)) {
    start <- proc.time()[["elapsed"]]
    result <- tryCatch(r_call(case), error = function(e) e)
    times[round] <- proc.time()[["elapsed"]] - start
  }
  if (inherits(result, "error")) {
    agree <- if (all(is.nan(native))) "both: out of reach" else "R stopped, native answered"
  } else if (case$kind == "power") {
    agree <- if (abs(result$power - native) <= 1e-8) "agree" else "DIFFER"
  } else {
    agree <- if (result$n == native[1] && abs(result$power - native[2]) <= 1e-8) "agree" else "DIFFER"
  }
  cat(sprintf("%-64s %10.3f %10.3f %8.1f  %s\n", label, min(times), native_seconds,
              min(times) / native_seconds, agree))
}
