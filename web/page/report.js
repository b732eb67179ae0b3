// The text report and the CSV of a run's results. No DOM here: the worker writes both.
(function (V) {
  "use strict";

  const { INTERVALS } = V;
  const { formatNumber, formatP, percent, limitStatement, formatResult, limitsText } = V.format;
  const { sentenceText } = V.exposure;

  const CSV_COLUMNS = ["group", "n", "meanlog", "sdlog", "estimate", "h_lower", "h_upper",
                       "lcl", "ucl", "p_value"];

  // A text cell that a spreadsheet would take for a formula, or for a sign that starts one
  // (=, +, -, @, a tab, a carriage return), as a group named =HYPERLINK(...) in a file or
  // in a shared link would be: prefixed with a single quote, so that it is shown as text.
  const FORMULA_START = /^[=+\-@\t\r]/;

  // One CSV cell: a number to its last digit (its sign kept), NA for NaN, text quoted where
  // it holds a quote, a comma or a line break, or is neutralised.
  function csvCell(x) {
    if (x === undefined || x === null) return "";
    if (typeof x === "number") return Number.isNaN(x) ? "NA" : String(x);
    const formula = FORMULA_START.test(String(x));
    const s = formula ? `'${x}` : String(x);
    return formula || /[",\n\r]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
  }

  // The exposure statistics' columns, after the settings: the percentile's level, its
  // estimate and upper limit, and against the action level the exceedance fraction's and
  // EN 689's decision with its two figures (empty without an action level).
  const EXPOSURE_COLUMNS = ["percentile_level", "percentile", "percentile_ucl", "exceedance",
                            "exceedance_ucl", "en689_decision", "en689_u_r", "en689_u_t"];
  // Last, the non-detects: their count, the method of the limits (the core's name: exact
  // for a group without them) and the limits' Monte Carlo standard errors. With non-detects
  // meanlog and sdlog are the censored fit's.
  const CENSORED_COLUMNS = ["nondetects", "limits_method", "lcl_mc_error", "ucl_mc_error"];

  // The results as CSV, one row a group, numbers to their last digit; the settings go in
  // the columns after the results, and the exposure statistics after them.
  function resultsCsv(run) {
    const head = [...CSV_COLUMNS, "interval", "conf_level", "action_level", ...EXPOSURE_COLUMNS,
                  ...CENSORED_COLUMNS];
    const lines = [head.join(",")];
    for (const g of run.groups) {
      const r = g.result;
      const e = r.exposure;
      lines.push([g.name, r.n, r.meanlog, r.sdlog, r.estimate, r.h.lower, r.h.upper, r.lcl,
                  r.ucl, r.pValue, run.settings.interval, run.settings.conf,
                  run.settings.action === null ? undefined : run.settings.action,
                  e.p, e.percentile, e.percentileUcl, e.exceedance, e.exceedanceUcl,
                  e.en689?.decision, e.en689?.u_r, e.en689?.u_t,
                  r.censored ? r.censored.nondetects : 0,
                  r.censored ? r.censored.method : "exact",
                  r.censored && r.lcl !== undefined ? r.censored.mcError.lower : undefined,
                  r.censored && r.ucl !== undefined ? r.censored.mcError.upper : undefined]
        .map(csvCell).join(","));
    }
    return lines.join("\n") + "\n";
  }

  // A short text report: method, data, results and the version that computed them.
  function report(run, version) {
    const s = run.settings;
    const choice = INTERVALS[s.interval];
    const censored = run.groups.some((g) => g.result.censored);
    const lines = [
      censored ? "Confidence limits for a lognormal mean, with values below a detection limit"
        : "Land's exact confidence limits for a lognormal mean",
      `Computed by Velbrook ${version} (WebAssembly build, in the browser)`,
      `Method: ${percent(s.conf)} ${choice.label}, Land's exact method` +
        (censored ? "; with non-detects, the method for them below" : ""),
      `Data: ${run.source}`,
    ];
    for (const g of run.groups) {
      const r = g.result;
      if (run.groups.length > 1) lines.push("", `Group ${g.name}`);
      if (r.censored) {
        lines.push(...censoredLines(r, s));
        continue;
      }
      lines.push(`  n = ${r.n}, mean of logs = ${formatNumber(r.meanlog)}, SD of logs = ${formatNumber(r.sdlog)}`);
      lines.push(`  Estimate of the mean (minimum-variance unbiased): ${formatResult(r.estimate)}`);
      const hs = choice.sides.length === 1 ? formatResult(r.h[choice.sides[0]])
        : choice.sides.map((side) => `${side} ${formatResult(r.h[side])}`).join(", ");
      lines.push(`  Land's H: ${hs}`);
      lines.push(`  ${limitStatement(s.interval, s.conf)}: ${limitsText(r, s.interval)}`);
      if (s.action !== null) {
        lines.push(`  Exact test against the action level ${formatNumber(s.action)}: ` +
          `p-value ${Number.isNaN(r.pValue) ? "not given" : formatP(r.pValue, run.pvalueFloor)}`);
        if (r.sentence) lines.push(`  ${r.sentence}`);
      }
      for (const parts of r.exposure.sentences) lines.push(`  ${sentenceText(parts)}`);
      for (const note of [...r.notes, ...r.exposure.notes]) lines.push(`  ${note}`);
    }
    return lines.join("\n") + "\n";
  }

  // One group with non-detects in the report: the count, the method, the fit, the limits
  // with their Monte Carlo error, the warning and the exposure statistics.
  function censoredLines(r, s) {
    const c = r.censored;
    const lines = [
      `  n = ${r.n}, of which ${c.nondetects} below a detection limit`,
      `  Method for non-detects: ${c.methodText}` +
        (c.method === "mle_bootstrap" ? ` (${c.replicates} replicates, seed ${c.seed})` : ""),
      `  Censored maximum likelihood fit: mean of logs = ${formatNumber(r.meanlog)}, SD of ` +
        `logs = ${formatNumber(r.sdlog)}`,
      `  Estimate of the mean, from the fit: ${formatResult(r.estimate)}`,
      `  ${limitStatement(s.interval, s.conf)}: ${limitsText(r, s.interval)}`,
    ];
    if (c.method === "mle_bootstrap") {
      const sides = INTERVALS[s.interval].sides;
      lines.push(`  Monte Carlo standard error: ` +
        sides.map((side) => formatNumber(c.mcError[side], 3)).join(", "));
    }
    lines.push(`  ${c.warning}`);
    for (const parts of r.exposure.sentences) lines.push(`  ${sentenceText(parts)}`);
    for (const note of [...r.notes, ...r.exposure.notes]) lines.push(`  ${note}`);
    return lines;
  }

  V.report = { csvCell, resultsCsv, report };
})(self.Velbrook = self.Velbrook || {});
