// The exposure statistics of a sample beside its mean, through the module's statistics
// layer: a percentile's estimate and upper confidence limit and, against the action level
// taken as the exposure limit, the exceedance fraction's estimate and upper limit and EN 689's
// test, whose rule is the core's. Each comes with a sentence in plain words, made of text and
// of the figures it shows ({result, value, text}), which the page turns into its elements and
// the report into plain text. No DOM here: the worker runs it.
(function (V) {
  "use strict";

  const { formatNumber, formatLevel, formatFraction, percent, percentileName } = V.format;

  // The percentile reported where the settings name none, as the page's field proposes.
  const DEFAULT_PERCENTILE = 0.95;
  // Significant digits of the test's figures in the sentences, as the R package prints EN
  // 689's figures (its digits - 3).
  const FIGURE_DIGITS = 4;

  function figure(x) {
    return formatNumber(x, FIGURE_DIGITS);
  }

  // A figure of a sentence, shown as `text` and kept whole in `value`; NaN is not given.
  function shown(result, value, text) {
    return { result, value, text: Number.isNaN(value) ? "not given" : text };
  }

  // The sentence as plain text.
  function sentenceText(parts) {
    return parts.map((part) => (typeof part === "string" ? part : part.text)).join("");
  }

  function percentileSentence(name, conf, estimate, ucl) {
    return [`The ${name} is estimated at `, shown("percentile", estimate, formatNumber(estimate)),
            `; at ${percent(conf)} confidence it is at most `,
            shown("percentile_ucl", ucl, formatNumber(ucl)), "."];
  }

  function exceedanceSentence(action, conf, estimate, ucl) {
    return ["An estimated ", shown("exceedance", estimate, formatFraction(estimate)),
            ` of exposures exceed the action level ${formatNumber(action)} (the ` +
            `exceedance fraction); at ${percent(conf)} confidence at most `,
            shown("exceedance_ucl", ucl, formatFraction(ucl)), " do."];
  }

  // The decision as a figure: its words, the decision's own name in data-value.
  function decisionPart(name) {
    return { result: "en689", value: name, text: name === "none" ? "no decision" : name };
  }

  // EN 689's test: its decision first, then what decides it.
  function en689Sentence(m, r, summary, oelv) {
    const { n, meanlog, sdlog, largest } = summary;
    const name = m.en689_decision_name(r.decision);
    const statistical = n >= m.en689_statistical_n;
    const head = [`EN 689, ${statistical ? "statistical" : "preliminary"} test: `,
                  decisionPart(name), ". "];
    const against = `With ${n} results and the action level ${formatNumber(oelv)} as the OELV, `;
    if (statistical) {
      if (name === "none") return [...head, `With ${n} results, U_T ${m.status_cause(r.cause)}.`];
      const limit = Math.exp(meanlog + r.u_t * sdlog);
      const complies = name === "compliance";
      return [...head, `${against}the upper ${percent(m.en689_confidence)} tolerance limit of ` +
        `the 95th percentile, ${figure(limit)}, ${complies ? "is at most" : "exceeds"} the OELV ` +
        `(U_R = ${figure(r.u_r)} ${complies ? "≥" : "<"} U_T = ${figure(r.u_t)}).`];
    }
    if (largest === undefined) {
      return [...head, `With ${n} results the test compares each result with the OELV, so it ` +
        "needs the results themselves, not their summaries."];
    }
    const fraction = m.en689_preliminary_fraction(n);
    const share = `${formatNumber(fraction)} × OELV = ${figure(fraction * oelv)}`;
    const why = {
      compliance: `every result is below ${share}.`,
      "non-compliance": `the largest result, ${figure(largest)}, exceeds the OELV.`,
      "more measurements needed": `no result exceeds the OELV, but not all are below ${share}; ` +
        `the statistical test needs at least ${m.en689_statistical_n} results.`,
    }[name];
    return [...head, against + why];
  }

  // One sample's exposure statistics: the percentile's (`p` of the settings) estimate and
  // upper limit at the confidence level, and with an action level the exceedance fraction
  // and EN 689's test. A value whose status is not ok gets a note in `notes`; `sentences`
  // holds, in the order shown, the figure that decides first: EN 689's decision, the
  // exceedance fraction, the percentile.
  function exposureResult(m, summary, settings) {
    const { n, meanlog, sdlog } = summary;
    const { conf, percentile: p = DEFAULT_PERCENTILE, action } = settings;
    const name = percentileName(p);
    const sample = `for n = ${n} and an SD of the logs of ${formatNumber(sdlog, 6)}`;
    const at = `${sample} at confidence ${formatLevel(conf)}`;
    const notes = [];
    const note = V.statistics.noteTaker(m, notes);
    const estimate = m.percentile_estimate_checked(meanlog, sdlog, p);
    note(`estimate of the ${name}`, estimate, sample);
    const ucl = m.percentile_ucl_checked(n, meanlog, sdlog, p, conf);
    note(`upper limit of the ${name}`, ucl, at);
    const result = { p, name, percentile: estimate.value, percentileUcl: ucl.value, notes,
                     sentences: [percentileSentence(name, conf, estimate.value, ucl.value)] };
    if (action === null) return result;
    const fraction = m.exceedance_estimate_checked(meanlog, sdlog, action);
    note(`estimate of the fraction above ${formatNumber(action)}`, fraction, sample);
    const fractionUcl = m.exceedance_ucl_checked(n, meanlog, sdlog, action, conf);
    note(`upper limit of the fraction above ${formatNumber(action)}`, fractionUcl, at);
    // NaN stands for the largest result of summaries, which have none.
    const largest = summary.largest === undefined ? NaN : summary.largest;
    const test = m.en689_test(n, meanlog, sdlog, action, largest);
    Object.assign(result, {
      exceedance: fraction.value, exceedanceUcl: fractionUcl.value,
      en689: { decision: m.en689_decision_name(test.decision), u_r: test.u_r, u_t: test.u_t },
    });
    result.sentences.unshift(en689Sentence(m, test, summary, action),
                             exceedanceSentence(action, conf, fraction.value, fractionUcl.value));
    return result;
  }

  // The exposure statistics of a sample with non-detects: the percentile's and, with an
  // action level, the exceedance fraction's upper limits from the core's censored methods
  // (`limits(m, summary, settings, statistic, parameter, side)`), their estimates from the
  // censored fit; EN 689's test reads measured results, so it is not given.
  function censoredExposure(m, summary, settings, limits) {
    const { conf, percentile: p = DEFAULT_PERCENTILE, action } = settings;
    const name = percentileName(p);
    const notes = [];
    const note = V.statistics.noteTaker(m, notes);
    const at = `for n = ${summary.n} with ${summary.nondetects} non-detects at confidence ` +
      formatLevel(conf);
    const q = limits(m, summary, settings, "percentile", p, "upper");
    note(`upper limit of the ${name}`, { value: q.upper, cause: q.upper_cause }, at);
    const result = { p, name, percentile: q.estimate, percentileUcl: q.upper, notes,
                     sentences: [percentileSentence(name, conf, q.estimate, q.upper)] };
    if (action === null) return result;
    const f = limits(m, summary, settings, "exceedance", action, "upper");
    note(`upper limit of the fraction above ${formatNumber(action)}`,
         { value: f.upper, cause: f.upper_cause }, at);
    Object.assign(result, { exceedance: f.estimate, exceedanceUcl: f.upper,
                            en689: { decision: "none", u_r: NaN, u_t: NaN } });
    result.sentences.unshift(
      ["EN 689: ", decisionPart("none"), ". Its tests read measured results, and " +
       `${summary.nondetects} of the ${summary.n} are below a detection limit.`],
      exceedanceSentence(action, conf, f.estimate, f.upper));
    return result;
  }

  // What EN 689's decisions of several groups are, in one sentence: how many groups take
  // each decision, in the words for one group and for several.
  function en689GroupsSentence(results, action) {
    const count = (name) => results.filter((r) => r.exposure.en689.decision === name).length;
    const parts = [["compliance", "complies", "comply"],
                   ["non-compliance", "does not comply", "do not comply"],
                   ["more measurements needed", "needs more measurements",
                    "need more measurements"],
                   ["none", "has no decision", "have no decision"]]
      .map(([name, one, several]) => [count(name), one, several]).filter(([k]) => k > 0)
      .map(([k, one, several]) => `${k} ${k === 1 ? one : several}`);
    return `EN 689 against the action level ${formatNumber(action)} as the OELV: of the ` +
      `${results.length} groups, ${parts.join(", ")}.`;
  }

  V.exposure = { exposureResult, censoredExposure, en689GroupsSentence, sentenceText };
})(self.Velbrook = self.Velbrook || {});
