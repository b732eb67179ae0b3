// The page: its forms, the workers that compute, the results, the plots, the report and the
// state kept in the URL's fragment. Nothing here computes a statistic; the workers do.
(function () {
  "use strict";

  const $ = (id) => document.getElementById(id);
  const { formatNumber, formatP, formatLimit, limitStatement } = self.VelbrookStats;
  const VERSION = document.querySelector('meta[name="velbrook-version"]').content;
  // Work that ends sooner than this shows no progress bar, so that quick answers do not flicker.
  const PROGRESS_DELAY_MS = 200;
  // Data longer than this (in characters) stay out of the URL's fragment: browsers cap the
  // length of an address, at 2 MB in Chromium and less elsewhere.
  const FRAGMENT_DATA_LIMIT = 100000;

  // The bundled example: the 15 concentrations of the R package's data set.
  const EXAMPLE = [8.12, 7.32, 4.82, 6.52, 7.80, 11.89, 12.94, 7.51, 18.14, 4.09,
                   5.70, 15.57, 6.68, 8.15, 5.56].map((v) => v.toFixed(2)).join("\n");

  // ---------------------------------------------------------------------------------------
  // A worker and its requests. Cancel ends the worker at once, whatever it is doing, and
  // starts a fresh one for the next request.

  class Calculator {
    constructor() {
      this.url = URL.createObjectURL(new Blob([self.velbrookWorkerSource],
                                               { type: "text/javascript" }));
      this.pending = new Map();
      this.next = 1;
      this.start();
    }

    start() {
      this.worker = new Worker(this.url);
      this.worker.onmessage = (event) => {
        const message = event.data;
        const request = this.pending.get(message.id);
        if (!request) return;
        if (message.type === "progress") {
          request.onProgress(message.done, message.total);
          return;
        }
        this.pending.delete(message.id);
        request.settle(message);
      };
      this.worker.onerror = (event) => {
        event.preventDefault();
        this.failAll(`the calculator stopped: ${event.message || "unknown error"}`);
      };
    }

    failAll(message) {
      for (const request of this.pending.values()) request.settle({ type: "failed", message });
      this.pending.clear();
    }

    // Resolves with the worker's message: "result", "invalid", "failed" or "cancelled".
    run(task, input, onProgress = () => {}) {
      const id = this.next++;
      return new Promise((settle) => {
        this.pending.set(id, { settle, onProgress });
        this.worker.postMessage({ id, task, input });
      });
    }

    cancel() {
      this.worker.terminate();
      for (const request of this.pending.values()) request.settle({ type: "cancelled" });
      this.pending.clear();
      this.start();
    }
  }

  // ---------------------------------------------------------------------------------------
  // Small helpers

  function radio(name) {
    return document.querySelector(`input[name="${name}"]:checked`).value;
  }

  function setRadio(name, value) {
    const input = document.querySelector(`input[name="${name}"][value="${value}"]`);
    if (input) input.checked = true;
  }


  // A result's element: the shown value, and the full double in data-value.
  function value(name, x, format) {
    const span = document.createElement("span");
    span.dataset.result = name;
    span.dataset.value = String(x);
    span.textContent = Number.isNaN(x) ? formatLimit(x) : format(x);
    return span;
  }

  function element(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined) node.textContent = text;
    if (className) node.className = className;
    return node;
  }

  const FORMATS = {
    n: (x) => String(x),
    meanlog: (x) => formatNumber(x, 6),
    sdlog: (x) => formatNumber(x, 6),
    estimate: (x) => formatNumber(x, 7),
    h: (x) => formatNumber(x, 7),
    lcl: (x) => formatNumber(x, 7),
    ucl: (x) => formatNumber(x, 7),
    "p-value": formatP,
  };

  // Errors beside their fields, and a busy state with progress and Cancel.
  function clearErrors(form) {
    for (const node of form.querySelectorAll(".error")) node.textContent = "";
    for (const node of form.querySelectorAll("[aria-invalid]")) node.removeAttribute("aria-invalid");
  }

  function showErrors(errors) {
    for (const { field, message } of errors) {
      const box = $(`${field}-error`);
      box.textContent = box.textContent ? `${box.textContent} ${message}` : message;
      $(field).setAttribute("aria-invalid", "true");
    }
    $(errors[0].field).focus();
  }

  // Runs a request with its panel's buttons, progress bar and status line.
  async function busy(panel, calculator, task, input) {
    const progress = $(`${panel}-progress`);
    const bar = progress.querySelector("progress");
    const text = progress.querySelector(".progress-text");
    const cancel = $(`${panel}-cancel`);
    const status = $(`${panel}-status`);
    const started = performance.now();
    bar.removeAttribute("value");
    text.textContent = "computing";
    const timer = setTimeout(() => {
      progress.hidden = false;
      cancel.hidden = false;
    }, PROGRESS_DELAY_MS);
    const ticker = setInterval(() => {
      if (!bar.hasAttribute("value")) {
        text.textContent = `computing, ${((performance.now() - started) / 1000).toFixed(1)} s`;
      }
    }, 250);
    const message = await calculator.run(task, input, (done, total) => {
      bar.max = total;
      bar.value = done;
      text.textContent = `${done} of ${total}`;
    });
    clearTimeout(timer);
    clearInterval(ticker);
    progress.hidden = true;
    cancel.hidden = true;
    if (message.type === "cancelled") status.textContent = "Cancelled.";
    if (message.type === "failed") status.textContent = `Something went wrong: ${message.message}`;
    return message;
  }

  // A panel's form: Compute submits it, Cancel ends its worker, and editing an input takes
  // away the result, so that a result on the screen always belongs to the inputs shown.
  function wireForm(panel, calculator, compute, clear) {
    const form = $(`${panel}-form`);
    form.addEventListener("submit", (event) => {
      event.preventDefault();
      compute();
    });
    $(`${panel}-cancel`).addEventListener("click", () => calculator.cancel());
    form.addEventListener("input", () => {
      clear();
      $(`${panel}-status`).textContent = "";
    });
  }

  // A list of results, term and value; returns the list and a function that adds a row.
  function resultRows() {
    const list = document.createElement("dl");
    list.className = "results";
    const row = (term, node) => {
      list.append(element("dt", term));
      const dd = document.createElement("dd");
      dd.append(node);
      list.append(dd);
    };
    return { list, row };
  }

  // ---------------------------------------------------------------------------------------
  // Tabs

  function selectTab(name) {
    for (const tab of document.querySelectorAll('[role="tab"]')) {
      const selected = tab.id === `tab-${name}`;
      tab.setAttribute("aria-selected", String(selected));
      tab.tabIndex = selected ? 0 : -1;
      $(tab.getAttribute("aria-controls")).hidden = !selected;
    }
  }

  function currentTab() {
    return $("tab-planning").getAttribute("aria-selected") === "true" ? "planning" : "limits";
  }

  for (const tab of document.querySelectorAll('[role="tab"]')) {
    tab.addEventListener("click", () => selectTab(tab.id.slice(4)));
    tab.addEventListener("keydown", (event) => {
      if (event.key !== "ArrowRight" && event.key !== "ArrowLeft") return;
      const other = tab.id === "tab-limits" ? "planning" : "limits";
      selectTab(other);
      $(`tab-${other}`).focus();
    });
  }

  // ---------------------------------------------------------------------------------------
  // The limits

  const limitsCalculator = new Calculator();
  let lastRun = null;

  function showSource() {
    const source = radio("source");
    for (const name of ["raw", "csv", "summary"]) $(`source-${name}`).hidden = name !== source;
    $("omit-choice").hidden = source === "summary";
    const scale = radio("scale");
    for (const node of document.querySelectorAll(".scale-log")) node.hidden = scale !== "log";
    for (const node of document.querySelectorAll(".scale-geometric")) node.hidden = scale !== "geometric";
  }

  function limitsInput() {
    return {
      source: radio("source"),
      measurements: $("measurements").value,
      csvText: $("csv-text").value,
      groupColumn: Number($("group-column").value),
      valueColumn: Number($("value-column").value),
      summary: {
        scale: radio("scale"), n: $("summary-n").value, meanlog: $("summary-meanlog").value,
        sdlog: $("summary-sdlog").value, gm: $("summary-gm").value, gsd: $("summary-gsd").value,
      },
      omit: $("omit").checked,
      conf: $("conf").value,
      interval: $("interval").value,
      action: $("action").value,
      version: VERSION,
    };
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

  function chosenColumns() {
    return { group: $("group-column").selectedOptions[0]?.textContent,
             value: $("value-column").selectedOptions[0]?.textContent };
  }

  // Fills the column choices from the CSV text, choosing the columns named in `keep` where
  // the header has them and the proposed ones otherwise.
  async function refreshColumns(keep) {
    const group = $("group-column");
    const valueColumn = $("value-column");
    columnsPending = false;
    const message = await limitsCalculator.run("columns", { csvText: $("csv-text").value });
    if (message.type !== "result") return;
    const { header, group: g, value: v } = message.columns;
    group.length = 1;
    valueColumn.length = 0;
    header.forEach((name, j) => {
      group.add(new Option(name, String(j)));
      valueColumn.add(new Option(name, String(j)));
    });
    const find = (name, fallback) => {
      const j = header.indexOf(name);
      return String(j >= 0 ? j : fallback);
    };
    group.value = find(keep.group, g);
    if (group.value === "") group.value = "-1";
    valueColumn.value = find(keep.value, v >= 0 ? v : header.length - 1);
  }

  function resultList(group, choice) {
    const r = group.result;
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
      row(`p-value, exact test against the action level ${formatNumber(lastRun.settings.action, 7)}`,
          value("p-value", r.pValue, FORMATS["p-value"]));
    }
    return list;
  }

  function resultTable(groups, choice) {
    const table = document.createElement("table");
    table.className = "results";
    const columns = [["n", "n"], ["meanlog", "Mean of logs"], ["sdlog", "SD of logs"],
                     ["estimate", "Estimate"]];
    for (const side of choice.sides) {
      columns.push([`h-${side}`, choice.sides.length === 2 ? `H (${side})` : "H"]);
    }
    if (choice.sides.includes("lower")) columns.push(["lcl", "Lower limit"]);
    if (choice.sides.includes("upper")) columns.push(["ucl", "Upper limit"]);
    if (lastRun.settings.action !== null) columns.push(["p-value", "p-value"]);
    const head = table.createTHead().insertRow();
    head.append(element("th", "Group"));
    for (const [, title] of columns) head.append(element("th", title));
    const body = table.createTBody();
    for (const g of groups) {
      const tr = body.insertRow();
      tr.dataset.group = g.name;
      const name = element("th", g.name);
      name.scope = "row";
      tr.append(name);
      const r = g.result;
      const field = { n: r.n, meanlog: r.meanlog, sdlog: r.sdlog, estimate: r.estimate,
                      lcl: r.lcl, ucl: r.ucl, "p-value": r.pValue };
      for (const [key] of columns) {
        const td = tr.insertCell();
        if (key.startsWith("h-")) {
          td.append(value("h", r.h[key.slice(2)], FORMATS.h));
        } else {
          td.append(value(key, field[key], FORMATS[key]));
        }
      }
    }
    const wrap = element("div", undefined, "table-wrap");
    wrap.append(table);
    return wrap;
  }

  async function drawPlots(index) {
    const group = lastRun.groups[index];
    const r = group.result;
    const choice = lastRun.choice;
    if (group.qq) {
      self.VelbrookPlot.qqPlot($("qq-plot"), group.qq, r.meanlog, r.sdlog);
      $("qq-plot").closest("figure").hidden = false;
    } else {
      $("qq-plot").closest("figure").hidden = true;  // summaries have no data to plot
    }
    const run = lastRun;
    $("h-plot").textContent = "Drawing…";
    const message = await limitsCalculator.run("curve", {
      interval: run.settings.interval, n: r.n, conf: run.settings.conf, s: r.sdlog,
    });
    if (run !== lastRun || message.type !== "result") return;
    self.VelbrookPlot.hPlot($("h-plot"), message.curve, choice.sides, r.sdlog, r.h, r.n);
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
  }

  function showResults(message) {
    lastRun = message.run;
    const run = lastRun;
    const choice = run.choice;
    showHeadline(run);
    const body = $("results-body");
    body.textContent = "";
    // What the test says, and why a limit is missing, right below the headline; then where
    // the data came from and the rest of the results.
    for (const g of run.groups) {
      const prefix = run.groups.length > 1 ? `Group ${g.name}: ` : "";
      if (g.result.sentence) body.append(element("p", prefix + g.result.sentence, "sentence"));
      for (const note of g.result.notes) body.append(element("p", prefix + note, "note"));
    }
    body.append(element("p", `Data: ${run.source}. ${formatNumber(run.settings.conf * 100, 10)}% ` +
      `${choice.label}.`, "summary-line"));
    body.append(run.groups.length === 1 ? resultList(run.groups[0], choice)
                                        : resultTable(run.groups, choice));
    $("report").textContent = message.report;
    lastRun.csv = message.csv;
    const select = $("plot-group");
    select.length = 0;
    run.groups.forEach((g, i) => select.add(new Option(g.name, String(i))));
    $("plot-group-choice").hidden = run.groups.length < 2;
    $("results").hidden = false;
    // The answer comes into view, and a screen reader reads it: focus moves to the headline.
    $("results").scrollIntoView({ block: "start" });
    $("headline").focus({ preventScroll: true });
    drawPlots(0);
  }

  async function computeLimits() {
    const form = $("limits-form");
    clearErrors(form);
    clearResults();
    if (radio("source") === "csv" && (columnsPending || $("value-column").length === 0)) {
      clearTimeout(columnsTimer);  // the columns of the text as it is now, not as it was
      await refreshColumns(chosenColumns());
    }
    const input = limitsInput();
    $("limits-status").textContent = "";
    saveFragment();
    const message = await busy("limits", limitsCalculator, "limits", input);
    if (message.type === "invalid") showErrors(message.errors);
    if (message.type === "result") showResults(message);
  }

  wireForm("limits", limitsCalculator, computeLimits, clearResults);
  for (const input of document.querySelectorAll('input[name="source"], input[name="scale"]')) {
    input.addEventListener("change", showSource);
  }
  $("example").addEventListener("click", () => {
    $("measurements").value = EXAMPLE;
    clearResults();
    clearErrors($("limits-form"));
  });
  $("csv-file").addEventListener("change", async () => {
    const file = $("csv-file").files[0];
    if (!file) return;
    $("csv-text").value = await file.text();
    clearResults();
    await refreshColumns({});
  });
  // The column choices follow the CSV text as it is typed, once typing pauses.
  let columnsTimer = 0;
  let columnsPending = false;
  $("csv-text").addEventListener("input", () => {
    clearTimeout(columnsTimer);
    columnsPending = true;
    columnsTimer = setTimeout(() => refreshColumns(chosenColumns()), 300);
  });
  $("plot-group").addEventListener("change", () => drawPlots(Number($("plot-group").value)));

  $("copy-report").addEventListener("click", async () => {
    const text = $("report").textContent;
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      // Without the asynchronous clipboard (some browsers on a file:// page): select and copy.
      const range = document.createRange();
      range.selectNodeContents($("report"));
      const selection = getSelection();
      selection.removeAllRanges();
      selection.addRange(range);
      document.execCommand("copy");
      selection.removeAllRanges();
    }
    $("copy-status").textContent = "Report copied.";
  });

  $("download-csv").addEventListener("click", () => {
    const url = URL.createObjectURL(new Blob([lastRun.csv], { type: "text/csv" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = "velbrook-results.csv";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  });

  // ---------------------------------------------------------------------------------------
  // Planning

  const planCalculator = new Calculator();

  function showPlanKind() {
    const kind = radio("plan");
    for (const node of document.querySelectorAll(".plan-power")) node.hidden = kind !== "power";
    for (const node of document.querySelectorAll(".plan-n")) node.hidden = kind !== "n";
  }

  function planInput() {
    return {
      side: $("plan-side").value, gsd: $("plan-gsd").value, ratio: $("plan-ratio").value,
      conf: $("plan-conf").value, plan: radio("plan"), n: $("plan-n").value,
      power: $("plan-power").value,
    };
  }

  function clearPlan() {
    $("plan-results").hidden = true;
    $("plan-body").textContent = "";
  }

  function showPlan(plan) {
    const body = $("plan-body");
    body.textContent = "";
    const direction = plan.side === "less" ? "below" : "above";
    const level = `${formatNumber(plan.conf * 100, 10)}%`;
    const { list, row } = resultRows();
    const ratio = formatNumber(plan.ratio, 7);
    if (plan.kind === "n" && Number.isNaN(plan.n)) {
      body.append(element("p", `No sample size up to 10,000 reaches a power of ` +
        `${formatNumber(plan.target, 7)} for a true mean ${ratio} times the action level ` +
        `with a geometric SD of ${formatNumber(plan.gsd, 7)}.`, "note"));
      $("plan-results").hidden = false;
      return;
    }
    row("Sample size n", value("n", plan.n, FORMATS.n));
    row("Power", value("power", plan.power, (x) => formatNumber(x, 4)));
    body.append(list);
    const what = plan.kind === "n" ? `The smallest sample that reaches a power of ` +
      `${formatNumber(plan.target, 7)} has ${plan.n} measurements. With them,` : `With ${plan.n} measurements,`;
    const sentence = element("p", `${what} a geometric SD of ` +
      `${formatNumber(plan.gsd, 7)} and a true mean ${ratio} times the action level, Land's ` +
      `exact test at the ${level} level shows the mean ${direction} the action level with ` +
      `probability ${formatNumber(plan.power, 4)}.`, "sentence");
    sentence.tabIndex = -1;
    body.append(sentence);
    $("plan-results").hidden = false;
    // As for the limits: the answer into view, and focus on it for a screen reader.
    $("plan-results").scrollIntoView({ block: "nearest" });
    sentence.focus({ preventScroll: true });
  }

  async function computePlan() {
    const form = $("plan-form");
    clearErrors(form);
    clearPlan();
    $("plan-status").textContent = "";
    saveFragment();
    const message = await busy("plan", planCalculator, "plan", planInput());
    if (message.type === "invalid") showErrors(message.errors);
    if (message.type === "result") showPlan(message.plan);
  }

  wireForm("plan", planCalculator, computePlan, clearPlan);
  for (const input of document.querySelectorAll('input[name="plan"]')) {
    input.addEventListener("change", showPlanKind);
  }

  // ---------------------------------------------------------------------------------------
  // The URL's fragment holds the form, so that a link reproduces a calculation. A fragment
  // is never sent to the server that serves the page.

  const FIELDS = {
    limits: { data: "measurements", csv: "csv-text", n: "summary-n", meanlog: "summary-meanlog",
              sdlog: "summary-sdlog", gm: "summary-gm", gsd: "summary-gsd", conf: "conf",
              interval: "interval", action: "action" },
    planning: { side: "plan-side", gsd: "plan-gsd", ratio: "plan-ratio", conf: "plan-conf",
                n: "plan-n", power: "plan-power" },
  };

  function saveFragment() {
    const tab = currentTab();
    const params = new URLSearchParams({ tab });
    if (tab === "limits") {
      const source = radio("source");
      params.set("source", source);
      const used = { raw: ["data"], csv: ["csv"],
                     summary: radio("scale") === "log" ? ["n", "meanlog", "sdlog"] : ["n", "gm", "gsd"] };
      if (source === "summary") params.set("scale", radio("scale"));
      else if ($("omit").checked) params.set("omit", "1");
      if (source === "csv") {
        params.set("group", $("group-column").selectedOptions[0]?.textContent ?? "");
        params.set("value", $("value-column").selectedOptions[0]?.textContent ?? "");
      }
      for (const key of [...used[source], "conf", "interval", "action"]) {
        const v = $(FIELDS.limits[key]).value;
        if (v.length > FRAGMENT_DATA_LIMIT) {
          $("limits-status").textContent = "The data are too long to keep in the page's address: " +
            "a link to this page keeps the settings only.";
        } else if (v !== "") {
          params.set(key, v);
        }
      }
    } else {
      params.set("plan", radio("plan"));
      for (const [key, id] of Object.entries(FIELDS.planning)) params.set(key, $(id).value);
    }
    history.replaceState(null, "", `#${params}`);
  }

  async function loadFragment() {
    const params = new URLSearchParams(location.hash.slice(1));
    if (!params.has("tab")) return;
    const tab = params.get("tab") === "planning" ? "planning" : "limits";
    selectTab(tab);
    for (const [key, id] of Object.entries(FIELDS[tab])) {
      if (params.has(key)) $(id).value = params.get(key);
    }
    if (tab === "planning") {
      setRadio("plan", params.get("plan"));
      showPlanKind();
      await computePlan();
      return;
    }
    setRadio("source", params.get("source"));
    setRadio("scale", params.get("scale"));
    $("omit").checked = params.get("omit") === "1";
    showSource();
    if (params.get("source") === "csv") {
      await refreshColumns({ group: params.get("group"), value: params.get("value") });
    }
    await computeLimits();
  }

  window.addEventListener("hashchange", loadFragment);
  showSource();
  showPlanKind();
  loadFragment();
})();
