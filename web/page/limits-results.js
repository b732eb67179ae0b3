// The results of the limits' panel: the headline, the sentence of the test and the notes,
// the exposure statistics in sentences (EN 689's decision first), the list of one sample's
// results or the table of a CSV's groups (a page of rows at a time), and the two plots.
(function (V) {
  "use strict";

  const { formatNumber, formatP, percent, limitStatement, percentileName } = V.format;
  const { $, element, value, sentence, FORMATS, resultRows } = V.controls;

  // A table of many groups shows this many rows at a time, with buttons for the others:
  // thousands of rows in the page would slow its every change.
  const TABLE_ROWS = 100;

  let calculator = null;  // the limits' worker, which also draws the curve of H
  let lastRun = null;

  function pFormat(run) {
    return (x) => formatP(x, run.pvalueFloor);
  }

  function clearResults() {
    $("results").hidden = true;
    $("headline").textContent = "";
    $("results-body").textContent = "";
    $("qq-plot").textContent = "";
    $("h-plot").textContent = "";
    $("report").textContent = "";
    $("copy-status").textContent = "";
    lastRun = null;
  }

  // The rows of a sample with non-detects: the count of them, the method and the censored
  // fit, the estimate from it and the bootstrap's Monte Carlo error.
  function censoredList(run, r) {
    const c = r.censored;
    const { list, row } = resultRows();
    row("Sample size n", value("n", r.n, FORMATS.n));
    row("Values below a detection limit", value("nondetects", c.nondetects, FORMATS.n));
    const method = element("span", c.methodText +
      (c.method === "mle_bootstrap" ? ` (${c.replicates} replicates, seed ${c.seed})` : ""));
    method.dataset.result = "method";
    method.dataset.value = c.method;
    row("Method of the limits", method);
    row("Mean of the logs, censored maximum likelihood fit", value("meanlog", r.meanlog, FORMATS.meanlog));
    row("SD of the logs, censored maximum likelihood fit", value("sdlog", r.sdlog, FORMATS.sdlog));
    row("Estimate of the mean, exp(mean + SD²/2) of the fit", value("estimate", r.estimate, FORMATS.estimate));
    if (c.method === "mle_bootstrap") {
      for (const side of run.choice.sides) {
        row(`Monte Carlo standard error of the ${side} limit`,
            value(`mc-error-${side}`, c.mcError[side], (x) => formatNumber(x, 3)));
      }
    }
    return list;
  }

  function resultList(run) {
    const choice = run.choice;
    const r = run.groups[0].result;
    if (r.censored) return censoredList(run, r);
    const { list, row } = resultRows();
    row("Sample size n", value("n", r.n, FORMATS.n));
    row("Mean of the logs", value("meanlog", r.meanlog, FORMATS.meanlog));
    row("SD of the logs", value("sdlog", r.sdlog, FORMATS.sdlog));
    row("Estimate of the mean (minimum-variance unbiased)", value("estimate", r.estimate, FORMATS.estimate));
    for (const side of choice.sides) {
      row(choice.sides.length === 1 ? "Land's H" : `Land's H of the ${side} limit`,
          value("h", r.h[side], FORMATS.h));
    }
    if (r.pValue !== undefined) {
      row(`p-value, exact test against the action level ${formatNumber(run.settings.action, 7)}`,
          value("p-value", r.pValue, pFormat(run)));
    }
    return list;
  }

  // The rows of the groups from `first` on, TABLE_ROWS of them at most: after the group the
  // figures that decide, the limits and the p-value, then the rest, so that a phone shows
  // them without scrolling the table.
  function resultTable(run, first) {
    const choice = run.choice;
    const table = element("table", undefined, "results");
    const columns = [];
    const { action, percentile } = run.settings;
    const name = percentileName(percentile);
    if (choice.sides.includes("lower")) columns.push(["lcl", "Lower limit"]);
    if (choice.sides.includes("upper")) columns.push(["ucl", "Upper limit"]);
    if (action !== null) {
      columns.push(["p-value", "p-value"], ["en689", "EN 689"],
                   ["exceedance_ucl", `Fraction above ${formatNumber(action)}, upper limit`]);
    }
    columns.push(["percentile_ucl", `${name}, upper limit`], ["n", "n"]);
    const censored = run.groups.some((g) => g.result.censored);
    if (censored) columns.push(["nondetects", "Non-detects"], ["method", "Method"]);
    columns.push(["meanlog", "Mean of logs"], ["sdlog", "SD of logs"], ["estimate", "Estimate"],
                 ["percentile", name]);
    if (action !== null) columns.push(["exceedance", `Fraction above ${formatNumber(action)}`]);
    for (const side of choice.sides) {
      columns.push([`h-${side}`, choice.sides.length === 2 ? `H (${side})` : "H"]);
    }
    const formats = { ...FORMATS, "p-value": pFormat(run) };
    const head = table.createTHead().insertRow();
    head.append(element("th", "Group"));
    for (const [, title] of columns) head.append(element("th", title));
    const body = table.createTBody();
    for (const g of run.groups.slice(first, first + TABLE_ROWS)) {
      const tr = body.insertRow();
      tr.dataset.group = g.name;
      const name = element("th", g.name);
      name.scope = "row";
      tr.append(name);
      const r = g.result;
      const e = r.exposure;
      const field = { n: r.n, nondetects: r.censored ? r.censored.nondetects : 0,
                      meanlog: r.meanlog, sdlog: r.sdlog, estimate: r.estimate,
                      lcl: r.lcl, ucl: r.ucl, "p-value": r.pValue, percentile: e.percentile,
                      percentile_ucl: e.percentileUcl, exceedance: e.exceedance,
                      exceedance_ucl: e.exceedanceUcl };
      for (const [key] of columns) {
        const td = tr.insertCell();
        if (key.startsWith("h-")) {
          td.append(r.censored ? element("span", "—") : value("h", r.h[key.slice(2)], FORMATS.h));
        } else if (key === "method") {
          const method = r.censored ? r.censored.method : "exact";
          const span = element("span", { mle_bootstrap: "bootstrap", ros_land: "ROS-Land",
                                         exact: "exact" }[method]);
          span.dataset.result = "method";
          span.dataset.value = method;
          td.append(span);
        } else if (key === "en689") {
          td.append(decision(e.en689.decision));
        } else {
          td.append(value(key, field[key], formats[key]));
        }
      }
    }
    const wrap = element("div", undefined, "table-wrap");
    wrap.append(table);
    return wrap;
  }

  // EN 689's decision as the table shows it, its name in data-value.
  function decision(name) {
    const span = element("span", name === "none" ? "no decision" : name);
    span.dataset.result = "en689";
    span.dataset.value = name;
    return span;
  }

  // The exposure statistics of one sample, a sentence each, the figure that decides first.
  function exposureBlock(result) {
    const block = element("div", undefined, "exposure");
    block.append(element("h3", "Exposure statistics"));
    for (const parts of result.exposure.sentences) block.append(sentence(parts, "sentence"));
    return block;
  }

  // Why a value is missing, for each group of `groups`, and for a single sample what the
  // test says (the sentence of several groups counts them all, above their table).
  function sentences(run, groups) {
    const nodes = [];
    for (const g of groups) {
      const prefix = run.groups.length > 1 ? `Group ${g.name}: ` : "";
      const c = g.result.censored;
      if (c) {
        // The warning that the limits are approximate, stronger past half non-detects.
        const warning = element("p", prefix + c.warning, c.mostly ? "warning strong" : "warning");
        warning.dataset.result = "warning";
        nodes.push(warning);
      }
      if (g.result.sentence && run.groups.length === 1) {
        nodes.push(element("p", g.result.sentence, "sentence"));
      }
      for (const note of [...g.result.notes, ...g.result.exposure.notes]) {
        nodes.push(element("p", prefix + note, "note"));
      }
    }
    return nodes;
  }

  // The buttons and the line of a table shown a page of rows at a time.
  function pager(run, first) {
    const count = run.groups.length;
    const last = Math.min(first + TABLE_ROWS, count);
    const nav = element("nav", undefined, "pager");
    nav.setAttribute("aria-label", "Pages of the table");
    const step = (label, to, enabled) => {
      const button = element("button", label, "secondary");
      button.type = "button";
      button.disabled = !enabled;
      button.addEventListener("click", () => showGroups(run, to));
      return button;
    };
    nav.append(step(`Previous ${TABLE_ROWS}`, first - TABLE_ROWS, first > 0),
               element("span", `Groups ${first + 1} to ${last} of ${count}`, "pager-text"),
               step(`Next ${TABLE_ROWS}`, first + TABLE_ROWS, last < count));
    return nav;
  }

  // The groups from `first` on: their notes, their rows, the choice of the group to plot,
  // and the plots of the first of them.
  function showGroups(run, first) {
    const shown = run.groups.slice(first, first + TABLE_ROWS);
    const part = $("group-rows");
    part.textContent = "";
    part.append(...sentences(run, shown));
    if (run.groups.length > TABLE_ROWS) part.append(pager(run, first));
    part.append(resultTable(run, first));
    const select = $("plot-group");
    select.length = 0;
    shown.forEach((g, i) => select.add(new Option(g.name, String(first + i))));
    drawPlots(first);
  }

  async function drawPlots(index) {
    const run = lastRun;
    const group = run.groups[index];
    const r = group.result;
    if (group.qq) {
      V.plot.qqPlot($("qq-plot"), group.qq, r.meanlog, r.sdlog, run.settings.action);
      $("qq-plot").closest("figure").hidden = false;
    } else {
      $("qq-plot").closest("figure").hidden = true;  // summaries have no data to plot
    }
    // Land's H is that of complete samples: a sample with non-detects has none to plot.
    $("h-plot").closest("figure").hidden = Boolean(r.censored);
    if (r.censored) return;
    $("h-plot").textContent = "Drawing…";
    const message = await calculator.run("curve", {
      interval: run.settings.interval, n: r.n, conf: run.settings.conf, s: r.sdlog,
    });
    if (run !== lastRun || message.type !== "result") return;
    V.plot.hPlot($("h-plot"), message.curve, run.choice.sides, r.sdlog, r.h, r.n);
  }

  // The headline of the results: the limits with their level and side in words, the figure
  // that decides, before everything else.
  function showHeadline(run) {
    const headline = $("headline");
    headline.textContent = "";
    const { interval, conf } = run.settings;
    const statement = limitStatement(interval, conf, run.groups.length);
    if (run.groups.length > 1) {
      headline.append(`${statement}: one for each of the ${run.groups.length} groups, in the table below`);
      return;
    }
    const r = run.groups[0].result;
    headline.append(`${statement}: `);
    run.choice.sides.forEach((side, i) => {
      if (i > 0) headline.append(" to ");
      const node = side === "lower" ? value("lcl", r.lcl, FORMATS.lcl) : value("ucl", r.ucl, FORMATS.ucl);
      node.className = "limit";
      headline.append(node);
    });
    if (r.censored) headline.append(" (approximate, with values below a detection limit)");
  }

  function showResults(message) {
    lastRun = message.run;
    lastRun.csv = message.csv;
    const run = lastRun;
    showHeadline(run);
    const body = $("results-body");
    body.textContent = "";
    const summary = element("p", `Data: ${run.source}. ${percent(run.settings.conf)} ` +
      `${run.choice.label}.`, "summary-line");
    // What the test says, and why a value is missing, right below the headline; then where
    // the data came from and the rest of the results.
    if (run.groups.length === 1) {
      body.append(...sentences(run, run.groups), exposureBlock(run.groups[0].result), summary,
                  resultList(run));
    } else {
      const rows = element("div");
      rows.id = "group-rows";
      if (run.sentence) body.append(element("p", run.sentence, "sentence"));
      if (run.en689Sentence) body.append(element("p", run.en689Sentence, "sentence"));
      body.append(summary, rows);
    }
    $("report").textContent = message.report;
    $("plot-group-choice").hidden = run.groups.length < 2;
    $("results").hidden = false;
    if (run.groups.length === 1) drawPlots(0);
    else showGroups(run, 0);
    // The answer comes into view, and a screen reader reads it: focus moves to the headline.
    $("results").scrollIntoView({ block: "start" });
    $("headline").focus({ preventScroll: true });
  }

  function setup(limitsCalculator) {
    calculator = limitsCalculator;
    $("plot-group").addEventListener("change", () => drawPlots(Number($("plot-group").value)));
  }

  V.limitsResults = { setup, clearResults, showResults, lastRun: () => lastRun };
})(self.Velbrook = self.Velbrook || {});
