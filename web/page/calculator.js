// A Web Worker of the page and its requests. Cancel ends the worker at once, whatever it is
// doing, and starts a fresh one for the next request.
(function (V) {
  "use strict";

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
          request.onProgress(message.done, message.total, message.stage);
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

  V.Calculator = Calculator;
})(self.Velbrook = self.Velbrook || {});
