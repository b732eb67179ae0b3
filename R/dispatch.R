# Land's H over long vectors: serially, in forked processes or on a parallel cluster. Every
# value is one independent native call, so the values, and their order, do not depend on where
# they were computed; only the time does. The cost of one value ranges from 0.1 ms to about a
# second (it grows with n and s and at extreme levels), so work is shared out by measured
# time, never by counts alone:
#  - the caller computes values serially for a few milliseconds, which finishes small jobs
#    and measures the cost of a value for the others;
#  - the rest is cut into tasks that shrink as the work runs out (guided self-scheduling), each
#    task a sample spread over the whole vector, and the tasks are handed out as workers free
#    up, so a slow worker or a run of costly values never holds up the end.

# Times in seconds, measured on a shared 15-core virtual machine (doc/performance.md,
# Parallel work).
dispatch_timing <- list(
  probe = 0.005,        # serial work before any process is forked or any node used
  fork = 0.004,         # the caller's time to fork one worker
  forked = 0.003,       # once per forked run: the task directory, collecting, cleaning up
  node = 0.001,         # handing a cluster node its first task
  socket_start = 0.7,   # starting a temporary socket cluster and loading the package on it
  task_fork = 0.005,    # the smallest task for a forked worker (a claim costs ~0.1 ms)
  task_node = 0.01,     # the smallest task for a cluster node (one round trip per task)
  task_most = 0.5,      # the largest task, unless the job needs more than task_count_most
  watch = 0.25          # a forked worker looks for its caller after about this much work
)

# The most tasks a job is cut into, whatever its length: each forked task is a claim that
# every worker looks at, and the plan is built in R, so its cost must not grow with the
# length of the vector beyond what copying the indices costs. Past 4,000 tasks of
# dispatch_timing$task_most (2,000 s of work) the tasks grow instead; the workers then
# finish within one such task of each other, a loss of workers / task_count_most at most.
task_count_most <- 4000

# Calls on the same cluster get distinct identities, so that a result left on a node by an
# earlier call (an interrupted one, say) is recognised and set aside.
dispatch_state <- new.env(parent = emptyenv())
dispatch_state$calls <- 0

now <- function() as.numeric(Sys.time())

# H for equal-length vectors, one native call per element; NaN where the method fails.
h_serial <- function(n, s, p) {
  out <- numeric(length(n))
  for (i in seq_along(out)) {
    out[i] <- lands_C(s[i], n[i] - 1, p[i])
  }
  out
}

# h_serial with the progress bar advanced after each value, `before` values already done.
h_serial_shown <- function(n, s, p, bar, before = 0L) {
  if (!bar$enabled) {
    return(h_serial(n, s, p))
  }
  out <- numeric(length(n))
  for (i in seq_along(out)) {
    out[i] <- lands_C(s[i], n[i] - 1, p[i])
    bar$set(before + i)
  }
  out
}

# A text progress bar that appears once the work has run for `velbrook.progress.delay`
# seconds (2 by default) with some left, so short calls print nothing.
progress_bar <- function(total, enabled) {
  if (!enabled || total == 0L) {
    return(list(enabled = FALSE, set = function(done) NULL, finish = function() NULL))
  }
  delay <- getOption("velbrook.progress.delay", 2)
  start <- now()
  bar <- NULL
  set <- function(done) {
    if (is.null(bar)) {
      if (done >= total || now() - start < delay) {
        return(invisible())
      }
      bar <<- utils::txtProgressBar(min = 0, max = total, style = 3)
    }
    utils::setTxtProgressBar(bar, done)
  }
  finish <- function() {
    if (!is.null(bar)) {
      close(bar)
      bar <<- NULL
    }
  }
  list(enabled = TRUE, set = set, finish = finish)
}

