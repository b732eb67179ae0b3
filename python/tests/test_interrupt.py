"""Ctrl-C during a long vector call: SIGINT, sent from another thread or another process
half a second into a call of about ten seconds, raises KeyboardInterrupt within a second;
the elements written are finished values, and the next call is right."""

import os
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

from velbrook import native

if threading.current_thread() is not threading.main_thread():  # pragma: no cover
    pytest.skip("signals reach Python only in the main thread", allow_module_level=True)

# About 1.7 ms per value: 6000 values are about 10 s of work.
N_VALUES = 6000
S = np.linspace(1.0, 2.0, N_VALUES)
DELAY = 0.5
SENTINEL = -12345.0


@pytest.fixture(autouse=True)
def sigint_raises():
    # A process started in the background by a non-interactive shell inherits SIGINT as
    # ignored, and Python then leaves it ignored; a terminal's Python has the default
    # handler, which raises KeyboardInterrupt. The tests run as in a terminal.
    old = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, old)


def buffered(f, *args, **kwargs):
    old = np.setbufsize(16)
    try:
        return f(*args, **kwargs)
    finally:
        np.setbufsize(old)


def thread_sender(delay, sent):
    def send():
        time.sleep(delay)
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)
    thread = threading.Thread(target=send)
    thread.start()
    return thread.join


def process_sender(delay, sent):
    # A separate process signals this one, as a terminal or a supervisor does. Its start
    # time is not ours to see: the moment of sending is taken from its own clock, which on
    # Linux is the same monotonic clock.
    child = subprocess.Popen(
        [sys.executable, "-c",
         "import os, signal, sys, time\n"
         f"time.sleep({delay})\n"
         "print(time.monotonic(), flush=True)\n"
         f"os.kill({os.getpid()}, signal.SIGINT)\n"],
        stdout=subprocess.PIPE, text=True)

    def wait():
        out, _ = child.communicate(timeout=30)
        sent.append(float(out))
    return wait


# The calls interrupted: one output, contiguous; two outputs; a broadcast and cast call
# (NumPy's buffered path, which calls the loop once per buffer, here of 16 values: each call
# is far shorter than the interval between checks, and the chunks after the interrupted one
# must not run); out= given, so that what was written can be seen.
CALLS = {
    "H": lambda out: native.H(30.0, S, 0.05, out=out[0]),
    "pair": lambda out: native.H_two_sided_equal_tailed(30.0, S, 0.9, out=out),
    "buffered": lambda out: buffered(native.H, 30.0, S.astype(np.float32)[::-1], 0.05,
                                     out=out[0][::-1]),
}
EXPECTED = {"H": lambda v: (native.H(30.0, v, 0.05),),
            "pair": lambda v: native.H_two_sided_equal_tailed(30.0, v, 0.9),
            "buffered": lambda v: (native.H(30.0, v.astype(np.float32), 0.05),)}


@pytest.mark.parametrize("sender", [thread_sender, process_sender], ids=["thread", "process"])
@pytest.mark.parametrize("label", sorted(CALLS))
def test_sigint_stops_a_long_call_and_the_next_call_is_right(label, sender):
    before = native.H(30.0, S[:5], 0.05)
    outputs = tuple(np.full(N_VALUES, SENTINEL) for _ in range(2 if label == "pair" else 1))
    sent = []
    finish = sender(DELAY, sent)
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        CALLS[label](outputs)
        time.sleep(30)  # the call ended before the signal: wait for it, and fail below
    stopped = time.monotonic()
    finish()
    assert stopped - started < 5, "the call ran to its end"
    assert stopped - sent[0] < 1.0
    # Every element is the sentinel or a finished value, and some work was done.
    for k, out in enumerate(outputs):
        flat = out
        written = np.flatnonzero(flat != SENTINEL)
        assert 0 < written.size < N_VALUES
        sample = written[:: max(1, written.size // 10)]
        assert flat[sample].tolist() == EXPECTED[label](S[sample])[k].tolist()
    after = native.H(30.0, S[:5], 0.05)
    assert after.tobytes() == before.tobytes()
