// The exposure statistics of a sample (web/page/exposure.js) under node, through the module:
// the percentile's and the exceedance fraction's figures against 40-digit references (those
// of the native accuracy tests), EN 689's U_T for 6 to 30 results against them too, its
// decisions on either side of the critical value and the preliminary test's three outcomes;
// the sentences in words, the figure that decides first, and the note of a value the
// noncentral t does not resolve.
import assert from "node:assert/strict";
import test from "node:test";

import { pageScripts, statusCause, velbrook, WORKER_SCRIPTS } from "./helpers.mjs";

const V = pageScripts(...WORKER_SCRIPTS);
const S = { ...V.statistics, ...V.exposure, ...V.format };
const m = await velbrook();

const cause = (name) => statusCause(m, name);

// EN 689's U_T = K(n, 0.95, 0.70) for n = 6 to 30: percentile_factor rows of
// tests/native/data/reference.csv (40 digits, from the chi-square mixture).
const U_T = [2.186744961285487971, 2.120081577134015047, 2.071696569914650448,
             2.034694040380946673, 2.005306993019088899, 1.981292117934329009,
             1.961224241274156339, 1.944151248222369515, 1.929410933291514427,
             1.916527295017930135, 1.905148644947383153, 1.895009025502052353,
             1.885903257906058942, 1.877670289965471347, 1.870181776768774994,
             1.863334061740142671, 1.857042426456876324, 1.851236890014393040,
             1.845859088971053720, 1.840859925019046084, 1.836197767350036842,
             1.831837061945851077, 1.827747243556424524, 1.823901875699832987,
             1.820277964446448880];

function exposure(summary, settings) {
  return S.exposureResult(m, summary, { interval: "upper", conf: 0.95, action: null,
                                        percentile: 0.95, ...settings });
}

// The figures of a sentence by their names, and its text.
function figures(parts) {
  return Object.fromEntries(parts.filter((p) => typeof p !== "string").map((p) => [p.result, p]));
}

test("the percentile's and the exceedance fraction's figures match their references", () => {
  // (n, p, conf, K): the upper limit of the p-quantile is exp(ybar + K s).
  for (const [n, p, conf, k] of [[10, 0.95, 0.95, 2.910963413078166379],
                                 [3, 0.9, 0.99, 13.99540655461016126],
                                 [100, 0.99, 0.95, 2.683957855691277863]]) {
    const e = exposure({ n, meanlog: 1.3, sdlog: 0.7 }, { conf, percentile: p });
    const want = Math.exp(1.3 + k * 0.7);
    assert.ok(Math.abs(e.percentileUcl - want) <= 1e-14 * want, `${n} ${p} ${conf}: ${e.percentileUcl}`);
    assert.ok(Math.abs(e.percentile - Math.exp(1.3 + m.students_t_quantile(1e300, p) * 0.7)) <=
              1e-14 * e.percentile);
    assert.equal(e.exceedance, undefined, "no action level, no fraction");
  }
  // (n, ybar, s, upper limit at 0.95) of the fraction above 1: exceedance rows.
  for (const [n, ybar, s, want] of [[3, -1, 0.5, 0.4535954430739308959],
                                    [20, -12, 2, 7.324210376410876842e-6],
                                    [100, -0.25, 0.5, 0.3728616633676525940]]) {
    const e = exposure({ n, meanlog: ybar, sdlog: s }, { action: 1 });
    assert.ok(Math.abs(e.exceedanceUcl - want) <= 5e-14 * want, `${n} ${ybar} ${s}: ${e.exceedanceUcl}`);
    const f = figures(e.sentences[1]);
    assert.equal(f.exceedance_ucl.value, e.exceedanceUcl);
    assert.equal(f.exceedance_ucl.text, S.formatFraction(want));
  }
});

test("EN 689: U_T against its references, and compliance exactly when U_R reaches it", () => {
  for (let n = 6; n <= 30; n++) {
    for (const offset of [-1e-9, 1e-9]) {
      const meanlog = 0.7;
      const sdlog = 1.3;
      const action = Math.exp(meanlog + (U_T[n - 6] + offset) * sdlog);
      const e = exposure({ n, meanlog, sdlog, largest: 100 }, { action });
      assert.ok(Math.abs(e.en689.u_t - U_T[n - 6]) <= 3e-15, `U_T(${n}) = ${e.en689.u_t}`);
      assert.ok(Math.abs(e.en689.u_r - (U_T[n - 6] + offset)) <= 1e-13, `U_R ${e.en689.u_r}`);
      assert.equal(e.en689.decision, offset > 0 ? "compliance" : "non-compliance", `n = ${n}`);
      // The decision is the block's first figure, and the first word after the test's name.
      const [first] = e.sentences;
      assert.equal(first[0], "EN 689, statistical test: ");
      assert.deepEqual(first[1], { result: "en689", value: e.en689.decision, text: e.en689.decision });
    }
  }
  const text = S.sentenceText(exposure({ n: 15, meanlog: 2.0767, sdlog: 0.4272, largest: 18 },
                                       { action: 12 }).sentences[0]);
  assert.equal(text, "EN 689, statistical test: non-compliance. With 15 results and the action " +
    "level 12 as the OELV, the upper 70% tolerance limit of the 95th percentile, 18.09, exceeds " +
    "the OELV (U_R = 0.9555 < U_T = 1.917).");
});