# Spreads the valid elements over a cluster, forked processes or none, in the same order. A
# serial probe finishes a small job and measures the cost of a value; the cost model then
# says how many workers of the chosen backend the rest is worth, in tasks of what size.
h_dispatch <- function(n, s, p, cores, cl, progress) {
  # The arguments may arrive as promises of subsets of long vectors (land_h's n[ok] and the
  # like): evaluated here, so that the probe times values of H and not their copying.
  force(s)
  force(p)
  len <- length(n)
  workers <- min(if (!is.null(cl)) length(cl) else cores, len)
  if (len < 2L || (workers <= 1L && !progress)) {
    return(h_serial(n, s, p))
  }
  bar <- progress_bar(len, progress)
  on.exit(bar$finish())
  if (workers <= 1L) {
    return(h_serial_shown(n, s, p, bar))
  }
  spread <- spread_order(len)
  probe <- probe_serially(n, s, p, spread, bar)
  out <- probe$out
  done <- probe$done
  if (done == len) {
    return(out)
  }
  rest <- spread[(done + 1L):len]
  per_value <- probe$per_value
  backend <- choose_backend(cl)
  costs <- backend_costs(backend)
  k <- min(choose_workers(per_value * length(rest), workers, costs), length(rest))
  if (k <= 1L) {
    out[rest] <- h_serial_shown(n[rest], s[rest], p[rest], bar, done)
    return(out)
  }
  tasks <- plan_tasks(rest, k, max(1, ceiling(costs$smallest / per_value)),
                      max(1, floor(dispatch_timing$task_most / per_value)))
  k <- min(k, length(tasks))
  # A cluster node that is computing its task when the call stops is waited for as long as
  # the largest task should take, twice over (in whole seconds), and never less than
  # drain_wait.
  wait <- max(drain_wait, ceiling(2 * per_value * max(lengths(tasks))))
  switch(backend,
    forked = h_forked(n, s, p, tasks, k, out, done, bar),
    cluster = h_cluster(cl[seq_len(k)], n, s, p, tasks, out, done, bar, wait),
    socket = h_socket(k, n, s, p, tasks, out, done, bar, wait))
}

# The probe: the caller computes values serially for dispatch_timing$probe seconds, in
# spread order so that the values it computes are a fair sample: one value, then batches
# sized from the cost so far to end near the time limit (reading the clock after every value
# would cost a few percent of the cheapest values). A batch is at most as long as what is
# done, so that a cheap first value cannot size a batch that runs far past the limit (on the
# 2,160-value table the probe took 12 ms so, 6 ms now): the workers wait for it. Returns the
# values at their places in `out`, how many are `done`, and the measured time `per_value`.
probe_serially <- function(n, s, p, spread, bar) {
  len <- length(spread)
  out <- numeric(len)
  done <- 0L
  start <- now()
  repeat {
    size <- if (done == 0L) 1L else {
      spent <- now() - start
      if (spent >= dispatch_timing$probe) break
      min(done, max(1L, floor((dispatch_timing$probe - spent) / (spent / done))))
    }
    i <- spread[done + seq_len(min(size, len - done))]
    out[i] <- h_serial(n[i], s[i], p[i])
    done <- done + length(i)
    bar$set(done)
    if (done == len) break
  }
  list(out = out, done = done, per_value = (now() - start) / done)
}

# The backend for the work: the cluster given; else forked processes; else, where R cannot
# fork (Windows), a temporary socket cluster.
choose_backend <- function(cl) {
  if (!is.null(cl)) "cluster" else if (.Platform$OS.type != "windows") "forked" else "socket"
}

# The cost model's start-up costs for a backend (dispatch_timing): `each` per worker
# started, `fixed` once per run, whether the caller works as one of the workers, and the
# time of the smallest task worth handing out.
backend_costs <- function(backend) {
  timing <- dispatch_timing
  switch(backend,
    forked = list(each = timing$fork, fixed = timing$forked, caller_works = TRUE,
                  smallest = timing$task_fork),
    cluster = list(each = timing$node, fixed = 0, caller_works = FALSE,
                   smallest = timing$task_node),
    socket = list(each = timing$node, fixed = timing$socket_start, caller_works = FALSE,
                  smallest = timing$task_node))
}

