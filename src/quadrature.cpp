// The process-wide count of integrand evaluations.
#include "land.h"
#include "quadrature.h"

namespace land {

std::int64_t eval_counter = 0;

std::int64_t eval_count() { return eval_counter; }

void reset_eval_count() { eval_counter = 0; }

}  // namespace land
