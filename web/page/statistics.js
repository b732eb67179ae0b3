// The statistics of a sample: its log summaries, computed here, and through the WebAssembly
// module (`m`) the core's statistics layer: the minimum-variance unbiased estimate, Land's
// limits and the exact test, each value with the status that says why it is NaN, infinite
// or 0, worded by the core's one table of statuses, and beside them the exposure statistics
// (exposure.js). No DOM here: the worker runs it.
(function (V) {
  "use strict";

  const { InputError } = V.input;
  // Detected values a sample with non-detects needs, as the core's min_detected.
  const MIN_DETECTED = 3;
  const { INTERVALS } = V;
  const { formatNumber, formatLevel, formatP, percent } = V.format;

  // Exact sum of doubles (Shewchuk's partials, as Python's math.fsum), so that the mean of
  // the logs is the correctly rounded sum divided by n, whatever their order.
  function fsum(values) {
    const partials = [];
    for (let x of values) {
      let i = 0;
      for (let y of partials) {
        if (Math.abs(x) < Math.abs(y)) [x, y] = [y, x];
        const hi = x + y;
        const lo = y - (hi - x);
        if (lo !== 0) partials[i++] = lo;
        x = hi;
      }
      partials.length = i;
      partials.push(x);
    }
    let hi = 0;
    let n = partials.length;
    if (n > 0) {
      hi = partials[--n];
      let lo = 0;
      while (n > 0) {
        const x = hi;
        const y = partials[--n];
        hi = x + y;
        const yr = hi - x;
        lo = y - yr;
        if (lo !== 0) break;
      }
      // Round half to even across the remaining partials, as fsum does.
      if (n > 0 && ((lo < 0 && partials[n - 1] < 0) || (lo > 0 && partials[n - 1] > 0))) {
        const y = lo * 2;
        const x = hi + y;
        if (y === x - hi) hi = x;
      }
    }
    return hi;
  }

  // n, the mean and the standard deviation of the logarithms of a sample, and its largest
  // value (for EN 689's preliminary test), with the messages of a sample too small or without
  // spread. `where` says which sample, for the messages. A sample with non-detects (true in
  // `censored`: the value is a detection limit) is kept whole, {n, values, censored,
  // nondetects}, for the core, which summarises it by its censored fit; it needs at least 3
  // detected values, not all equal.
  function summarise(values, field, where = "", censored = []) {
    const nondetects = censored.filter(Boolean).length;
    if (nondetects > 0) return censoredSample(values, censored, nondetects, field, where);
    const n = values.length;
    if (n < 3) {
      throw new InputError(field, `${where}at least 3 measurements are needed; ` +
        `${n === 0 ? "none were" : n === 1 ? "only 1 was" : `only ${n} were`} given`);
    }
    if (values.every((v) => v === values[0])) {
      throw new InputError(field, `${where}all ${n} measurements are equal, so the SD of ` +
        "their logarithms is 0: Land's method needs some spread");
    }
    const logs = values.map(Math.log);
    const meanlog = fsum(logs) / n;
    const sdlog = Math.sqrt(fsum(logs.map((y) => (y - meanlog) * (y - meanlog))) / (n - 1));
    if (!(sdlog > 0)) {  // distinct values so close that their logarithms are equal
      throw new InputError(field, `${where}the logarithms of the measurements are all equal: ` +
        "Land's method needs some spread");
    }
    let largest = values[0];
    for (const v of values) if (v > largest) largest = v;
    return { n, meanlog, sdlog, logs, largest };
  }

  function censoredSample(values, censored, nondetects, field, where) {
    const detected = values.filter((v, i) => !censored[i]);
    const minimum = MIN_DETECTED;
    if (detected.length < minimum) {
      throw new InputError(field, `${where}at least ${minimum} detected values are needed ` +
        `beside the ${nondetects} below a detection limit; ` +
        `${detected.length === 0 ? "none was" : `only ${detected.length} ` +
          (detected.length === 1 ? "was" : "were")} given`);
    }
    if (detected.every((v) => v === detected[0])) {
      throw new InputError(field, `${where}the ${detected.length} detected values are all ` +
        "equal: at least 2 distinct ones are needed to fit the values below the detection " +
        "limits");
    }
    return { n: values.length, values, censored, nondetects };
  }

  // Land's H of each limit, {lower, upper} (a one-sided choice has one of them): the limit
  // is exp(ybar + s^2/2 + s H / sqrt(n - 1)). The native H(n, s, p) gives the limit below
  // which the mean lies with probability p, so the upper limit at conf takes p = 1 - conf.
  function landH(m, interval, n, s, conf) {
    switch (interval) {
      case "upper": return { upper: m.H(n, s, 1 - conf) };
      case "lower": return { lower: m.H(n, s, conf) };
      case "equal-tailed": return m.H_two_sided_equal_tailed(n, s, conf);
      default: return m.H_two_sided_umpu(n, s, conf);
    }
  }

  // The limits of a choice, each side as {value, cause}.
  function checkedLimits(m, interval, n, ybar, s, conf) {
    const { sides, limits } = INTERVALS[interval];
    const r = m[limits](n, ybar, s, conf);
    if (sides.length === 1) return { [sides[0]]: r };
    return { lower: { value: r.lower, cause: r.lower_cause },
             upper: { value: r.upper, cause: r.upper_cause } };
  }

  // The code of the status "ok", read from the core's table by its name.
  function okCode(m) {
    for (let code = 0; code < m.status_count; code++) {
      if (m.status_name(code) === "ok") return code;
    }
    throw new Error("the module's table of statuses has no 'ok'");
  }

  // What the p-value means at the chosen level, in one sentence.
  function pValueSentence(p, conf, claim, action, floor) {
    const alpha = 1 - conf;
    const shown = p === 0 ? `p < ${floor}` : `p = ${formatP(p, floor)}`;
    const a = formatNumber(alpha, 10);
    if (p < alpha) {
      return `At the ${percent(conf)} level the data show that the mean is ${claim} the ` +
        `action level ${formatNumber(action)} (${shown}, below ${a}).`;
    }
    return `At the ${percent(conf)} level the data do not show that the mean is ${claim} ` +
      `the action level ${formatNumber(action)} (${shown}, not below ${a}).`;
  }

  // What the p-values of several groups mean at the chosen level, in one sentence: in how
  // many of them the data show the claim (the table gives each p-value).
  function groupsSentence(results, conf, claim, action) {
    const alpha = 1 - conf;
    const shown = results.filter((r) => r.pValue < alpha).length;
    const a = formatNumber(alpha, 10);
    const level = `At the ${percent(conf)} level the data`;
    const against = `the action level ${formatNumber(action)}`;
    if (shown === 0) {
      return `${level} do not show that the mean is ${claim} ${against} in any of the ` +
        `${results.length} groups (no p-value below ${a}).`;
    }
    return `${level} show that the mean is ${claim} ${against} in ${shown} of the ` +
      `${results.length} groups (those with a p-value below ${a}).`;
  }

  // What adds to `notes` the note of a value whose status is not ok, in words, with the
  // cause the core gives it: `note(what, {value, cause}, context)`, where a NaN value is not
  // given (`context` says for which sample and level) and an infinite or 0 one is shown.
  function noteTaker(m, notes) {
    const ok = okCode(m);
    return (what, { value, cause }, context) => {
      if (cause === ok) return;
      const given = Number.isNaN(value) ? ` ${context}, so it is not given` : "";
      notes.push(`The ${what} ${m.status_cause(cause)}${given}.`);
    };
  }

  // The core's names of the methods for non-detects, by the page's.
  const CENSORED_METHODS = { "mle-bootstrap": "mle_bootstrap", "ros-land": "ros_land" };
  // What a method does, in the core's words, by its name.
  function methodText(m, name) {
    for (let code = 0; m.censored_method_name(code) !== undefined; code++) {
      if (m.censored_method_name(code) === name) return m.censored_method_description(code);
    }
    return name;
  }
  // The side of the limits by the interval chosen (the UMPU interval needs a complete
  // sample, which the worker says before asking).
  const SIDES = { upper: "upper", lower: "lower", "equal-tailed": "two_sided" };

  // The core's limits of a statistic of a sample with non-detects at the settings: the
  // bootstrap at the core's default replicates and seed, as Python's default call.
  function censoredLimits(m, summary, settings, statistic, parameter, side) {
    return m.censored_limits(statistic, summary.values, summary.censored, parameter,
                             settings.conf, side, CENSORED_METHODS[settings.method],
                             m.default_replicates, m.default_seed);
  }

  // One sample with non-detects: the limits of the mean by the method chosen, the censored
  // fit, the method, the count of non-detects and the warning that the limits are
  // approximate in the core's words; the exposure statistics' upper limits the same way.
  function censoredResult(m, summary, settings) {
    const { n, nondetects } = summary;
    const { conf, interval, action } = settings;
    const choice = INTERVALS[interval];
    const notes = [];
    const note = noteTaker(m, notes);
    const r = censoredLimits(m, summary, settings, "mean", NaN, SIDES[interval]);
    const at = `for n = ${n} with ${nondetects} non-detects at confidence ${formatLevel(conf)}`;
    const limits = { lower: { value: r.lower, cause: r.lower_cause },
                     upper: { value: r.upper, cause: r.upper_cause } };
    for (const side of choice.sides) note(`${side} limit`, limits[side], at);
    const which = choice.sides.length === 2 ? "interval" : `${choice.sides[0]} limit`;
    const result = {
      n, meanlog: r.fit.meanlog, sdlog: r.fit.sdlog, estimate: r.estimate, h: {},
      lcl: choice.sides.includes("lower") ? r.lower : undefined,
      ucl: choice.sides.includes("upper") ? r.upper : undefined, notes,
      censored: {
        nondetects, method: r.method, methodText: methodText(m, r.method),
        replicates: r.method === "mle_bootstrap" ? m.default_replicates : undefined,
        seed: r.method === "mle_bootstrap" ? m.default_seed : undefined,
        mcError: { lower: r.lower_mc_error, upper: r.upper_mc_error },
        warning: `The ${which} ${m.status_cause(r.warning)}.`,
        mostly: m.status_name(r.warning) === "mostly_censored",
      },
    };
    if (action !== null) {
      result.pValue = NaN;
      notes.push("Land's exact test needs measured values: with values below a detection " +
        "limit there is no p-value.");
    }
    result.exposure = V.exposure.censoredExposure(m, summary, settings, censoredLimits);
    return result;
  }

  // One sample's results, its exposure statistics (with notes of their own) among them.
  function landResult(m, summary, settings) {
    if (summary.censored) return censoredResult(m, summary, settings);
    const { n, meanlog, sdlog } = summary;
    const { conf, interval, action } = settings;
    const choice = INTERVALS[interval];
    const notes = [];
    const sample = `for n = ${n} and an SD of the logs of ${formatNumber(sdlog, 6)}`;
    const note = noteTaker(m, notes);
    const bounds = checkedLimits(m, interval, n, meanlog, sdlog, conf);
    for (const side of choice.sides) {
      note(`${side} limit`, bounds[side], `${sample} at confidence ${formatLevel(conf)}`);
    }
    const estimate = m.lognormal_estimate(n, meanlog, sdlog);
    note("estimate of the mean", estimate, sample);
    const h = landH(m, interval, n, sdlog, conf);
    // H has causes of its own where its limit is still resolved (a root whose digits cannot
    // hold H, an s whose square underflows); the core names them for a one-sided H.
    const side = choice.sides.length === 1 ? choice.sides[0] : null;
    if (side && Number.isNaN(h[side]) && !Number.isNaN(bounds[side].value)) {
      const level = side === "upper" ? 1 - conf : conf;
      note(`H of the ${side} limit`, m.H_checked(n, sdlog, level), sample);
    }
    const result = {
      n, meanlog, sdlog, estimate: estimate.value, h,
      lcl: bounds.lower?.value, ucl: bounds.upper?.value, notes,
    };
    if (action !== null) {
      const p = m[choice.test](n, meanlog, sdlog, action);
      result.pValue = p.value;
      note("p-value", p, sample);
      if (!Number.isNaN(p.value)) {
        result.sentence = pValueSentence(p.value, conf, choice.claim, action, m.pvalue_floor);
      }
    }
    result.exposure = V.exposure.exposureResult(m, summary, settings);
    return result;
  }

  V.statistics = { fsum, summarise, landH, noteTaker, landResult, censoredResult,
                   pValueSentence, groupsSentence, MIN_DETECTED };
})(self.Velbrook = self.Velbrook || {});