# The number of processes, from 1 up to `available`, that should finish `work` seconds of
# values soonest. The caller starts them one after another at `each` seconds apiece, after a
# fixed cost `fixed` (both from backend_costs). Forked: k - 1 helpers, then the caller works
# as the k-th, so by a time T they can have done k T - each (k - 1)(k + 2) / 2 seconds of
# work. On a cluster the k nodes work and the caller only hands out tasks:
# k T - each k (k + 1) / 2. Start-up costs vary twofold with the machine's load, so sharing
# must promise to save a quarter of the time.
choose_workers <- function(work, available, costs) {
  each <- costs$each
  # Both spans are about work / k + each k / 2 plus a constant, least near
  # k = sqrt(2 work / each) and growing beyond it, so the search stops just past that: a
  # huge number of cores builds no huge vectors here.
  k <- seq_len(min(available, ceiling(sqrt(2 * work / each)) + 1))
  start <- if (costs$caller_works) each * (k - 1) * (k + 2) / 2 else each * k * (k + 1) / 2
  span <- ifelse(k == 1L, work, (costs$fixed + (work + start) / k) / 0.75)
  k[which.min(span)]
}

# Guided self-scheduling: each task takes 1/(2 workers) of what is left, within `smallest`
# and `largest` values, so the first tasks carry most of the work in few hand-outs and the
# last ones are small enough to even out the finish. The upper bound keeps the progress bar
# moving and bounds the wait for the tasks still out after an interrupt. Every task but the
# last holds at least length(rest) / task_count_most values, so there are at most
# task_count_most of them; the plan costs a loop over the tasks and one pass over `rest`.
plan_tasks <- function(rest, workers, smallest, largest) {
  len <- length(rest)
  smallest <- max(smallest, ceiling(len / task_count_most))
  largest <- max(largest, smallest)
  sizes <- numeric(task_count_most)
  count <- 0L
  left <- len
  while (left > 0) {
    size <- min(left, largest, max(smallest, ceiling(left / (2 * workers))))
    count <- count + 1L
    sizes[count] <- size
    left <- left - size
  }
  ends <- cumsum(sizes[seq_len(count)])
  starts <- c(1, ends[-count] + 1)
  lapply(seq_len(count), function(j) rest[starts[j]:ends[j]])
}

# A permutation whose every run of consecutive entries is spread evenly over 1..len: steps
# of q, the whole number nearest len / golden ratio that has no factor in common with len
# (so the steps visit every index once). j q / len modulo 1 is then close to j times the
# golden ratio modulo 1, and by the three-distance theorem any run of such points leaves
# gaps within a factor of about 2.6 of each other.
spread_order <- function(len) {
  q <- max(1, round(len * 0.6180339887498949))
  while (gcd(q, len) != 1) {
    q <- q + 1
  }
  (seq.int(0, len - 1) * q) %% len + 1
}

gcd <- function(a, b) {
  while (b != 0) {
    r <- a %% b
    a <- b
    b <- r
  }
  a
}

# No forking on Windows: a temporary socket cluster of k nodes does the same job. Its workers
# search the libraries this session searches.
h_socket <- function(k, n, s, p, tasks, out, done, bar, wait) {
  cl <- parallel::makePSOCKcluster(k)
  on.exit(parallel::stopCluster(cl))
  parallel::clusterCall(cl, .libPaths, .libPaths())
  h_cluster(cl, n, s, p, tasks, out, done, bar, wait)
}

