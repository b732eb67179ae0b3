# Velbrook demonstration: Land's H and the 95% upper confidence limit for the bundled
# example, 15 concentrations summarised on the log scale.
library(Velbrook)
x <- c(8.12, 7.32, 4.82, 6.52, 7.80, 11.89, 12.94, 7.51, 18.14, 4.09, 5.70, 15.57, 6.68, 8.15, 5.56)
n <- length(x)
ybar <- mean(log(x))
s <- sd(log(x))
h <- Velbrook:::lands_C(s, n - 1, 0.95)
ucl <- exp(ybar + s^2 / 2 + s * h / sqrt(n - 1))
cat(sprintf("n = %d, mean of logs = %.4f, sd of logs = %.4f\n", n, ybar, s))
cat(sprintf("Land's H (0.95) = %.4f\n", h))
cat(sprintf("95%% upper confidence limit for the mean = %.2f\n", ucl))
