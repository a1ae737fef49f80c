#!/usr/bin/env python3
"""The game beside the two games a player might pick instead, measured in one run on one machine.

Each program runs alone on a virtual display of its own, pinned to the same cores, in rounds that
take the programs in turn (so a busy spell of the machine falls on all of them), once in its menu
and once in play. Frames are counted by bench/swap_log.so, which notes every picture a program
shows; CPU comes from the process's own times in /proc (every thread, the driver's included)
plus the X server's over the same window, as every picture shown costs the server a copy; peak
memory is the kernel's VmHWM, in the rounds' windows and over a whole match, race or level. The
figures printed are medians over the rounds.

Run through bench/peers.sh, which installs what is missing and builds the frame counter.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")
WIDTH, HEIGHT = 1280, 720


def cpu_seconds(pid):
    """User plus system time of the whole process so far, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def peak_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def swaps(log):
    """Monotonic times in seconds of every picture shown so far."""
    try:
        with open(log) as f:
            return [int(line) / 1e9 for line in f if line.strip()]
    except FileNotFoundError:
        return []


class Launch:
    """One program started on the bench's display with its own scratch home."""

    def __init__(self, bench, command, environment, home_files=None):
        self.bench = bench
        self.home = tempfile.mkdtemp(prefix="peers_home_", dir=bench.scratch)
        self.log = os.path.join(self.home, "swaps.log")
        for name, text in (home_files or {}).items():
            path = os.path.join(self.home, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        env = dict(os.environ)
        env.update({
            "DISPLAY": bench.display, "HOME": self.home, "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"), "LP_NUM_THREADS": "2",
            "LD_PRELOAD": bench.swap_log, "SWAP_LOG": self.log,
            # No sound card on a bench machine: each program gets a silent output of its library.
            "SDL_AUDIODRIVER": "dummy", "ALSOFT_DRIVERS": "null",
        })
        env.update(environment)
        self.start = time.monotonic()
        self.process = subprocess.Popen(["taskset", "-c", bench.cores] + command, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait_for_frames(self, count, timeout=60.0):
        """Time in seconds from the start to the count-th picture shown."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            shown = swaps(self.log)
            if len(shown) >= count:
                return shown[count - 1] - self.start
            if self.process.poll() is not None:
                break
            time.sleep(0.005)
        raise RuntimeError(f"{self.process.args[3]} showed no {count} frames")

    def measure(self, seconds):
        """CPU per frame, frame rate and the share of one core over a window of `seconds`."""
        pid, server = self.process.pid, self.bench.server_pid
        t0, c0 = time.monotonic(), cpu_seconds(pid) + cpu_seconds(server)
        time.sleep(seconds)
        t1, c1 = time.monotonic(), cpu_seconds(pid) + cpu_seconds(server)
        frames = sum(1 for t in swaps(self.log) if t0 <= t < t1)
        cpu = c1 - c0
        return {"cpu_ms": cpu * 1000.0 / frames if frames else float("nan"), "fps": frames / (t1 - t0),
                "core": cpu / (t1 - t0), "peak": peak_mib(pid)}

    def play_through(self, seconds):
        """Peak memory after `seconds` of play, or at the end if the program quits before."""
        deadline = self.start + seconds
        peak = float("nan")
        while time.monotonic() < deadline and self.process.poll() is None:
            peak = peak_mib(self.process.pid)
            time.sleep(1.0)
        return {"peak": peak}

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(3)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def xdotool(bench, *steps):
    subprocess.run(["xdotool"] + list(steps), env=dict(os.environ, DISPLAY=bench.display), check=False)


class Program:
    """How to start a program, how to recognise its menu and how to bring it into play."""

    name = ""
    # Pictures a program shows before its menu (a loading screen).
    frames_before_menu = 0
    # Files laid into its scratch home: its settings.
    home_files = {}

    def menu_command(self):
        raise NotImplementedError

    def play(self, bench):
        """Starts the program and brings it into play; returns the launch."""
        raise NotImplementedError


class Golazor(Program):
    def __init__(self, build, name="Golazor"):
        self.name = name
        self.game = os.path.join(build, "golazor")
        self.empty = os.path.join(build, "golazor_empty_window")

    def menu_command(self):
        return [self.game]

    def play(self, bench, environment=None, scene="Classic", seed=2, rtx=False):
        """A four-minute match (or a fight) with the scripted player, its tutorial seen."""
        prefs = os.path.join(bench.scratch, f"{scene}_{int(rtx)}_prefs.json")
        with open(prefs, "w") as f:
            f.write(f'{{"ints": {{"Time_length": 4, "Tutorial_{scene}": 1, "RTX": {int(rtx)}}}}}')
        return Launch(bench, [self.game], dict({"GOLAZOR_FIRST_SCENE": scene, "GOLAZOR_START_PREFS": prefs,
                                                "GOLAZOR_BOT": scene.lower(), "GOLAZOR_SEED": str(seed),
                                                "GOLAZOR_RENDER_SCALE": "1"}, **(environment or {})))


class TuxRacer(Program):
    # Its own default is a full-screen window at the display's size: 1280 x 720 here, as the
    # game's, so its default and comparable settings are one run.
    name = "Extreme Tux Racer"
    # "Loading resources, please wait" is drawn once before the player's choice.
    frames_before_menu = 1

    def menu_command(self):
        return ["/usr/games/etr"]

    def play(self, bench):
        # Enter as the default player, "Practice", then "Race!" on the first course, by mouse.
        launch = Launch(bench, self.menu_command(), {})
        launch.wait_for_frames(self.frames_before_menu + 30)
        for x, y in ((639, 464), (639, 352), (777, 631)):
            xdotool(bench, "mousemove", str(x), str(y), "click", "1")
            time.sleep(1.5)
        return launch


class Neverball(Program):
    """At its own defaults (a player's copy: 800 x 600, anisotropic filtering 8) or at settings
    comparable with the game's: 1280 x 720 and no anisotropic filtering, which llvmpipe makes
    very dear."""

    def __init__(self, comparable):
        self.name = "Neverball" if comparable else "Neverball, own defaults"
        self.home_files = {".neverball/neverballrc": f"width {WIDTH}\nheight {HEIGHT}\nfullscreen 0\naniso 0\n"} \
            if comparable else {}

    def menu_command(self):
        return ["/usr/games/neverball"]

    def play(self, bench):
        # The first easy level straight from the command line; a click begins it.
        launch = Launch(bench, ["/usr/games/neverball", "-l", "map-easy/easy.sol"], {}, self.home_files)
        launch.wait_for_frames(3)
        time.sleep(2.0)
        xdotool(bench, "mousemove", str(WIDTH // 2), str(HEIGHT // 2), "click", "1")
        return launch


class Bench:
    def __init__(self, args):
        self.display = args.display
        self.cores = args.cores
        self.swap_log = args.swap_log
        self.scratch = tempfile.mkdtemp(prefix="golazor_peers_")
        self.settle = args.settle
        self.window = args.window
        self.server_pid = args.server_pid

    def menu_round(self, program, environment=None):
        launch = Launch(self, program.menu_command(), environment or {}, program.home_files)
        try:
            start_ms = launch.wait_for_frames(program.frames_before_menu + 1) * 1000.0
            time.sleep(self.settle)
            figures = launch.measure(self.window)
            figures["start_ms"] = start_ms
            return figures
        finally:
            launch.stop()

    def play_round(self, program, **how):
        launch = program.play(self, **how)
        try:
            time.sleep(self.settle + 2.0)
            return launch.measure(self.window)
        finally:
            launch.stop()

    def whole_round(self, program, seconds):
        launch = program.play(self)
        try:
            return launch.play_through(seconds)
        finally:
            launch.stop()

    def empty_window_ms(self, golazor):
        launch = Launch(self, [golazor.empty], {})
        try:
            return launch.wait_for_frames(1) * 1000.0
        finally:
            launch.stop()


def median(rounds, key):
    values = [r[key] for r in rounds if r.get(key) == r.get(key)]
    return statistics.median(values) if values else float("nan")


# Each row: its title, the kind of run, the figure, how it is shown, which way is better (None: no
# ratio). A peer draws every frame, so its menu rows are all its one menu run, and its play rows
# all its one play run.
ROWS = [
    ("Menu at rest: share of one core", "menu_rest", "core", "pct", min),
    ("Menu at rest: frames drawn a second", "menu_rest", "fps", "num", None),
    ("Menu, whole frames (scene and interface drawn every frame): CPU per frame", "menu_whole", "cpu_ms", "ms", min),
    ("Menu, whole frames: frame rate", "menu_whole", "fps", "fps", None),
    ("Menu, focus moving every frame, whole pictures shown: CPU per frame", "menu_focus_whole", "cpu_ms", "ms", min),
    ("Menu, focus moving every frame, whole pictures shown: frame rate", "menu_focus_whole", "fps", "fps", None),
    ("Menu, interface redrawn every frame over the kept scene (partial): CPU per frame", "menu_drawn", "cpu_ms",
     "ms", None),
    ("Menu, focus moving, only the changed part drawn and shown (partial): CPU per frame", "menu_focus", "cpu_ms",
     "ms", None),
    ("Play: CPU per frame", "play", "cpu_ms", "ms", min),
    ("Play: frame rate", "play", "fps", "fps", max),
    ("Play: peak memory in the window", "play", "peak", "mib", min),
    ('Play with "RTX" on: CPU per frame', "play_rtx", "cpu_ms", "ms", min),
    ('Play with "RTX" on: frame rate', "play_rtx", "fps", "fps", max),
    ("Play, an Inferno fight (seed 14): CPU per frame", "play_inferno", "cpu_ms", "ms", min),
    ("Play, an Inferno fight (seed 14): frame rate", "play_inferno", "fps", "fps", max),
    # The same match with every surface flat and unshadowed: what this driver takes for the
    # shapes alone, against the peers' real frames.
    ("Play, every surface flat and unshadowed (the floor): CPU per frame", "play_flat", "cpu_ms", "ms", min),
    ("Peak memory over a whole match, race or level", "whole", "peak", "mib", min),
    ("Menu drawn after start", "menu_rest", "start_ms", "start", min),
]
SHOW = {"pct": lambda v: f"{v * 100:.1f} %", "num": lambda v: f"{v:.1f}", "ms": lambda v: f"{v:.1f} ms",
        "fps": lambda v: f"{v:.1f} fps", "mib": lambda v: f"{v:.1f} MiB", "start": lambda v: f"{v:.0f} ms"}
KINDS = sorted({row[1] for row in ROWS})


def median(rounds, key):
    values = [r[key] for r in rounds if r.get(key) == r.get(key)]
    return statistics.median(values) if values else float("nan")


def ratio_cell(ours, peer_values, best):
    peer_values = [v for v in peer_values if v == v]
    if not best or not peer_values or ours != ours:
        return ""
    ratio = ours / best(peer_values)
    ahead = ratio <= 1.0 if best is min else ratio >= 1.0
    return f"{ratio:.2f} ({'ahead' if ahead else 'behind'})"


def print_table(results, programs, args):
    golazor = programs[0].name
    names = [p.name for p in programs]
    peers = [p.name for p in programs if not isinstance(p, Golazor)]
    comparable = [n for n in peers if n != "Neverball, own defaults"]
    defaults = [n for n in peers if n != "Neverball"]
    header = [""] + names + [f"{golazor} / best peer, comparable settings", f"{golazor} / best peer, own defaults"]
    lines = []
    for title, kind, key, show, best in ROWS:
        values = {n: median(results[n][kind], key) for n in names}
        cells = [title] + [SHOW[show](values[n]) if values[n] == values[n] else "-" for n in names]
        cells.append(ratio_cell(values[golazor], [values[n] for n in comparable], best))
        cells.append(ratio_cell(values[golazor], [values[n] for n in defaults], best))
        lines.append(cells)
    empty = median(results["empty window"], "start_ms")
    lines.append(["Empty window shown after start", f"{empty:.0f} ms"] + [""] * (len(header) - 2))
    print(f"\nMedians of {args.rounds} interleaved rounds, {WIDTH}x{HEIGHT}, every program and the X server on "
          f"cores {args.cores} with LP_NUM_THREADS=2; CPU is the program's and the X server's over windows of "
          f"{args.window:.0f} s. A peer draws every frame, so its menu rows are one run and its play rows another. "
          "Rows marked partial draw or show part of a frame and have no ratio. Extreme Tux Racer's own default "
          f"is a full-screen window, {WIDTH}x{HEIGHT} here; Neverball's is 800x600 with anisotropic filtering 8, "
          f"and its comparable settings {WIDTH}x{HEIGHT} with none. The whole-play peak is over "
          f"{args.whole_seconds:.0f} s of play (a four-minute match ends in that time) or until the program ends, "
          f"{args.whole_rounds} round(s).\n")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for cells in lines:
        print("| " + " | ".join(cells) + " |")


# The game's own runs in one round: its menu in five ways, and its play in four.
GAME_RUNS = {
    "menu_rest": ("menu", {}),
    # Every frame drawn whole, the scene too: the work a peer's menu does each frame.
    "menu_whole": ("menu", {"GOLAZOR_DRAW_EVERY_FRAME": "whole"}),
    # The interface drawn every frame over the scene's kept picture, as a focus move draws it.
    "menu_drawn": ("menu", {"GOLAZOR_DRAW_EVERY_FRAME": "1"}),
    # The focus moving between two buttons every frame, as a player would: once showing whole
    # pictures, once drawing and showing only the part that changed.
    "menu_focus_whole": ("menu", {"GOLAZOR_MOVE_FOCUS": "1", "GOLAZOR_PARTIAL": "0"}),
    "menu_focus": ("menu", {"GOLAZOR_MOVE_FOCUS": "1"}),
    "play": ("play", {}),
    "play_rtx": ("play", {"rtx": True}),
    "play_inferno": ("play", {"scene": "Inferno", "seed": 14}),
    "play_flat": ("play", {"environment": {"GOLAZOR_FLAT_SURFACES": "1"}}),
}


def game_rounds(bench, golazor, results, play, kinds):
    mine = results[golazor.name]
    for kind, (where, how) in GAME_RUNS.items():
        if kinds and kind not in kinds:
            continue
        if where == "menu":
            mine[kind].append(bench.menu_round(golazor, how))
        elif play:
            mine[kind].append(bench.play_round(golazor, **how))


def peer_rounds(bench, program, results, play):
    theirs = results[program.name]
    rest = bench.menu_round(program)
    for kind in ("menu_rest", "menu_whole", "menu_drawn", "menu_focus_whole", "menu_focus"):
        theirs[kind].append(rest)
    if play:
        figures = bench.play_round(program)
        for kind in ("play", "play_rtx", "play_inferno", "play_flat"):
            theirs[kind].append(figures)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the game's build folder")
    parser.add_argument("--swap-log", required=True, help="the frame counter, swap_log.so")
    parser.add_argument("--display", default=":112")
    parser.add_argument("--cores", default="11,12")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--settle", type=float, default=3.0, help="seconds before a window starts")
    parser.add_argument("--window", type=float, default=20.0, help="seconds measured (at least 20)")
    parser.add_argument("--whole-seconds", type=float, default=330.0,
                        help="seconds of the whole-play memory runs (0: none)")
    parser.add_argument("--whole-rounds", type=int, default=1)
    parser.add_argument("--only", choices=["golazor"], help="measure the game alone")
    parser.add_argument("--menu-only", action="store_true", help="measure the menus, not play")
    parser.add_argument("--before", help="another build of the game, measured beside this one")
    parser.add_argument("--kinds", help="only these of the game's runs, e.g. play,play_rtx")
    args = parser.parse_args()
    if args.window < 20.0:
        parser.error("--window must be at least 20 s: shorter windows miss the slow frames")

    # The X server copies every picture shown, so it runs on the programs' cores and its CPU is
    # counted with theirs.
    xvfb = subprocess.Popen(["taskset", "-c", args.cores, "Xvfb", args.display, "-screen", "0",
                             f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    args.server_pid = xvfb.pid
    bench = Bench(args)
    golazor = Golazor(os.path.abspath(args.build))
    programs = [golazor]
    if args.before:
        programs.append(Golazor(os.path.abspath(args.before), "Golazor before"))
    if not args.only:
        programs += [TuxRacer(), Neverball(True), Neverball(False)]
    results = {p.name: {kind: [] for kind in KINDS} for p in programs}
    results["empty window"] = []
    play = not args.menu_only
    try:
        for r in range(args.rounds):
            print(f"round {r + 1} of {args.rounds}", file=sys.stderr)
            results["empty window"].append({"start_ms": bench.empty_window_ms(golazor)})
            for program in programs:
                if isinstance(program, Golazor):
                    game_rounds(bench, program, results, play, args.kinds.split(",") if args.kinds else None)
                else:
                    peer_rounds(bench, program, results, play)
                mine = results[program.name]
                print(f"  {program.name}: " + ", ".join(f"{k} {v[-1]}" for k, v in mine.items() if v), file=sys.stderr)
        for r in range(args.whole_rounds if play and args.whole_seconds > 0 else 0):
            for program in programs:
                figures = bench.whole_round(program, args.whole_seconds)
                results[program.name]["whole"].append(figures)
                print(f"  {program.name}: whole play {figures}", file=sys.stderr)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(bench.scratch, ignore_errors=True)
    print_table(results, programs, args)


if __name__ == "__main__":
    main()
