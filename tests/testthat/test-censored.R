# Samples with non-detects: the censored fit against survival::survreg, robust ROS against
# the example of doc/non-detects.md worked by hand, Land's limits of the completed sample,
# the bootstrap's pivots against the exact limits they reproduce without non-detects, its
# generator against published and precomputed words, its repetition for a seed; complete
# samples exactly as today; the warnings and the errors.

# The worked example: limits 1, 3 and 10 (the last above every detected value) and a detected
# value, 0.7, below the lowest.
worked_x <- c(1, 1, 0.7, 1.5, 3, 2, 4, 5, 8, 10)
worked_nd <- c(TRUE, TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, TRUE)

# A complete sample (the package's concentrations).
conc <- c(8.12, 7.32, 4.82, 6.52, 7.80, 11.89, 12.94, 7.51, 18.14, 4.09, 5.70, 15.57,
          6.68, 8.15, 5.56)

# Samples with several limits (A, the worked one), one limit (B), 70% non-detects at two
# limits (C), values in the thousands (E), and a non-detect far above every detected value
# (F).
fit_cases <- list(
  A = list(x = worked_x, nd = worked_nd),
  B = list(x = c(0.2, 0.2, 0.35, 0.2, 0.51, 0.2, 0.27, 1.9, 0.2, 0.73, 0.44, 3.1),
           nd = c(1, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0) == 1),
  C = list(x = c(2, 2, 2.5, 5, 4, 2, 5, 9, 2, 5), nd = c(1, 1, 0, 1, 0, 1, 1, 0, 1, 1) == 1),
  E = list(x = c(1200, 850, 3100, 2000, 640, 5200, 500, 990),
           nd = c(1, 0, 0, 1, 0, 0, 1, 0) == 1),
  F = list(x = c(0.3, 0.5, 0.45, 0.9, 50, 0.2, 0.7), nd = c(0, 1, 0, 0, 1, 1, 0) == 1))

test_that("the censored fit is survreg's maximum likelihood fit to 1e-8", {
  skip_if_not_installed("survival")
  for (name in names(fit_cases)) {
    k <- fit_cases[[name]]
    ref <- survival::survreg(survival::Surv(log(k$x), !k$nd, type = "left") ~ 1,
                             dist = "gaussian",
                             control = survival::survreg.control(rel.tolerance = 1e-14,
                                                                 maxiter = 200))
    want <- c(meanlog = unname(stats::coef(ref)), sdlog = ref$scale, loglik = ref$loglik[2])
    for (f in list(land_ci, percentile_ci)) {
      got <- suppressWarnings(f(k$x, censored = k$nd, method = "ros-land"))$fit
      for (what in names(want)) {
        expect_equal(got[[what]], want[[what]], tolerance = 1e-8,
                     label = sprintf("%s of sample %s", what, name))
      }
    }
  }
})

test_that("the fit reaches the same maximum from poor starts, each column on its own", {
  y <- log(worked_x)
  starts <- expand.grid(mu = c(-100, 0.5, 100), sigma = c(1e-3, 1, 1e3))
  columns <- nrow(starts)
  detected <- y[!worked_nd]
  f <- Velbrook:::fit_censored_columns(
    rep(length(detected), columns), rep(mean(detected), columns),
    rep(sum((detected - mean(detected))^2), columns),
    matrix(y, length(y), columns), matrix(worked_nd, length(y), columns),
    starts$mu, starts$sigma)
  expect_true(all(f$converged))
  best <- suppressWarnings(land_ci(worked_x, censored = worked_nd))$fit
  expect_equal(f$meanlog, rep(best$meanlog, columns), tolerance = 1e-13)
  expect_equal(f$sdlog, rep(best$sdlog, columns), tolerance = 1e-13)
})

