# Evaluates `call` where the test runs and expects the first condition it signals to be of
# `class` (an error unless said otherwise), with the message `msg`, reported against `call`
# itself: the call as the user typed it, not one made inside the package. A failure names
# the call.
expect_condition_at <- function(call, msg, class = "error", env = parent.frame()) {
  cond <- tryCatch(eval(call, env), condition = function(c) c)
  case <- paste(deparse(call), collapse = " ")
  expect(inherits(cond, class), sprintf("%s signalled no %s (got an object of class %s)",
                                        case, class, paste(class(cond), collapse = "/")))
  if (!inherits(cond, "condition")) {
    return(invisible(cond))
  }
  expect_identical(conditionMessage(cond), msg, info = case)
  expect_identical(conditionCall(cond), call, info = case)
}

# Evaluates `code` with the package's one native routine replaced by `routine`, a function
# of (s, nu, p), and puts the routine back afterwards.
with_native_routine <- function(routine, code) {
  ns <- asNamespace("Velbrook")
  native <- get("lands_C", ns)
  unlockBinding("lands_C", ns)
  on.exit({
    assign("lands_C", native, ns)
    lockBinding("lands_C", ns)
  })
  assign("lands_C", routine, ns)
  code
}

# Evaluates `code`, stopping it with an error if it runs longer than `seconds`: a search
# that fails to end then fails its test instead of hanging the suite.
within_seconds <- function(seconds, code) {
  setTimeLimit(elapsed = seconds, transient = TRUE)
  on.exit(setTimeLimit())
  code
}
