// Starts the page: each panel shows the fields of its first choice, and a link's fragment
// is followed, now and whenever it changes. The panels' scripts, loaded before this one,
// wire their own controls; nothing on the page computes a statistic, the workers do.
(function (V) {
  "use strict";

  window.addEventListener("hashchange", V.fragment.load);
  V.limits.showSource();
  V.planning.showPlanKind();
  V.fragment.load();
})(self.Velbrook = self.Velbrook || {});
