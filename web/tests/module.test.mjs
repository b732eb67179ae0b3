// The module build/web/velbrook.js under node: every function of land.h under its C++
// name, the published example, and the 2,000 fixed calls of calls.cpp against the native
// build (to 1e-11 relative) and against the same library linked without the bindings (bit
// for bit, so that what the native suite showed under node holds for the module); and the
// page's worker runs the same wasm.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import test from "node:test";
import { pathToFileURL } from "node:url";

import { build, root, site } from "./helpers.mjs";

const createVelbrook = (await import(pathToFileURL(join(site, "velbrook.js")).href)).default;
const m = await createVelbrook();

// The public functions, from the one list of them.
const functions = readFileSync(join(root, "src/land_functions.def"), "utf8")
  .split("\n")
  .map((line) => line.match(/^LAND_FUNCTION\((\w+), (\w+), (\w+), (\d+), \(([^)]*)\)\)/))
  .filter(Boolean)
  .map(([, name, result, range, arity, args]) => ({ name, result, range, arity: Number(arity),
                                                  args: args ? args.split(", ") : [] }));

function readCalls(file) {
  return readFileSync(join(build, "web-test", file), "utf8").trim().split("\n").map((line) => {
    const call = JSON.parse(line);
    return { f: call.f, x: call.x.map(Number), y: call.y.map(Number) };
  });
}
const native = readCalls("calls-native.jsonl");
const wasm = readCalls("calls-wasm.jsonl");

function values(f, x) {
  const y = m[f](...x);
  return typeof y === "number" ? [y] : Object.values(y);
}

test("the factory is the module's default export and gives a new instance each time", async () => {
  assert.equal(typeof createVelbrook, "function");
  const other = await createVelbrook();
  assert.notEqual(other, m);
  assert.equal(other.H(15, 0.4272, 0.05), m.H(15, 0.4272, 0.05));
});

// The wasm embedded in a script of the build, as a data URL.
function embeddedWasm(text) {
  const found = text.match(/data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/);
  assert.ok(found, "a wasm embedded as a data URL");
  return Buffer.from(found[1], "base64");
}

test("the page's worker runs the very wasm of the module", () => {
  // worker-source.js holds the worker's source as one string literal.
  const script = readFileSync(join(site, "worker-source.js"), "utf8");
  const worker = JSON.parse(script.slice(script.indexOf("= ") + 2, script.lastIndexOf(";")));
  const wasm = embeddedWasm(worker);
  assert.ok(wasm.equals(embeddedWasm(readFileSync(join(site, "velbrook.js"), "utf8"))));
  assert.equal(wasm.subarray(0, 4).toString("latin1"), "\0asm");
});

test("every function of land.h is there under its name, with its arity and kind of result", () => {
  assert.ok(functions.length >= 20, "the list of functions was read");
  for (const { name, result, arity } of functions) {
    assert.equal(typeof m[name], "function", name);
    if (arity > 0) {
      // Each takes exactly its own arguments, in land.h's order (a call from calls.cpp,
      // whose arguments follow the list).
      assert.throws(() => m[name](...Array(arity - 1).fill(1)), /expected/, name);
      const call = native.find((c) => c.f === name);
      const y = m[name](...call.x);
      const keys = { pair: ["lower", "upper"], sample_size: ["n", "power"],
                     checked: ["value", "cause"],
                     checked_pair: ["lower", "upper", "lower_cause", "upper_cause"],
                     decision: ["u_r", "u_t", "decision", "cause"] }[result];
      if (keys) assert.deepEqual(Object.keys(y), keys, name);
      else assert.equal(typeof y, "number", name);
    }
  }
});

test("the published example: H(15, 0.4272, 0.05) = 1.99370298, upper limit 10.97455", () => {
  assert.equal(m.H(15, 0.4272, 0.05).toFixed(8), "1.99370298");
  assert.equal(m.lognormal_ucl(15, 2.0767, 0.4272, 0.95).toFixed(5), "10.97455");
  const pair = m.lognormal_interval_equal_tailed(15, 2.0767, 0.4272, 0.95);
  assert.ok(pair.lower < Math.exp(2.0767 + 0.4272 ** 2 / 2) && pair.upper > 10.97455);
  // Outside the domain the answer is NaN, never an exception.
  assert.ok(Number.isNaN(m.H(2, 0.4272, 0.05)));
  assert.ok(Number.isNaN(m.lognormal_pvalue_less(15, 2, 0.4, -1)));
  assert.ok(Number.isNaN(m.t_equal_tailed(10, 0, 2).lower));
});

