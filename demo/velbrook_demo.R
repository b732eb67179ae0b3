# Velbrook demonstration: Land's exact confidence limits for the mean of the bundled
# example, a test against an action level, a small table of Land's H and a PNG of H
# against s.
#   demo("velbrook_demo", package = "Velbrook")   # writes the PNG into tempdir()
#   Rscript demo/velbrook_demo.R [output directory] # into that directory (make demo: build/)
# The PNG device is chosen by what this R can do: cairo, then R's own png, then bitmap()
# through Ghostscript; failing all three the plot is written as a PDF. The environment
# variable VELBROOK_PLOT_DEVICE (cairo, png, bitmap or pdf) forces one of them.
library(Velbrook)

# Run as a script, the first argument after the file names the output directory; run by
# demo() (or as a script without one), the file goes into this session's temporary
# directory, never into the working directory.
script <- sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE))
args <- if (length(script) == 1L && basename(script) == "velbrook_demo.R") {
  commandArgs(trailingOnly = TRUE)
} else {
  character(0)
}
out_dir <- if (length(args)) args[1] else tempdir()
dir.create(out_dir, showWarnings = FALSE, recursive = TRUE)

# Opens a device for `file` and returns the name of the file it will write. A device that
# fails to open gives way to the next one; the PDF device needs nothing outside R.
open_plot_device <- function(file, width = 800, height = 600) {
  openers <- list(
    cairo = function() grDevices::png(file, width = width, height = height, type = "cairo"),
    png = function() grDevices::png(file, width = width, height = height),
    bitmap = function() grDevices::bitmap(file, type = "png16m", width = width / 100,
                                          height = height / 100, res = 100),
    pdf = function() grDevices::pdf(pdf_file, width = width / 100, height = height / 100))
  pdf_file <- sub("\\.png$", ".pdf", file)
  usable <- c(cairo = isTRUE(capabilities("cairo")), png = isTRUE(capabilities("png")),
              bitmap = nzchar(Sys.getenv("R_GSCMD", Sys.which("gs"))), pdf = TRUE)
  forced <- Sys.getenv("VELBROOK_PLOT_DEVICE")
  order <- if (nzchar(forced)) unique(c(forced, "pdf")) else names(usable)[usable]
  for (device in intersect(order, names(openers))) {
    opened <- tryCatch({
      openers[[device]]()
      TRUE
    }, error = function(e) {
      message("the ", device, " device is unavailable: ", conditionMessage(e))
      FALSE
    })
    if (opened) {
      return(if (device == "pdf") pdf_file else file)
    }
  }
  stop("no graphics device could be opened")
}

cat("The bundled example: 15 concentrations\n")
print(concentrations)

cat("\nTwo-sided 95% interval\n")
print(land_ci(concentrations))

cat("Upper 95% limit\n")
print(land_ci(concentrations, alternative = "less"))

cat("Upper 95% limit from the published summaries (n = 15, 2.0767, 0.4272):",
    format(land_ci_summary(15, 2.0767, 0.4272, alternative = "less")$conf.int[2],
           digits = 4), "\n")

cat("\nIs the mean below an action level of 12? Land's exact test\n")
print(land_ci(concentrations, alternative = "less", mu = 12))

cat("\nLand's H at p = 0.95 (rows s, columns n)\n")
small <- land_h_table(n = c(3, 5, 10, 25, 100), s = c(0.25, 0.5, 1, 1.5, 2), p = 0.95)
print(round(with(small, tapply(H, list(s = s, n = n), c)), 4))

curves <- land_h_table(n = c(3, 5, 10, 25, 100), s = seq(0.1, 2.5, by = 0.1),
                       p = c(0.05, 0.95))
file <- open_plot_device(file.path(out_dir, "land_h.png"))
plot(curves, main = "Land's H at p = 0.05 and 0.95")
invisible(grDevices::dev.off())
cat("\nWrote the plot of H against s to", normalizePath(file),
    if (!length(args)) "(a temporary directory, removed when this R session ends)", "\n")
