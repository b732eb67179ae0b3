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