test_that("robust ROS follows the worked example step by step", {
  ros <- Velbrook:::censored_ros(worked_x, worked_nd)
  # Limits 1, 3, 10. A_j detected in [L_j, L_(j+1)), B_j known below L_j, C_j non-detects at
  # L_j, and pe_j = pe_(j+1) + A_j/(A_j + B_j) (1 - pe_(j+1)) from pe_4 = 0:
  # pe_3 = 0/10 = 0, pe_2 = 3/9 = 1/3, pe_1 = 1/3 + 2/5 (2/3) = 3/5, pe_0 = 1.
  expect_equal(ros$table$L, c(0, 1, 3, 10))
  expect_equal(ros$table$A, c(1, 2, 3, 0))
  expect_equal(ros$table$B[-1], c(1 + 2, 3 + 3, 6 + 4))
  expect_equal(ros$table$C, c(0, 2, 1, 1))
  expect_equal(ros$table$pe, c(1, 3 / 5, 1 / 3, 0), tolerance = 1e-15)
  # Detected, (1 - pe_j) + (pe_j - pe_(j+1)) r/(A_j + 1): 0.7 at (2/5)/2; 1.5 and 2 at
  # 2/5 + (4/15) r/3; 4, 5, 8 at 2/3 + (1/3) r/4. Non-detects, (1 - pe_j) r/(C_j + 1): <1, <1
  # at (2/5) r/3, <3 at (2/3)/2, <10 at 1/2.
  positions <- c(2 / 15, 4 / 15, 1 / 5, 22 / 45, 1 / 3, 26 / 45, 3 / 4, 5 / 6, 11 / 12, 1 / 2)
  expect_equal(ros$position, positions, tolerance = 1e-15)
  # The line of the detected logs on the normal quantiles of their positions, by lm(), and
  # the document's values.
  z <- stats::qnorm(positions)
  line <- stats::coef(stats::lm(log(worked_x[!worked_nd]) ~ z[!worked_nd]))
  expect_equal(c(ros$intercept, ros$slope), unname(line), tolerance = 1e-13)
  expect_equal(c(ros$intercept, ros$slope), c(0.529556759338887, 1.12252282456256),
               tolerance = 1e-14)
  imputed <- exp(line[[1]] + line[[2]] * z[worked_nd])
  expect_equal(ros$completed[worked_nd], imputed, tolerance = 1e-14)
  expect_equal(round(ros$completed[worked_nd], 6), c(0.488064, 0.843925, 1.047133, 1.698179))
  expect_identical(ros$completed[!worked_nd], worked_x[!worked_nd])
  expect_equal(c(ros$meanlog, ros$sdlog), c(0.550572213783591, 0.906938310580542),
               tolerance = 1e-14)
})

test_that("ROS-Land gives Land's exact limits of the completed sample, the fit's estimate", {
  ros <- Velbrook:::censored_ros(worked_x, worked_nd)
  fit <- suppressWarnings(land_ci(worked_x, censored = worked_nd))$fit
  for (alternative in c("less", "greater", "two.sided")) {
    got <- suppressWarnings(
      land_ci(worked_x, censored = worked_nd, method = "ros-land", alternative = alternative))
    expect_equal(got$conf.int, land_ci(ros$completed, alternative = alternative)$conf.int,
                 tolerance = 1e-14)
    expect_equal(got$estimate[[1]], exp(fit$meanlog + fit$sdlog^2 / 2), tolerance = 1e-15)
    p95 <- suppressWarnings(percentile_ci(worked_x, censored = worked_nd, method = "ros",
                                          alternative = alternative))
    expect_equal(p95$conf.int, percentile_ci(ros$completed, alternative = alternative)$conf.int,
                 tolerance = 1e-14)
    above <- suppressWarnings(exceedance_ci(worked_x, 4, censored = worked_nd, method = "ros",
                                            alternative = alternative))
    expect_equal(above$conf.int, exceedance_ci(ros$completed, 4, alternative = alternative)$conf.int,
                 tolerance = 1e-14)
  }
})