# Forked workers. The caller forks k - 1 copies of itself and works as the k-th. Each process
# walks the task list and takes a task by creating a directory named after it in a private
# temporary directory: creating a directory is atomic, so each task is taken exactly once,
# and whoever is free takes the next. With progress shown, a finished task leaves a file in
# its directory for the caller to count. Each child returns its task numbers and values, and
# ends by itself if the caller is killed (watched_h).
h_forked <- function(n, s, p, tasks, k, out, done, bar) {
  claims <- claims_directory()
  if (is.null(claims)) {
    warning("no directory for the forked workers' claims could be made in ",
            paste(claims_bases(), collapse = " or "),
            ": Land's H is computed in this process alone", call. = FALSE)
    rest <- unlist(tasks, use.names = FALSE)
    out[rest] <- h_serial_shown(n[rest], s[rest], p[rest], bar, done)
    return(out)
  }
  on.exit(unlink(claims, recursive = TRUE), add = TRUE)
  mark <- bar$enabled
  caller <- Sys.getpid()
  work <- function(after, h) claim_tasks(claims, tasks, n, s, p, mark, after, h)
  send_master <- utils::getFromNamespace("sendMaster", "parallel")
  # A worker sends its values (or its error) itself and ends at once. Returned through
  # mcparallel, they would leave the worker waiting for the caller to let it exit: for ever
  # if the caller has been killed meanwhile. The values stay in the pipe until the caller
  # reads them; a caller that is gone makes the sending fail, which ends the worker too.
  worker <- function() {
    result <- try(work(function() NULL, watched_h(caller, claims)), silent = TRUE)
    tryCatch(send_master(result, FALSE), error = function(e) NULL)
    tools::pskill(Sys.getpid(), tools::SIGKILL)
  }
  update <- function() if (mark) bar$set(done + finished_values(claims, tasks))
  results <- run_forked(k, worker, function() work(update, h_serial), update)
  for (r in results) {
    for (m in seq_along(r$tasks)) {
      i <- tasks[[r$tasks[[m]]]]
      check_task_result(i, r$h[[m]], "a forked worker")
      out[i] <- r$h[[m]]
    }
  }
  compute_unclaimed(out, tasks, results, n, s, p, bar, done)
}

# Where the private directory of the claims may go, in order: in memory where there is such a
# file system (creating and removing the claims there costs a quarter of what it costs on disk,
# 8 ms less per run of 70 tasks), else the session's temporary directory, as on macOS, which
# has no /dev/shm. The list can be set in dispatch_state$claims_bases, for tests only.
claims_memory <- "/dev/shm"

claims_bases <- function() {
  if (is.null(dispatch_state$claims_bases)) c(claims_memory, tempdir()) else dispatch_state$claims_bases
}

# A claims directory is named velbrook-tasks-<pid>-<random>, pid being its owner's process.
claims_prefix <- "velbrook-tasks-"

# The private directory of the claims, made in the first base where a directory can be made:
# a base that is missing, read-only or full is passed over. NULL if there is none. Before it
# is made, the directories of callers that no longer run are removed from the base.
claims_directory <- function() {
  for (base in claims_bases()) {
    remove_orphaned_claims(base)
    claims <- tempfile(paste0(claims_prefix, Sys.getpid(), "-"), tmpdir = base)
    if (dir.create(claims, showWarnings = FALSE)) {
      return(claims)
    }
  }
  NULL
}

# A caller killed by SIGKILL or SIGTERM runs no exit handler and leaves its claims behind
# (its workers remove them when they notice, unless they were killed with it). Each such
# directory names its owner, and is removed here once that process has ended.
remove_orphaned_claims <- function(base) {
  pattern <- paste0("^", claims_prefix, "([0-9]+)-")
  found <- list.files(base, pattern = pattern)
  owners <- as.integer(sub(paste0(pattern, ".*"), "\\1", found))
  ended <- !vapply(owners, process_running, NA)
  if (any(ended)) {
    unlink(file.path(base, found[ended]), recursive = TRUE)
  }
}

# The fields of /proc/<pid>/stat after the command name (the state, then the parent's
# process id, ...), or NULL where there is no such process or no /proc (Linux only).
proc_stat <- function(pid) {
  line <- tryCatch(readLines(sprintf("/proc/%s/stat", pid), warn = FALSE)[1L],
                   condition = function(e) NA_character_)
  if (is.na(line)) NULL else strsplit(sub(".*\\) ", "", line), " ")[[1L]]
}

# Whether a process runs. With /proc a process that has ended but was not yet collected by
# its parent (a zombie: a killed R whose parent does not wait for it stays one) has ended;
# elsewhere signal 0 tells whether the process exists.
process_running <- function(pid) {
  if (!file.exists("/proc/self/stat")) {
    return(tools::pskill(pid, 0L))
  }
  stat <- proc_stat(pid)
  !is.null(stat) && !(stat[1L] %in% c("Z", "X"))
}

