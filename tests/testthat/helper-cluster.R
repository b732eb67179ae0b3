# A socket cluster whose workers search the library this session loaded Velbrook from.
velbrook_cluster <- function(size) {
  cl <- parallel::makePSOCKcluster(size)
  library <- normalizePath(dirname(system.file(package = "Velbrook")))
  parallel::clusterCall(cl, .libPaths, c(library, .libPaths()))
  cl
}