test_that("MRG32k3a's streams in doubles are the generator's words", {
  # Stream 1 starts at the second stream of L'Ecuyer, Simard, Chen and Kelton (2002); the
  # first deviates of streams from the recurrence in exact integers.
  expect_identical(Velbrook:::mrg32k3a_stream(1)$state(),
                   c(3692455944, 1366884236, 2968912127, 335948734, 4161675175, 475798818))
  cases <- list(
    list(seed = 0, u = c(0x1.041e683b58b4bp-3, 0x1.462c171103d2cp-2, 0x1.3c9b42453e25ep-2)),
    list(seed = 1, u = c(0x1.84e7e9f1fc6e2p-1, 0x1.f4e51f9afa29cp-1, 0x1.5eca1ee304392p-1)),
    list(seed = 1000003, u = c(0x1.d24a6f7edc7aap-1, 0x1.1db5f28823d51p-1, 0x1.dacad0d9c4c9cp-2)),
    list(seed = 2^53, u = c(0x1.0706a585b5668p-3, 0x1.6c0882b7c6ea4p-4, 0x1.835be312baa89p-1)))
  for (case in cases) {
    expect_identical(Velbrook:::mrg32k3a_stream(case$seed)$uniforms(3), case$u,
                     label = sprintf("stream %s", format(case$seed, scientific = FALSE)))
  }
  # Deviates asked for in pieces across blocks are the stream's in one piece.
  one <- Velbrook:::mrg32k3a_stream(7)$uniforms(9000)
  pieces <- Velbrook:::mrg32k3a_stream(7)
  expect_identical(c(pieces$uniforms(4095), pieces$uniforms(0), pieces$uniforms(2),
                     pieces$uniforms(4903)), one)
})

test_that("without non-detects the bootstrap's pivots reproduce the exact limits", {
  # G_mu and G_sigma are then Krishnamoorthy and Mathew's generalized pivots, whose quantiles
  # of exp(G_mu + z_p G_sigma) and Phi((G_mu - log L)/G_sigma) are the noncentral t limits:
  # within 4 stated Monte Carlo errors.
  y <- log(conc)
  fit <- list(meanlog = mean(y), sdlog = sqrt(mean((y - mean(y))^2)))
  pivots <- Velbrook:::bootstrap_pivots(y, rep(FALSE, length(y)), fit, 20000, 3)
  checks <- list(
    list(values = exp(pivots$mu + stats::qnorm(0.95) * pivots$sigma), q = 0.95,
         exact = percentile_ci(conc)$conf.int[2]),
    list(values = exp(pivots$mu + stats::qnorm(0.9) * pivots$sigma), q = 0.05,
         exact = percentile_ci(conc, p = 0.9, alternative = "greater")$conf.int[1]),
    list(values = stats::pnorm((pivots$mu - log(15)) / pivots$sigma), q = 0.95,
         exact = exceedance_ci(conc, 15)$conf.int[2]))
  for (check in checks) {
    got <- Velbrook:::draw_quantile(check$values, check$q)
    expect_lt(abs(got[["value"]] - check$exact), 4 * got[["mc_error"]])
  }
})