test("EN 689's preliminary test: its three outcomes at their boundaries, from the results", () => {
  // An OELV of 10: every one of 3, 4 or 5 results below 1, 1.5 or 2 complies; a result at
  // that share is not below it, one at the OELV does not exceed it.
  const cases = [
    [[0.2, 0.99, 0.5], "compliance", "every result is below 0.1 × OELV = 1."],
    [[0.2, 1, 0.5], "more measurements needed",
     "no result exceeds the OELV, but not all are below 0.1 × OELV = 1; the statistical test " +
     "needs at least 6 results."],
    [[0.2, 10, 0.5], "more measurements needed", "not all are below 0.1 × OELV = 1"],
    [[0.2, 10.01, 0.5], "non-compliance", "the largest result, 10.01, exceeds the OELV."],
    [[1.49, 0.1, 0.3, 1.2], "compliance", "every result is below 0.15 × OELV = 1.5."],
    [[1.5, 12, 0.3, 11], "non-compliance", "the largest result, 12, exceeds the OELV."],
    [[2, 0.1, 0.3, 1.2, 1.9], "more measurements needed", "0.2 × OELV = 2"],
  ];
  for (const [values, decision, why] of cases) {
    const e = exposure(S.summarise(values, "measurements"), { action: 10 });
    assert.equal(e.en689.decision, decision, values.join(" "));
    const text = S.sentenceText(e.sentences[0]);
    assert.ok(text.startsWith(`EN 689, preliminary test: ${decision}. With ${values.length} ` +
                              "results and the action level 10 as the OELV, "), text);
    assert.ok(text.includes(why), text);
    assert.ok(Number.isNaN(e.en689.u_r) && Number.isNaN(e.en689.u_t));
  }
  // Summaries have no results to compare: no decision, said as such.
  const e = exposure({ n: 4, meanlog: 0, sdlog: 1 }, { action: 10 });
  assert.equal(e.en689.decision, "none");
  assert.equal(S.sentenceText(e.sentences[0]), "EN 689, preliminary test: no decision. With 4 " +
    "results the test compares each result with the OELV, so it needs the results themselves, " +
    "not their summaries.");
});

test("the sentences read in plain words, the figure that decides first", () => {
  const e = exposure({ n: 15, meanlog: 2.0767, sdlog: 0.4272 }, { action: 20 });
  const [en689, fraction, percentile] = e.sentences.map(S.sentenceText);
  assert.match(en689, /^EN 689, statistical test: compliance\. /);
  assert.equal(fraction, `An estimated ${S.formatFraction(e.exceedance)} of exposures ` +
    "exceed the action level 20 (the exceedance fraction); at 95% confidence at most " +
    `${S.formatFraction(e.exceedanceUcl)} do.`);
  assert.equal(percentile, "The 95th percentile is estimated at 16.10905; at 95% confidence it " +
    "is at most 23.87652.");
  // The percentile's name as the R and Python packages give it.
  const names = [[0.95, "95th"], [0.5, "50th"], [0.01, "1st"], [0.02, "2nd"], [0.12, "12th"],
                 [0.111, "11.1th"], [1 - 0.79, "21st"], [0.999, "99.9th"], [0.23, "23rd"]];
  for (const [p, want] of names) assert.equal(S.percentileName(p), `${want} percentile`, `${p}`);
  const groups = [["compliance"], ["compliance"], ["non-compliance"], ["none"]]
    .map(([decision]) => ({ exposure: { en689: { decision } } }));
  assert.equal(S.en689GroupsSentence(groups, 5), "EN 689 against the action level 5 as the OELV: " +
    "of the 4 groups, 2 comply, 1 does not comply, 1 has no decision.");
});

test("a figure the noncentral t does not resolve is not given, with a note of its cause", () => {
  const e = exposure({ n: 10, meanlog: 0, sdlog: 1 }, { conf: 1e-320, action: 2 });
  assert.ok(Number.isNaN(e.percentileUcl) && Number.isNaN(e.exceedanceUcl));
  const at = "for n = 10 and an SD of the logs of 1 at confidence 1e-320, so it is not given.";
  assert.ok(e.notes.includes(`The upper limit of the 95th percentile ${cause("level_below_tail_floor")} ${at}`),
            e.notes.join("\n"));
  assert.ok(e.notes.includes(`The upper limit of the fraction above 2 ${cause("level_below_tail_floor")} ${at}`));
  assert.equal(figures(e.sentences[2]).percentile_ucl.text, "not given");
  // Beyond the double range: a fraction below the smallest double is 0, with its cause.
  const far = exposure({ n: 10, meanlog: 0, sdlog: 1 }, { action: 1e100 });
  assert.equal(far.exceedance, 0);
  assert.ok(far.notes.includes(`The estimate of the fraction above 1e+100 ${cause("underflow")}.`));
});
