// The page's Web Worker: every computation runs here, a CSV file's reading included, so
// that the page never waits. The build puts the statistics' scripts (self.Velbrook) and
// the classic-script module (createVelbrook) before this file in one source, which the
// page starts as a worker from a blob.
//
// Messages in:  {id, task: "limits" | "columns" | "curve" | "plan", input}
// Messages out: {id, type: "progress", done, total, stage}  stage "reading" (characters of
//                                                           a CSV) or "groups"
//               {id, type: "invalid", errors: [{field, message}]}   bad input
//               {id, type: "result", ...}                           the answer
//               {id, type: "failed", message}                       anything else
"use strict";

const V = self.Velbrook;
const { InputError } = V.input;
const ready = self.createVelbrook();

// Progress is posted at most this often (and at the end), so that many quick steps do not
// flood the page with messages.
const PROGRESS_INTERVAL_MS = 100;

function progressOf(id, stage) {
  let last = -Infinity;
  return (done, total) => {
    const now = Date.now();
    if (done < total && now - last < PROGRESS_INTERVAL_MS) return;
    last = now;
    self.postMessage({ id, type: "progress", done, total, stage });
  };
}

// Runs each check and collects the messages of those that fail, so that every bad field is
// marked at once; returns the checks' values in order.
function checkAll(checks) {
  const errors = [];
  const values = checks.map((check) => {
    try {
      return check();
    } catch (e) {
      if (e instanceof InputError) errors.push({ field: e.field, message: e.message });
      else if (e.errors) errors.push(...e.errors);
      else throw e;
      return undefined;
    }
  });
  if (errors.length) throw Object.assign(new Error("invalid"), { errors });
  return values;
}

function plural(count, word) {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}

// The CSV's text: the one typed in, or the file's, read here (a large file never goes into
// the page's text area).
async function csvText(input) {
  return input.csvFile ? input.csvFile.text() : input.csvText;
}

// The samples of the input, each {name, summary}, and a line saying where they came from.
function samples(input, text, id) {
  if (input.source === "summary") {
    const summary = V.input.parseSummaries(input.summary);
    const given = input.summary.scale === "geometric"
      ? `geometric mean ${input.summary.gm.trim()} and geometric SD ${input.summary.gsd.trim()}`
      : `mean of logs ${input.summary.meanlog.trim()} and SD of logs ${input.summary.sdlog.trim()}`;
    return { source: `summaries typed in: n = ${summary.n}, ${given}`,
             list: [{ name: "summaries", summary }] };
  }
  if (input.source === "csv") {
    const { groups, omitted } = V.csv.groupsFromCsv(text, input.groupColumn, input.valueColumn,
                                                     "csv-text", input.omit,
                                                     progressOf(id, "reading"));
    const list = groups.map((g) => ({
      name: g.name,
      summary: V.statistics.summarise(g.values, "csv-text",
                                      `group '${g.name}' (from line ${g.firstLine}): `,
                                      g.censored),
    }));
    const count = list.reduce((total, g) => total + g.summary.n, 0);
    const below = groups.reduce((total, g) => total + g.censored.filter(Boolean).length, 0);
    const file = input.csvFile ? ` file '${input.csvFile.name}'` : "";
    return { source: `CSV${file}, ${plural(count, "measurement")} in ${plural(list.length, "group")}` +
               nonDetects(below) + leftOut(omitted, (o) => `line ${o.line}`), list };
  }
  if (input.source !== "raw") throw new Error(`unknown source of data '${input.source}'`);
  const { values, censored, decimalComma, omitted } =
    V.input.parseMeasurements(input.measurements, "measurements", input.omit);
  const summary = V.statistics.summarise(values, "measurements", "", censored);
  return { source: `${plural(values.length, "measurement")} pasted` +
             (decimalComma ? " (read with a decimal comma)" : "") +
             nonDetects(censored.filter(Boolean).length) +
             leftOut(omitted, (o) => `measurement ${o.index}, line ${o.line}`),
           list: [{ name: "measurements", summary }] };
}

// How many values are below a detection limit, for the line that says where the data came
// from.
function nonDetects(count) {
  return count === 0 ? "" : `, ${count} of them below a detection limit`;
}

// What the omit choice left out, for the line that says where the data came from.
function leftOut(omitted, where) {
  if (omitted.length === 0) return "";
  const listed = omitted.map((o) => `'${o.token}' (${where(o)})`).join(", ");
  return `; left out, as not numbers: ${listed}`;
}

function settings(input) {
  const { parseLevel, parsePositive, parseChoice } = V.input;
  const [conf, action, interval, percentile, method] = checkAll([
    () => parseLevel(input.conf, "conf", "the confidence level"),
    () => (String(input.action).trim() === "" ? null
      : parsePositive(input.action, "action", "the action level")),
    () => parseChoice(input.interval, Object.keys(V.INTERVALS), "interval", "the interval"),
    () => parseLevel(input.percentile, "percentile", "the percentile's level"),
    () => parseChoice(input.method ?? "mle-bootstrap", ["mle-bootstrap", "ros-land"],
                      "nd-method", "the method for non-detects"),
  ]);
  return { conf, interval, action, percentile, method };
}