test_that("a bootstrap limit beyond the replicates' reach is NA, one beyond the double range said so", {
  at <- function(conf.level, alternative, replicates = 100, x = worked_x, nd = worked_nd) {
    warned <- character()
    r <- withCallingHandlers(
      land_ci(x, censored = nd, conf.level = conf.level, alternative = alternative,
              replicates = replicates),
      warning = function(w) {
        warned <<- c(warned, conditionMessage(w))
        invokeRestart("muffleWarning")
      })
    list(ci = r$conf.int, error = r$mc.error, warned = warned)
  }
  # One replicate of 100 expected beyond 0.99 (one-sided) reaches it; half of one at each
  # side of a two-sided 99% interval, or 1e-4 at 0.999999, does not.
  cases <- list(
    list(conf = 0.99, alternative = "less", na = c(FALSE, FALSE)),
    list(conf = 0.98, alternative = "two.sided", na = c(FALSE, FALSE)),
    list(conf = 0.99, alternative = "two.sided", na = c(TRUE, TRUE)),
    list(conf = 0.999999, alternative = "less", na = c(FALSE, TRUE)),
    list(conf = 0.999999, alternative = "greater", na = c(TRUE, FALSE)))
  for (case in cases) {
    got <- at(case$conf, case$alternative)
    expect_identical(is.na(as.vector(got$ci)), case$na, info = case$conf)
    expect_identical(is.na(unname(got$error)), case$na, info = case$conf)
    expect_identical(sum(grepl("beyond the reach of the bootstrap's 100 replicates",
                               got$warned)), sum(case$na), info = case$conf)
  }
  wide <- at(0.95, "less", 5000, c(1e-200, 1, 1e200, 1e-100), c(FALSE, FALSE, FALSE, TRUE))
  expect_identical(wide$ci[2], Inf)
  expect_true(any(grepl("upper limit is beyond the range of double precision; it is Inf",
                        wide$warned)))
})

test_that("the bootstrap drawn in small batches is the same, bit for bit", {
  # Batches of 3 replicates of the 10 values (also at 60% non-detects, where a replicate may be
  # rejected) read the stream in the order of one batch of all of them.
  whole <- lapply(1:2, function(i) {
    suppressWarnings(percentile_ci(worked_x, censored = worked_nd | (i == 2 & worked_x < 2),
                                   alternative = "two.sided", replicates = 300, seed = 5))
  })
  ns <- asNamespace("Velbrook")
  saved <- get("bootstrap_batch_values", ns)
  assignInNamespace("bootstrap_batch_values", 37, ns)
  on.exit(assignInNamespace("bootstrap_batch_values", saved, ns))
  for (i in 1:2) {
    batched <- suppressWarnings(percentile_ci(worked_x,
                                              censored = worked_nd | (i == 2 & worked_x < 2),
                                              alternative = "two.sided", replicates = 300,
                                              seed = 5))
    expect_identical(batched, whole[[i]])
  }
})

test_that("the bootstrap repeats exactly for a seed and changes with it", {
  limits <- function(seed, f = land_ci, ...) {
    suppressWarnings(f(worked_x, ..., censored = worked_nd, alternative = "two.sided",
                       seed = seed, replicates = 500))
  }
  for (f in list(land_ci, percentile_ci)) {
    a <- limits(2024, f)
    expect_identical(limits(2024, f), a)
    b <- limits(2025, f)
    expect_false(any(a$conf.int == b$conf.int))
    expect_identical(b$fit, a$fit)
    expect_identical(b$estimate, a$estimate)
  }
  a <- limits(2024, exceedance_ci, limit = 4)
  expect_identical(limits(2024, exceedance_ci, limit = 4), a)
  expect_equal(a$seed, 2024)
  expect_equal(a$replicates, 500)
  expect_true(all(a$mc.error > 0))
})

test_that("a complete sample gives today's result exactly, whatever the method", {
  x <- c(conc, NA)
  for (censored in list(NULL, rep(FALSE, 16))) {
    for (method in c("mle-bootstrap", "ros-land")) {
      for (alternative in c("less", "greater", "two.sided")) {
        expect_identical(
          land_ci(x, alternative = alternative, na.rm = TRUE, censored = censored,
                  method = method, seed = 9),
          land_ci(x, alternative = alternative, na.rm = TRUE))
        expect_identical(
          percentile_ci(x, 0.9, alternative = alternative, na.rm = TRUE, censored = censored,
                        method = method),
          percentile_ci(x, 0.9, alternative = alternative, na.rm = TRUE))
        expect_identical(
          exceedance_ci(x, 12, alternative = alternative, na.rm = TRUE, censored = censored,
                        method = method),
          exceedance_ci(x, 12, alternative = alternative, na.rm = TRUE))
      }
    }
  }
  expect_identical(land_ci(conc, mu = 12, censored = rep(FALSE, 15)), land_ci(conc, mu = 12))
})

