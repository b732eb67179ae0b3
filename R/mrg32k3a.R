# L'Ecuyer's combined multiple recursive generator MRG32k3a (L'Ecuyer 1999, Operations
# Research 47, 159-164) with the streams of L'Ecuyer, Simard, Chen and Kelton (2002,
# Operations Research 50, 1073-1075), the native library's generator (src/mrg32k3a.h): the
# same stream `seed` gives the same deviates, bit for bit. Every quantity is a whole number
# below 2^53, which doubles hold exactly; the one product too large for them, of two words
# below 2^32, is split into halves (mulmod).

# The moduli and multipliers of the two components, x1_k = (a12 x1_(k-2) - a13n x1_(k-3))
# mod m1 and x2_k = (a21 x2_(k-1) - a23n x2_(k-3)) mod m2, and the scale 1/(m1 + 1) of the
# output. Stream 0 starts from six words 12345; stream k 2^127 k steps later.
mrg_m1 <- 4294967087  # 2^32 - 209
mrg_m2 <- 4294944443  # 2^32 - 22853
mrg_a12 <- 1403580
mrg_a13n <- 810728
mrg_a21 <- 527612
mrg_a23n <- 1370589
mrg_norm <- 1 / 4294967088
mrg_default_word <- 12345
mrg_stream_log2_spacing <- 127

# Deviates are made in blocks of this many, each word of a block a vector product of the
# state at its start (see mrg_block).
mrg_block_size <- 4096

# a b mod m for whole numbers a, b below m < 2^32, vectorised: with b = 2^16 hi + lo, each of
# a hi, (a hi mod m) 2^16 and a lo is below 2^48, so every sum and product is exact.
mulmod <- function(a, b, m) {
  hi <- b %/% 65536
  lo <- b - hi * 65536
  ((a * hi) %% m * 65536 + a * lo) %% m
}

# The product of 3 x 3 matrices modulo m.
matrix_mulmod <- function(x, y, m) {
  z <- matrix(0, 3, 3)
  for (k in 1:3) {
    z <- (z + mulmod(matrix(x[, k], 3, 3), matrix(y[k, ], 3, 3, byrow = TRUE), m)) %% m
  }
  z
}

# x^e modulo m, e a whole number below 2^53, by squaring.
matrix_powmod <- function(x, e, m) {
  r <- diag(3)
  while (e > 0) {
    if (e %% 2 == 1) r <- matrix_mulmod(r, x, m)
    x <- matrix_mulmod(x, x, m)
    e <- e %/% 2
  }
  r
}

# One step of a component as a matrix on the state (x_(k-3), x_(k-2), x_(k-1)): the state
# shifts by one and its new last word is c0 x_(k-3) + c1 x_(k-2) + c2 x_(k-1), c0 = -a_3 mod m.
mrg_transition <- function(a3n, c1, c2, m) {
  t <- matrix(0, 3, 3)
  t[1, 2] <- 1
  t[2, 3] <- 1
  t[3, ] <- c(m - a3n, c1, c2)
  t
}

# The last rows of A^1, ..., A^mrg_block_size, one per row: the j-th word after a state s is
# row j times s. Row j + L is row j times A^L, so the table doubles in vector operations.
mrg_coefficients <- function(a, m) {
  rows <- matrix(a[3, ], 1, 3)
  power <- a
  while (nrow(rows) < mrg_block_size) {
    more <- matrix(0, nrow(rows), 3)
    for (k in 1:3) {
      more <- (more + mulmod(rows[, k], matrix(power[k, ], nrow(rows), 3, byrow = TRUE), m)) %% m
    }
    rows <- rbind(rows, more)
    power <- matrix_mulmod(power, power, m)
  }
  rows
}

# The tables that do not depend on the stream, made once a session: the transition
# matrices, their powers 2^127 (the spacing of the streams), and the block coefficients.
mrg_tables <- local({
  tables <- NULL
  function() {
    if (is.null(tables)) {
      a1 <- mrg_transition(mrg_a13n, mrg_a12, 0, mrg_m1)
      a2 <- mrg_transition(mrg_a23n, 0, mrg_a21, mrg_m2)
      jump1 <- a1
      jump2 <- a2
      for (i in seq_len(mrg_stream_log2_spacing)) {
        jump1 <- matrix_mulmod(jump1, jump1, mrg_m1)
        jump2 <- matrix_mulmod(jump2, jump2, mrg_m2)
      }
      tables <<- list(jump1 = jump1, jump2 = jump2, c1 = mrg_coefficients(a1, mrg_m1),
                      c2 = mrg_coefficients(a2, mrg_m2))
    }
    tables
  }
})

# The words of a component after a state s: the block of mrg_block_size words, each a row
# of the coefficients times s modulo m.
mrg_block <- function(coefficients, s, m) {
  (mulmod(coefficients[, 1], s[1], m) + mulmod(coefficients[, 2], s[2], m) +
     mulmod(coefficients[, 3], s[3], m)) %% m
}

# The stream `seed`: an object whose uniforms(count) gives its next `count` deviates in
# (0, 1), ((x1 - x2) mod m1, m1 in place of 0) / (m1 + 1), as the paper's implementation
# and the library give them. The state (x_(k-3), x_(k-2), x_(k-1)) of each component moves
# a block at a time; the deviates of a block not yet asked for wait in `pending`.
mrg32k3a_stream <- function(seed) {
  tables <- mrg_tables()
  s1 <- rep(mrg_default_word, 3)
  s2 <- rep(mrg_default_word, 3)
  if (seed > 0) {
    s1 <- vector_mulmod(matrix_powmod(tables$jump1, seed, mrg_m1), s1, mrg_m1)
    s2 <- vector_mulmod(matrix_powmod(tables$jump2, seed, mrg_m2), s2, mrg_m2)
  }
  pending <- numeric(0)
  last <- mrg_block_size - 2:0
  uniforms <- function(count) {
    blocks <- list(pending)
    have <- length(pending)
    while (have < count) {
      p1 <- mrg_block(tables$c1, s1, mrg_m1)
      p2 <- mrg_block(tables$c2, s2, mrg_m2)
      s1 <<- p1[last]
      s2 <<- p2[last]
      blocks[[length(blocks) + 1L]] <- ifelse(p1 > p2, p1 - p2, p1 - p2 + mrg_m1) * mrg_norm
      have <- have + mrg_block_size
    }
    all <- unlist(blocks)
    pending <<- all[seq_len(have - count) + count]
    all[seq_len(count)]
  }
  # state(): the six words at the start of the next block (of a new stream, its start).
  list(uniforms = uniforms, state = function() c(s1, s2))
}

# x s modulo m for a 3 x 3 matrix x and a state s.
vector_mulmod <- function(x, s, m) {
  (mulmod(x[, 1], s[1], m) + mulmod(x[, 2], s[2], m) + mulmod(x[, 3], s[3], m)) %% m
}