test("the checked functions give each value the code of its status, worded by the table of land.h", () => {
  const header = readFileSync(join(root, "src/land.h"), "utf8");
  // Each status's code, name and cause, the cause's adjacent literals joined as C++ joins
  // them.
  const table = [...header.matchAll(/\{status::(\w+), "(\w+)",((?:\s*"[^"]*")+)\}/g)];
  assert.ok(table.length > 5, "the table of statuses was read");
  assert.equal(m.status_count, table.length);
  table.forEach(([, code, name, literals], i) => {
    assert.equal(code, name);
    assert.equal(m.status_name(i), name);
    assert.equal(m.status_cause(i), [...literals.matchAll(/"([^"]*)"/g)].map((l) => l[1]).join(""));
  });
  assert.equal(m.status_name(table.length), undefined);
  for (const [, name, expression] of header.matchAll(/^constexpr double (\w+) = ([^;]+);/gm)) {
    assert.equal(m[name], Function(`return ${expression}`)(), name);  // "1 - 1e-7" as C++ forms it
  }
  // The estimate that a plain sum of Finney's series overflows, against the series in
  // 45-digit arithmetic; a limit whose level rounds to 1 on the way.
  const estimate = m.lognormal_estimate(1e6, 1, 37);
  assert.equal(m.status_name(estimate.cause), "ok");
  assert.ok(Math.abs(estimate.value / 3.2022608756433622614e297 - 1) <= 6e-16, estimate.value);
  const rounded = m.lognormal_ucl_checked(15, 1, 0.5, 1e-17);
  assert.ok(Number.isNaN(rounded.value));
  assert.equal(m.status_name(rounded.cause), "level_rounds_to_one");
  // EN 689's decisions and the fractions of its preliminary test, as land.h has them.
  const decisions = header.match(/en689_decision_names\[\] = \{([^}]*)\}/)[1];
  [...decisions.matchAll(/"([^"]*)"/g)].forEach(([, name], code) => {
    assert.equal(m.en689_decision_name(code), name);
  });
  assert.equal(m.en689_decision_name(4), undefined);
  const fractions = header.match(/en689_preliminary_fractions\[\] = \{([^}]*)\}/)[1].split(",");
  assert.deepEqual([3, 4, 5].map((n) => m.en689_preliminary_fraction(n)), fractions.map(Number));
  assert.equal(m.en689_preliminary_fraction(6), undefined);
});

test("eval_count is a Number that counts the integrand's evaluations", () => {
  m.reset_eval_count();
  assert.equal(m.eval_count(), 0);
  m.H(15, 0.4272, 0.05);
  const count = m.eval_count();
  assert.equal(typeof count, "number");
  assert.ok(count > 0);
  m.H(15, 0.4272, 0.05);
  assert.equal(m.eval_count(), 2 * count, "the same call costs the same evaluations");
  m.reset_eval_count();
  assert.equal(m.eval_count(), 0);
});

// The difference of two results relative to their scale. Probabilities and limits on the
// data scale are compared relative to the value itself, however small. Quantiles, H and
// log-scale limits (range "real", "quantile" or "log_limit" in the list) pass through 0 as
// their arguments vary and their root searches work to a tolerance on the scale
// max(1, |value|), so they are compared relative to that: an H of 1e-4 differing by 2e-15
// is as close as either build can place it.
function difference(a, b, range) {
  if (Object.is(a, b) || a === b) return 0;  // a === b: +0 and -0
  if (Number.isNaN(a) || Number.isNaN(b)) return Infinity;
  const size = Math.max(Math.abs(a), Math.abs(b));
  const passesZero = range === "real" || range === "quantile" || range === "log_limit" ||
    range === "statistic";
  return Math.abs(a - b) / (passesZero ? Math.max(1, size) : size);
}

test("2,000 calls, and 20 of each checked function: the module equals its library bit for bit and the native build to 1e-11", () => {
  const checked = functions.filter((f) => f.result.startsWith("checked") || f.result === "decision")
    .map((f) => f.name);
  assert.equal(native.filter((c) => !checked.includes(c.f)).length, 2000);
  for (const name of checked) assert.equal(native.filter((c) => c.f === name).length, 20, name);
  assert.ok(wasm.length === native.length && wasm.every((c, i) => c.f === native[i].f &&
             c.x.every((v, j) => Object.is(v, native[i].x[j]))), "both builds made the same calls");
  const ranges = Object.fromEntries(functions.map((f) => [f.name, f.range]));
  let identical = 0;
  let worst = { difference: 0 };
  let worstRelative = { difference: 0 };  // relative to the value, whatever the range
  const byFunction = {};
  native.forEach((call, i) => {
    const got = values(call.f, call.x);
    assert.ok(got.every((v, j) => Object.is(v, wasm[i].y[j])),
              `${call.f}(${call.x}): module ${got}, library under node ${wasm[i].y}`);
    const scaled = Math.max(...got.map((v, j) => difference(v, call.y[j], ranges[call.f])));
    const relative = Math.max(...got.map((v, j) => difference(v, call.y[j], "probability")));
    const same = got.every((v, j) => Object.is(v, call.y[j]));
    identical += same;
    const tally = (byFunction[call.f] ??= { calls: 0, identical: 0, worst: 0, worstRelative: 0 });
    tally.calls++;
    tally.identical += same;
    tally.worst = Math.max(tally.worst, scaled);
    tally.worstRelative = Math.max(tally.worstRelative, relative);
    if (scaled > worst.difference) worst = { difference: scaled, f: call.f, x: call.x };
    if (relative > worstRelative.difference) {
      worstRelative = { difference: relative, f: call.f, x: call.x, native: call.y, wasm: got };
    }
  });
  const summary = { calls: native.length, identical, worst, worstRelative, byFunction };
  writeFileSync(join(build, "web-test", "comparison.json"), JSON.stringify(summary, null, 1));
  const where = (w) => `${w.difference.toExponential(2)}${w.f ? ` at ${w.f}(${w.x.join(", ")})` : ""}`;
  console.log(`${identical} of ${native.length} calls bit-identical to the native build; ` +
              `worst difference on the result's scale ${where(worst)}; relative to the value ` +
              `${where(worstRelative)}`);
  assert.ok(worst.difference <= 1e-11, `${worst.f}(${worst.x}): ${worst.difference}`);
});

// The calls of calls.cpp --censored: the functions of a sample with non-detects on a few
// samples (several limits, one, 70% non-detects, none, values in the thousands, a larger
// sample with three limits), by each method, side and seed.
function readCensored(file) {
  const number = (v) => (typeof v === "string" ? Number(v) : v);
  return readFileSync(join(build, "web-test", file), "utf8").trim().split("\n").map((line) => {
    const call = JSON.parse(line);
    return { ...call, x: call.x.map(number), y: call.y.map(number),
             parameter: number(call.parameter), censored: call.censored.map(Boolean) };
  });
}

function censoredValues(c) {
  if (c.f === "censored_ros") {
    const r = m.censored_ros(c.x, c.censored);
    return [...r.position, ...r.completed, r.intercept, r.slope, r.meanlog, r.sdlog];
  }
  const r = m.censored_limits(c.statistic, c.x, c.censored, c.parameter, c.conf, c.side,
                              c.method, c.replicates, c.seed);
  assert.equal(r.method, c.used);
  return [r.estimate, r.lower, r.upper, r.lower_cause, r.upper_cause, r.lower_mc_error,
          r.upper_mc_error, r.fit.meanlog, r.fit.sdlog, r.fit.loglik, r.nondetects, r.warning];
}

test("samples with non-detects: the module equals its library bit for bit, the native build within rounding", () => {
  const nativeCalls = readCensored("censored-native.jsonl");
  const wasmCalls = readCensored("censored-wasm.jsonl");
  assert.equal(wasmCalls.length, nativeCalls.length);
  assert.ok(nativeCalls.some((c) => c.used === "mle_bootstrap") &&
            nativeCalls.some((c) => c.used === "exact"), "every method was called");
  let worst = 0;
  nativeCalls.forEach((call, i) => {
    const got = censoredValues(call);
    assert.ok(got.every((v, j) => Object.is(v, wasmCalls[i].y[j])),
              `${JSON.stringify(call)}: module ${got}, library under node ${wasmCalls[i].y}`);
    // The same draws in both builds; exp, log and erfc that differ in their last bit move
    // each value by a few units in its last places (measured: 9e-15 relative for the
    // limits, 5e-14 for the Monte Carlo errors, the difference of two draws).
    got.forEach((v, j) => {
      const d = difference(v, call.y[j], "probability");
      worst = Math.max(worst, d);
      assert.ok(d <= (j === 5 || j === 6 ? 2e-13 : 5e-14), `${JSON.stringify(call)}: ${j}: ${v}, native ${call.y[j]}`);
    });
  });
  console.log(`${nativeCalls.length} calls of a sample with non-detects; worst difference from ` +
              `the native build ${worst.toExponential(2)} relative`);
  // A bad name is an error naming the argument; a sample the core cannot take is NaN with
  // its status.
  assert.throws(() => m.censored_limits("median", [1, 2, 3], [false, false, false], NaN, 0.95,
                                        "upper", "ros_land", 5000, 1), /statistic 'median'/);
  assert.throws(() => m.censored_mle([1, 2, 3], [false]), /differ in length/);
  const fit = m.censored_mle([1, 2, 3, 4], [true, true, false, false]);
  assert.ok(Number.isNaN(fit.meanlog));
  assert.equal(m.status_name(fit.cause), "too_few_detected");
  const header = readFileSync(join(root, "src/land.h"), "utf8");
  for (const name of ["default_replicates", "min_replicates", "max_replicates"]) {
    assert.equal(m[name], Number(header.match(new RegExp(`constexpr int ${name} = (\\d+);`))[1]), name);
  }
  assert.equal(m.default_censored_method,
               header.match(/default_censored_method = censored_method::(\w+);/)[1]);
});