test_that("the result carries the fit, the method, the count, and prints them", {
  r <- suppressWarnings(land_ci(worked_x, censored = worked_nd, alternative = "less",
                                replicates = 1000))
  expect_identical(r$nondetects, 4L)
  expect_identical(r$censored.method, "mle-bootstrap")
  expect_named(r$fit, c("meanlog", "sdlog", "loglik"))
  expect_identical(unname(r$conf.int[1]), 0)
  expect_identical(unname(r$mc.error[["lower"]]), 0)
  printed <- capture.output(print(r))
  expect_true("non-detects: 4 of 10; limits by mle-bootstrap (1000 replicates, seed 1)" %in% printed)
  expect_true(any(grepl("^Monte Carlo standard error of the upper limit: [0-9.]+$", printed)))
  expect_true("censored maximum likelihood fit of the logs: meanlog = 0.4989, sdlog = 1.001" %in%
                printed)
  r <- suppressWarnings(exceedance_ci(worked_x, 4, censored = worked_nd, method = "ros-land",
                                      alternative = "greater"))
  expect_identical(unname(r$conf.int[2]), 1)
  expect_true("non-detects: 4 of 10; limits by ros-land" %in% capture.output(print(r)))
})

test_that("limits with non-detects warn that they are approximate, more strongly past half", {
  cases <- list(
    list(call = quote(land_ci(worked_x, censored = worked_nd, replicates = 100)),
         msg = "the confidence limits are approximate: with values below a detection limit Land's method is not exact (4 of 10 values are non-detects)"),
    list(call = quote(percentile_ci(worked_x, censored = worked_nd, method = "ros-land")),
         msg = "the confidence limits are approximate: with values below a detection limit Land's method is not exact (4 of 10 values are non-detects)"),
    # Half is not more than half.
    list(call = quote(exceedance_ci(c(1, 2, 3, 4, 5, 6), 3, censored = c(TRUE, TRUE, TRUE, FALSE, FALSE, FALSE), method = "ros-land")),
         msg = "the confidence limits are approximate: with values below a detection limit Land's method is not exact (3 of 6 values are non-detects)"),
    list(call = quote(land_ci(fit_cases$C$x, censored = fit_cases$C$nd, replicates = 100)),
         msg = "the confidence limits are approximate, resting mostly on the model: over half the values are non-detects (7 of 10)"))
  for (case in cases) {
    expect_condition_at(case$call, case$msg, "velbrook_approximate")
  }
})