# Whether this process's parent is still `caller`. A process whose parent ends is handed to
# another (init, or a subreaper) at once, whether or not its parent is collected, so with
# /proc the parent's id says it; elsewhere signal 0 to the caller does, once the caller's
# own parent (its shell, say) has collected it.
caller_present <- function(caller) {
  if (!file.exists("/proc/self/stat")) {
    return(tools::pskill(caller, 0L))
  }
  identical(as.integer(proc_stat("self")[2L]), as.integer(caller))
}

# h_serial for a forked worker, which ends itself once its caller is gone: a caller killed
# by SIGKILL or SIGTERM cannot stop its workers, which would compute on for nobody. The
# values are computed in runs that take about dispatch_timing$watch seconds, each sized
# from the time of the last (the first run is one value; a task's end ends a run too), and
# once that much time has passed since it last looked, the worker looks for its caller
# (reading /proc costs 0.07 ms, too much to do after every short task); finding it gone,
# it removes the claims and kills itself.
watched_h <- function(caller, claims) {
  run <- 1
  looked <- now()
  function(n, s, p) {
    out <- numeric(length(n))
    at <- 0
    while (at < length(n)) {
      i <- at + seq_len(min(run, length(n) - at))
      start <- now()
      out[i] <- h_serial(n[i], s[i], p[i])
      end <- now()
      run <<- max(1, min(2 * run, floor(length(i) * dispatch_timing$watch / (end - start))))
      if (end - looked >= dispatch_timing$watch) {
        if (!caller_present(caller)) {
          unlink(claims, recursive = TRUE)
          tools::pskill(Sys.getpid(), tools::SIGKILL)
        }
        looked <<- end
      }
      at <- at + length(i)
    }
    out
  }
}

# One process's share of the work: it walks the task list and computes with h() each task
# whose claim it creates, marks it finished when `mark` is TRUE, and calls after() once each
# is done. Returns the numbers of the tasks it took and their values.
claim_tasks <- function(claims, tasks, n, s, p, mark, after, h) {
  values <- vector("list", length(tasks))
  taken <- logical(length(tasks))
  for (j in seq_along(tasks)) {
    # Looking first is cheaper than a failed creation, and most tasks are taken by others.
    claim <- file.path(claims, j)
    if (!file.exists(claim) && dir.create(claim, showWarnings = FALSE)) {
      i <- tasks[[j]]
      values[[j]] <- h(n[i], s[i], p[i])
      taken[j] <- TRUE
      if (mark) {
        file.create(file.path(claim, "done"), showWarnings = FALSE)
      }
      after()
    }
  }
  list(tasks = which(taken), h = values[taken])
}

# The number of values in the tasks marked finished, for the progress bar.
finished_values <- function(claims, tasks) {
  finished <- file.exists(file.path(claims, seq_along(tasks), "done"))
  sum(lengths(tasks[finished]))
}

# Forks k - 1 workers that run worker(), runs own() in the caller, then collects the
# workers' results, calling update() between polls. The results come as a list, the
# caller's first. Workers still running when it stops (after an error or an interrupt) are
# ended.
run_forked <- function(k, worker, own, update) {
  jobs <- list()
  on.exit(stop_jobs(jobs))
  for (w in seq_len(k - 1L)) {
    job <- parallel::mcparallel(worker(), mc.set.seed = FALSE)
    jobs[[as.character(job$pid)]] <- job
  }
  results <- list(own())
  while (length(jobs)) {
    got <- suppressWarnings(parallel::mccollect(jobs, wait = FALSE, timeout = 0.2))
    for (pid in names(got)) {
      jobs[[pid]] <- NULL
      results[[length(results) + 1L]] <- forked_result(got[[pid]], pid)
    }
    update()
  }
  results
}

# A forked worker's result, or an error saying how the worker failed.
forked_result <- function(value, pid) {
  if (is.null(value)) {
    stop("a forked worker (process ", pid, ") ended without returning its values: ",
         "it was killed (out of memory, or by a signal) or crashed", call. = FALSE)
  }
  if (inherits(value, "try-error")) {
    stop("a forked worker failed while computing Land's H: ",
         paste(format(value), collapse = " "), call. = FALSE)
  }
  value
}

