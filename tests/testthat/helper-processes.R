# The processes whose parent is `parent`, from /proc (Linux). Also sourced by the R session
# that scripts/interrupted-by-terminal.R runs, to look at its own children.
children_of <- function(parent) {
  stats <- Sys.glob("/proc/[0-9]*/stat")
  ppid <- vapply(stats, function(f) {
    line <- tryCatch(readLines(f, warn = FALSE)[1L], condition = function(e) NA_character_)
    as.integer(strsplit(sub(".*\\) ", "", line), " ")[[1L]][2L])
  }, 0L, USE.NAMES = FALSE)
  as.integer(basename(dirname(stats)))[!is.na(ppid) & ppid == parent]
}

# Whether process `pid` is still running, from /proc: a process that has ended but that its
# parent has not collected (a zombie) has stopped computing, and counts as ended.
running <- function(pid) {
  vapply(pid, function(one) {
    line <- tryCatch(readLines(sprintf("/proc/%d/stat", one), warn = FALSE)[1L],
                     condition = function(e) NA_character_)
    !is.na(line) && !(strsplit(sub(".*\\) ", "", line), " ")[[1L]][1L] %in% c("Z", "X"))
  }, NA)
}

# The children of `parent` not in `before` that are still running after at most `within`
# seconds: a process just killed, or a helper that mccollect() has collected, may take a
# moment to exit. The wait is short beside the work of any call of the tests, so a worker
# left computing is still found.
new_children_running <- function(parent, before, within = 1) {
  give_up <- Sys.time() + within
  repeat {
    kids <- setdiff(children_of(parent), before)
    kids <- kids[running(kids)]
    if (length(kids) == 0L || Sys.time() > give_up) return(kids)
    Sys.sleep(0.02)
  }
}