test_that("bad samples and arguments with non-detects are errors naming the argument", {
  x <- worked_x
  nd <- worked_nd
  cases <- list(
    list(call = quote(land_ci(x, censored = as.numeric(nd))),
         msg = "'censored' must be NULL or a logical vector as long as 'x' (TRUE where x[i] is a detection limit), not of type double"),
    list(call = quote(land_ci(x, censored = nd[-1])),
         msg = "'censored' must be NULL or a logical vector as long as 'x' (TRUE where x[i] is a detection limit), not of length 9"),
    list(call = quote(land_ci(x, censored = c(NA, nd[-1]))),
         msg = "'censored' contains missing values; use na.rm = TRUE to drop them"),
    list(call = quote(land_ci(c(NA, x[-1]), censored = nd)),
         msg = "'x' contains missing values; use na.rm = TRUE to drop them"),
    list(call = quote(land_ci(c(0, x[-1]), censored = nd)),
         msg = "'x' must contain only positive finite values, but x[1] is 0"),
    list(call = quote(percentile_ci(c(1, 2, 3, 4, 5), censored = c(TRUE, TRUE, TRUE, FALSE, FALSE))),
         msg = "'x' must have at least 3 detected values (censored FALSE), not 2"),
    list(call = quote(exceedance_ci(c(2, 2, 3, 2), 1, censored = c(FALSE, FALSE, TRUE, FALSE))),
         msg = "'x' must have at least 2 distinct detected values (censored FALSE): all are 2"),
    list(call = quote(land_ci(x, censored = nd, mu = 3)),
         msg = "'mu' must be NULL for a sample with non-detects: Land's exact test needs every value measured"),
    list(call = quote(land_ci(x, censored = nd, method = "dl/2")),
         msg = "'method' must be \"mle-bootstrap\" or \"ros-land\""),
    list(call = quote(land_ci(x, method = "substitution")),
         msg = "'method' must be \"mle-bootstrap\" or \"ros-land\""),
    list(call = quote(land_ci(x, censored = nd, seed = -1)),
         msg = "'seed' must be a single whole number from 0 to 2^53"),
    list(call = quote(percentile_ci(x, censored = nd, seed = 2.5)),
         msg = "'seed' must be a single whole number from 0 to 2^53"),
    list(call = quote(exceedance_ci(x, 3, censored = nd, seed = 2^53 + 2)),
         msg = "'seed' must be a single whole number from 0 to 2^53"),
    list(call = quote(land_ci(x, censored = nd, replicates = 99)),
         msg = "'replicates' must be a single whole number from 100 to 10000000"),
    list(call = quote(land_ci(x, censored = nd, conf.level = 1)),
         msg = "'conf.level' must be a single number strictly between 0 and 1"),
    list(call = quote(land_ci(x, censored = nd, alternative = "both")),
         msg = "'alternative' must be one of \"two.sided\", \"less\" or \"greater\""),
    list(call = quote(percentile_ci(x, p = 1, censored = nd)),
         msg = "'p' must be a single number strictly between 0 and 1"),
    list(call = quote(exceedance_ci(x, -1, censored = nd)),
         msg = "'limit' must be a single positive finite number, on the scale of the data"))
  for (case in cases) {
    expect_condition_at(case$call, case$msg)
  }
})

test_that("na.rm drops a value whose value or flag is missing", {
  with_missing <- suppressWarnings(
    land_ci(c(worked_x, NA, 3), censored = c(worked_nd, FALSE, NA), na.rm = TRUE,
            method = "ros-land"))
  complete <- suppressWarnings(land_ci(worked_x, censored = worked_nd, method = "ros-land"))
  expect_identical(with_missing$conf.int, complete$conf.int)
  expect_identical(with_missing$fit, complete$fit)
})

test_that("a bootstrap that cannot draw usable samples gives NA limits with the cause", {
  # A fit far below every limit draws samples with no detected value: each is drawn again,
  # until more than 10 times the replicates have been rejected.
  y <- log(worked_x)
  args <- list(method = "mle-bootstrap", seed = 1, replicates = 100)
  far_below <- list(meanlog = -50, sdlog = 1, converged = TRUE)
  expect_null(within_seconds(30, Velbrook:::bootstrap_pivots(y, worked_nd, far_below, 100, 1)))
  cases <- list(
    list(fit = far_below, side = "less",
         msg = "the confidence limits cannot be computed: too many simulated samples could not be fitted; they are NA"),
    list(fit = list(converged = FALSE), side = "two.sided",
         msg = "the confidence limits cannot be computed: the censored maximum likelihood fit did not converge; they are NA"))
  for (case in cases) {
    got <- NULL
    expect_warning(got <- Velbrook:::bootstrap_bounds("mean", NULL, y, worked_nd, case$fit,
                                                     0.95, case$side, args, NULL),
                   case$msg, fixed = TRUE)
    open <- if (case$side == "less") 1L else integer(0)
    expect_true(all(is.na(got$conf.int[-open])))
    expect_identical(unname(got$conf.int[open]), rep(0, length(open)))
  }
})
