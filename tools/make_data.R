# Rebuilds data/concentrations.rda, the bundled example: 15 concentrations from an
# environmental monitoring worked example of Land's method. Run from the package root:
#   Rscript tools/make_data.R
concentrations <- c(8.12, 7.32, 4.82, 6.52, 7.80, 11.89, 12.94, 7.51, 18.14, 4.09,
                    5.70, 15.57, 6.68, 8.15, 5.56)
save(concentrations, file = file.path("data", "concentrations.rda"), compress = "bzip2",
     version = 2)