# Ends the forked workers still running (after an error or an interrupt) and collects them.
stop_jobs <- function(jobs) {
  if (length(jobs)) {
    tools::pskill(as.integer(names(jobs)), tools::SIGKILL)
    suppressWarnings(parallel::mccollect(jobs, wait = TRUE))
  }
  invisible()
}

# A task nobody could take (the claims' file system refused new entries, full say) is computed
# here, after the claimed ones, the progress bar counting on from them.
compute_unclaimed <- function(out, tasks, results, n, s, p, bar, done) {
  taken <- unlist(lapply(results, `[[`, "tasks"))
  done <- done + sum(lengths(tasks[taken]))
  for (j in setdiff(seq_along(tasks), taken)) {
    i <- tasks[[j]]
    out[i] <- h_serial_shown(n[i], s[i], p[i], bar, done)
    done <- done + length(i)
  }
  out
}

# Checks that a task's result has one double per index. The caller stores it in its own
# frame: handing the result vector to a function to store it would copy the whole vector
# for every task.
check_task_result <- function(i, h, who) {
  if (!is.double(h) || length(h) != length(i)) {
    stop(who, " returned ", length(h), " values of type ", typeof(h), " for a task of ",
         length(i), ": the result does not belong to this call", call. = FALSE)
  }
}

# The task shipped to a cluster node. Its environment is the base environment, so what
# travels is the task and this small function, never the caller's frame; the node finds
# land_h() through the installed package. Warnings are left to the caller, who sees all the
# values.
h_node_task <- function(n, s, p) {
  if (!requireNamespace("Velbrook", quietly = TRUE)) {
    stop("the Velbrook package cannot be loaded on this worker: install it in a library ",
         "that the worker's R searches")
  }
  suppressWarnings(getExportedValue("Velbrook", "land_h")(n, s, p))
}
environment(h_node_task) <- baseenv()

# A cluster: one task per node at a time, the next sent to whichever node answers first. The
# parallel package exports only whole-job functions (clusterApplyLB and the like), which
# neither report each finished task nor let a result that belongs to no task of theirs be set
# aside; so its snow-style messaging, sendCall and recvOneResult, which its own
# clusterApplyLB uses and whose interface is unchanged since R 2.14, is used directly. Each
# task carries the identity (call, task); a message with any other identity is a result left
# from an earlier call and is dropped (the node's own result follows it, messages from a
# node arrive in order). On an error or an interrupt the nodes still working for this call are
# brought back to a known state before the call returns (drain_nodes).
h_cluster <- function(cl, n, s, p, tasks, out, done, bar, wait) {
  send_call <- utils::getFromNamespace("sendCall", "parallel")
  recv_one <- utils::getFromNamespace("recvOneResult", "parallel")
  dispatch_state$calls <- dispatch_state$calls + 1
  call_id <- c(Sys.getpid(), as.numeric(Sys.time()), dispatch_state$calls)
  out_on <- integer(length(cl))
  on.exit(drain_nodes(cl, out_on, call_id, wait), add = TRUE)
  submit <- function(node, j) {
    i <- tasks[[j]]
    id <- list(call = call_id, task = j)
    tryCatch(send_call(cl[[node]], h_node_task, list(n[i], s[i], p[i]), tag = id),
             error = function(e) {
               stop("cannot send work to node ", node, " of the cluster: ",
                    conditionMessage(e), call. = FALSE)
             })
    out_on[node] <<- j
  }
  next_task <- 1L
  for (node in seq_len(min(length(cl), length(tasks)))) {
    submit(node, next_task)
    next_task <- next_task + 1L
  }
  while (any(out_on > 0L)) {
    d <- tryCatch(recv_one(cl), error = function(e) {
      stop("lost contact with a node of the cluster while computing Land's H: ",
           conditionMessage(e), call. = FALSE)
    })
    j <- out_on[d$node]
    if (j == 0L || !identical(d$tag, list(call = call_id, task = j))) {
      next  # left on the node by an earlier call
    }
    out_on[d$node] <- 0L
    value <- d$value
    if (inherits(value, "try-error")) {
      stop("a worker failed while computing Land's H: ",
           paste(format(value), collapse = " "), call. = FALSE)
    }
    check_task_result(tasks[[j]], value, paste("node", d$node, "of the cluster"))
    out[tasks[[j]]] <- value
    done <- done + length(tasks[[j]])
    bar$set(done)
    if (next_task <= length(tasks)) {
      submit(d$node, next_task)
      next_task <- next_task + 1L
    }
  }
  out
}