// The data and the settings are checked together, so that both messages show at once.
async function limits(m, input, id) {
  const text = input.source === "csv" ? await csvText(input) : "";
  const [given, chosen] = checkAll([() => samples(input, text, id), () => settings(input)]);
  if (chosen.interval === "umpu" && given.list.some((g) => g.summary.censored)) {
    throw Object.assign(new Error("invalid"), { errors: [{ field: "interval", message:
      "the UMPU interval is Land's exact one, for measured values only: with values below a " +
      "detection limit choose an upper, lower or equal-tailed limit" }] });
  }
  const groups = [];
  const total = given.list.length;
  const progress = progressOf(id, "groups");
  given.list.forEach(({ name, summary }, i) => {
    const result = V.statistics.landResult(m, summary, chosen);
    groups.push({ name, result, qq: summary.logs ? V.plotData.qqPoints(summary.logs) : null });
    if (total > 1) progress(i + 1, total);
  });
  const { label, sides, claim } = V.INTERVALS[chosen.interval];
  const run = { source: given.source, settings: chosen, choice: { label, sides }, groups,
                pvalueFloor: m.pvalue_floor };
  if (groups.length > 1 && chosen.action !== null) {
    const results = groups.map((g) => g.result);
    run.sentence = V.statistics.groupsSentence(results, chosen.conf, claim, chosen.action);
    run.en689Sentence = V.exposure.en689GroupsSentence(results, chosen.action);
  }
  return { run, report: V.report.report(run, input.version), csv: V.report.resultsCsv(run) };
}

// The header of a CSV text and the columns proposed for the groups and the values.
async function columns(m, input, id) {
  return { columns: V.csv.csvColumns(await csvText(input), progressOf(id, "reading")) };
}

function curve(m, input) {
  return { curve: V.plotData.hCurve(m, input.interval, input.n, input.conf, input.s) };
}

// Planning: the power of the one-sided test for n, or the smallest n that reaches a power.
function plan(m, input) {
  const { parseLevel, parsePositive, parseChoice } = V.input;
  if (!["power", "n"].includes(input.plan)) throw new Error(`unknown plan '${input.plan}'`);
  const [side, gsd, ratio, conf, n, power] = checkAll([
    () => parseChoice(input.side, ["less", "greater"], "plan-side", "the side of the test"),
    () => {
      const g = parsePositive(input.gsd, "plan-gsd", "the geometric SD");
      if (!(g > 1)) throw new InputError("plan-gsd", "the geometric SD must be a number greater than 1");
      return g;
    },
    () => parsePositive(input.ratio, "plan-ratio", "the ratio of the true mean to the action level"),
    () => parseLevel(input.conf, "plan-conf", "the confidence level"),
    () => {
      if (input.plan !== "power") return null;
      const size = parsePositive(input.n, "plan-n", "the sample size");
      if (!(Number.isInteger(size) && size >= 3)) {
        throw new InputError("plan-n", "the sample size must be a whole number of at least 3");
      }
      return size;
    },
    () => (input.plan === "n" ? parseLevel(input.power, "plan-power", "the target power") : null),
  ]);
  const less = side === "less";
  const sigma = Math.log(gsd);
  if (input.plan === "n" && (less ? ratio >= 1 : ratio <= 1)) {
    throw Object.assign(new Error("invalid"), { errors: [{ field: "plan-ratio", message:
      `to show that the mean is ${less ? "below" : "above"} the action level, the ratio must be ` +
      `${less ? "below" : "above"} 1: otherwise the power stays at most ` +
      `${V.format.formatNumber(1 - conf, 10)} whatever the sample size` }] });
  }
  if (input.plan === "power") {
    const value = less ? m.lognormal_power_less(n, sigma, ratio, conf)
                       : m.lognormal_power_greater(n, sigma, ratio, conf);
    return { plan: { kind: "power", n, power: value, sigma, gsd, ratio, conf, side } };
  }
  const found = less ? m.lognormal_sample_size_less(sigma, ratio, conf, power)
                     : m.lognormal_sample_size_greater(sigma, ratio, conf, power);
  return { plan: { kind: "n", n: found.n, power: found.power, target: power, sigma, gsd, ratio,
                   conf, side } };
}

const tasks = { limits, columns, curve, plan };

self.onmessage = async (event) => {
  const { id, task, input } = event.data;
  try {
    const m = await ready;
    self.postMessage({ id, type: "result", ...(await tasks[task](m, input, id)) });
  } catch (e) {
    if (e.errors) self.postMessage({ id, type: "invalid", errors: e.errors });
    else self.postMessage({ id, type: "failed", message: String(e && e.message || e) });
  }
};

ready.then(() => self.postMessage({ type: "ready" }),
  (e) => self.postMessage({ type: "failed", message: `the module did not load: ${e}` }));
