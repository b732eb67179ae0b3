// The page's Web Worker: every computation runs here, so that the page never waits. The
// build puts stats.js (VelbrookStats) and the classic-script module (createVelbrook) before
// this file in one source, which the page starts as a worker from a blob.
//
// Messages in:  {id, task: "limits" | "columns" | "curve" | "plan", input}
// Messages out: {id, type: "progress", done, total}
//               {id, type: "invalid", errors: [{field, message}]}   bad input
//               {id, type: "result", ...}                           the answer
//               {id, type: "failed", message}                       anything else
"use strict";

const S = self.VelbrookStats;
const ready = self.createVelbrook();

// Runs each check and collects the messages of those that fail, so that every bad field is
// marked at once; returns the checks' values in order.
function checkAll(checks) {
  const errors = [];
  const values = checks.map((check) => {
    try {
      return check();
    } catch (e) {
      if (!(e instanceof S.InputError)) throw e;
      errors.push({ field: e.field, message: e.message });
      return undefined;
    }
  });
  if (errors.length) throw Object.assign(new Error("invalid"), { errors });
  return values;
}

function plural(count, word) {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}

// The samples of the input, each {name, summary}, and a line saying where they came from.
function samples(input) {
  if (input.source === "summary") {
    const summary = S.parseSummaries(input.summary);
    const given = input.summary.scale === "geometric"
      ? `geometric mean ${input.summary.gm.trim()} and geometric SD ${input.summary.gsd.trim()}`
      : `mean of logs ${input.summary.meanlog.trim()} and SD of logs ${input.summary.sdlog.trim()}`;
    return { source: `summaries typed in: n = ${summary.n}, ${given}`,
             list: [{ name: "summaries", summary }] };
  }
  if (input.source === "csv") {
    const { groups, omitted } = S.groupsFromCsv(input.csvText, input.groupColumn,
                                                input.valueColumn, "csv-text", input.omit);
    const list = groups.map((g) => ({
      name: g.name,
      summary: S.summarise(g.values, "csv-text", `group '${g.name}' (from line ${g.firstLine}): `),
    }));
    const count = list.reduce((total, g) => total + g.summary.n, 0);
    return { source: `CSV, ${plural(count, "measurement")} in ${plural(list.length, "group")}` +
               leftOut(omitted, (o) => `line ${o.line}`), list };
  }
  const { values, decimalComma, omitted } = S.parseMeasurements(input.measurements,
                                                                "measurements", input.omit);
  const summary = S.summarise(values, "measurements");
  return { source: `${plural(values.length, "measurement")} pasted` +
             (decimalComma ? " (read with a decimal comma)" : "") +
             leftOut(omitted, (o) => `measurement ${o.index}, line ${o.line}`),
           list: [{ name: "measurements", summary }] };
}

// What the omit choice left out, for the line that says where the data came from.
function leftOut(omitted, where) {
  if (omitted.length === 0) return "";
  const listed = omitted.map((o) => `'${o.token}' (${where(o)})`).join(", ");
  return `; left out, as not numbers: ${listed}`;
}

function settings(input) {
  const [conf, action] = checkAll([
    () => S.parseLevel(input.conf, "conf", "the confidence level"),
    () => (String(input.action).trim() === "" ? null
      : S.parsePositive(input.action, "action", "the action level")),
  ]);
  if (!(input.interval in S.INTERVALS)) throw new Error(`unknown interval '${input.interval}'`);
  return { conf, interval: input.interval, action };
}

function limits(m, input, id) {
  let given;
  let chosen;
  // The data and the settings are checked together, so that both messages show at once.
  const errors = [];
  for (const step of [() => { given = samples(input); }, () => { chosen = settings(input); }]) {
    try {
      step();
    } catch (e) {
      if (e instanceof S.InputError) errors.push({ field: e.field, message: e.message });
      else if (e.errors) errors.push(...e.errors);
      else throw e;
    }
  }
  if (errors.length) throw Object.assign(new Error("invalid"), { errors });

  const groups = [];
  const total = given.list.length;
  given.list.forEach(({ name, summary }, i) => {
    const result = S.landResult(m, summary, chosen);
    groups.push({ name, result, qq: summary.logs ? S.qqPoints(summary.logs) : null });
    if (total > 1) self.postMessage({ id, type: "progress", done: i + 1, total });
  });
  const { label, sides } = S.INTERVALS[chosen.interval];
  const run = { source: given.source, settings: chosen, choice: { label, sides }, groups };
  return { run, report: S.report(run, input.version), csv: S.resultsCsv(run) };
}

// The header of a CSV text and the columns proposed for the groups and the values.
function columns(m, input) {
  return { columns: S.csvColumns(input.csvText) };
}

function curve(m, input) {
  return { curve: S.hCurve(m, input.interval, input.n, input.conf, input.s) };
}

// Planning: the power of the one-sided test for n, or the smallest n that reaches a power.
function plan(m, input) {
  const [gsd, ratio, conf, n, power] = checkAll([
    () => {
      const g = S.parsePositive(input.gsd, "plan-gsd", "the geometric SD");
      if (!(g > 1)) throw new S.InputError("plan-gsd", "the geometric SD must be a number greater than 1");
      return g;
    },
    () => S.parsePositive(input.ratio, "plan-ratio", "the ratio of the true mean to the action level"),
    () => S.parseLevel(input.conf, "plan-conf", "the confidence level"),
    () => {
      if (input.plan !== "power") return null;
      const size = S.parsePositive(input.n, "plan-n", "the sample size");
      if (!(Number.isInteger(size) && size >= 3)) {
        throw new S.InputError("plan-n", "the sample size must be a whole number of at least 3");
      }
      return size;
    },
    () => (input.plan === "n" ? S.parseLevel(input.power, "plan-power", "the target power") : null),
  ]);
  const less = input.side === "less";
  const sigma = Math.log(gsd);
  if (input.plan === "n" && (less ? ratio >= 1 : ratio <= 1)) {
    throw Object.assign(new Error("invalid"), { errors: [{ field: "plan-ratio", message:
      `to show that the mean is ${less ? "below" : "above"} the action level, the ratio must be ` +
      `${less ? "below" : "above"} 1: otherwise the power stays at most ` +
      `${S.formatNumber(1 - conf, 10)} whatever the sample size` }] });
  }
  if (input.plan === "power") {
    const value = less ? m.lognormal_power_less(n, sigma, ratio, conf)
                       : m.lognormal_power_greater(n, sigma, ratio, conf);
    return { plan: { kind: "power", n, power: value, sigma, gsd, ratio, conf, side: input.side } };
  }
  const found = less ? m.lognormal_sample_size_less(sigma, ratio, conf, power)
                     : m.lognormal_sample_size_greater(sigma, ratio, conf, power);
  return { plan: { kind: "n", n: found.n, power: found.power, target: power, sigma, gsd, ratio,
                   conf, side: input.side } };
}

const tasks = { limits, columns, curve, plan };

self.onmessage = async (event) => {
  const { id, task, input } = event.data;
  try {
    const m = await ready;
    self.postMessage({ id, type: "result", ...tasks[task](m, input, id) });
  } catch (e) {
    if (e.errors) self.postMessage({ id, type: "invalid", errors: e.errors });
    else self.postMessage({ id, type: "failed", message: String(e && e.message || e) });
  }
};

ready.then(() => self.postMessage({ type: "ready" }),
  (e) => self.postMessage({ type: "failed", message: `the module did not load: ${e}` }));