# The shortest wait, in seconds, for the nodes after a call on a cluster has stopped: a node
# still computing its task needs at most about dispatch_timing$task_most (the largest task),
# or twice the planned time of the largest task where tasks are larger (h_dispatch).
drain_wait <- 5

# The call each node still working for a stopped call is sent, to mark the end of what it
# owes. Like h_node_task it travels without the caller's frame.
drain_marker <- function() NULL
environment(drain_marker) <- baseenv()

# Brings the nodes that still owe this call a result back to a known state. Each is sent
# drain_marker and its messages are read up to the marker's reply: the task's result comes
# first if the node computed it. Waiting for that result alone could last for ever, because
# a worker that is interrupted (a terminal's Ctrl-C reaches the workers of a socket cluster
# too, which share its process group) drops its task without replying and waits for the next
# call; the marker is answered either way. Every wait is bounded: the nodes' connections are
# polled with socketSelect() for `wait` seconds in all, a second interrupt ends the
# waiting, and a node that has not answered by then, or whose connection fails, is reported
# in a warning that says the cluster must be restarted. A cluster whose nodes are not socket
# connections is drained by reading each node's results up to this call's task, unbounded.
drain_nodes <- function(cl, out_on, call_id, wait) {
  owing <- which(out_on > 0L)
  if (!length(owing)) {
    return(invisible())
  }
  sockets <- all(vapply(cl[owing], function(node) inherits(node$con, "sockconn"), NA))
  if (!sockets) {
    return(drain_in_order(cl, out_on, call_id))
  }
  send_call <- utils::getFromNamespace("sendCall", "parallel")
  recv_data <- utils::getFromNamespace("recvData", "parallel")
  marker <- list(call = call_id, drained = TRUE)
  waiting <- integer()
  lost <- integer()
  for (node in owing) {
    sent <- tryCatch({
      send_call(cl[[node]], drain_marker, list(), tag = marker)
      TRUE
    }, error = function(e) FALSE)
    if (sent) waiting <- c(waiting, node) else lost <- c(lost, node)
  }
  deadline <- now() + wait
  tryCatch(
    while (length(waiting) && now() < deadline) {
      ready <- socketSelect(lapply(cl[waiting], `[[`, "con"), timeout = deadline - now())
      for (node in waiting[ready]) {
        reply <- tryCatch(recv_data(cl[[node]]), error = function(e) NULL)
        if (is.null(reply) || identical(reply$tag, marker)) {
          waiting <- setdiff(waiting, node)
          if (is.null(reply)) lost <- c(lost, node)
        }
      }
    },
    interrupt = function(e) NULL)
  lost <- sort(c(lost, waiting))
  if (length(lost)) {
    warning(sprintf(paste(
      "%s of the cluster did not answer within %g s after the call stopped, or lost contact:",
      "the cluster may hold work of this call or hang on the next; restart it",
      "(parallel::stopCluster(), then make a new one)"),
      if (length(lost) == 1L) paste("node", lost) else
        paste("nodes", paste(lost[-length(lost)], collapse = ", "), "and", lost[length(lost)]),
      wait), call. = FALSE)
  }
  invisible()
}

# Receives the results still owed by the nodes, up to and including this call's task on
# each. A node that cannot be read is given up.
drain_in_order <- function(cl, out_on, call_id) {
  recv_one <- utils::getFromNamespace("recvOneResult", "parallel")
  for (node in which(out_on > 0L)) {
    want <- list(call = call_id, task = out_on[node])
    tryCatch(repeat {
      if (identical(recv_one(cl[node])$tag, want)) break
    }, error = function(e) NULL)
  }
  invisible()
}
