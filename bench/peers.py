#!/usr/bin/env python3
"""The game beside the two games a player might pick instead, measured in one run on one machine.

Each program runs alone on a virtual display of its own, pinned to the same cores, in rounds that
take the programs in turn (so a busy spell of the machine falls on all of them), once in its menu
and once in play. Frames are counted by bench/swap_log.so, which notes every picture a program
shows; CPU comes from the process's own times in /proc (every thread, the driver's included);
peak memory is the kernel's VmHWM. The figures printed are medians over the rounds.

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

    def __init__(self, bench, command, environment):
        self.bench = bench
        self.home = tempfile.mkdtemp(prefix="peers_home_", dir=bench.scratch)
        self.log = os.path.join(self.home, "swaps.log")
        for name, text in bench.home_files.items():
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
        pid = self.process.pid
        t0, c0 = time.monotonic(), cpu_seconds(pid)
        time.sleep(seconds)
        t1, c1 = time.monotonic(), cpu_seconds(pid)
        frames = sum(1 for t in swaps(self.log) if t0 <= t < t1)
        cpu = c1 - c0
        return {"cpu_ms": cpu * 1000.0 / frames if frames else float("nan"), "fps": frames / (t1 - t0),
                "core": cpu / (t1 - t0), "peak": peak_mib(pid)}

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

    def menu_command(self):
        raise NotImplementedError

    def play(self, bench):
        """Starts the program and brings it into play; returns the launch."""
        raise NotImplementedError


class Golazor(Program):
    name = "Golazor"

    def __init__(self, build):
        self.game = os.path.join(build, "golazor")
        self.empty = os.path.join(build, "golazor_empty_window")

    def menu_command(self):
        return [self.game]

    def play(self, bench, environment=None):
        prefs = os.path.join(bench.scratch, "match_prefs.json")
        with open(prefs, "w") as f:
            f.write('{"ints": {"Time_length": 4, "Tutorial_Classic": 1}}')
        return Launch(bench, [self.game], dict({"GOLAZOR_FIRST_SCENE": "Classic", "GOLAZOR_START_PREFS": prefs,
                                                "GOLAZOR_BOT": "classic", "GOLAZOR_SEED": "2",
                                                "GOLAZOR_RENDER_SCALE": "1"}, **(environment or {})))


class TuxRacer(Program):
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
    name = "Neverball"

    def menu_command(self):
        return ["/usr/games/neverball"]

    def play(self, bench):
        # The first easy level straight from the command line; a click begins it.
        launch = Launch(bench, ["/usr/games/neverball", "-l", "map-easy/easy.sol"], {})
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
        # Neverball opens at 800 x 600 unless told; every program draws 1280 x 720 here, and
        # Neverball's anisotropic filtering is off, as llvmpipe makes it very dear.
        self.home_files = {".neverball/neverballrc": f"width {WIDTH}\nheight {HEIGHT}\nfullscreen 0\naniso 0\n"}

    def menu_round(self, program, environment=None):
        launch = Launch(self, program.menu_command(), environment or {})
        try:
            start_ms = launch.wait_for_frames(program.frames_before_menu + 1) * 1000.0
            time.sleep(self.settle)
            figures = launch.measure(self.window)
            figures["start_ms"] = start_ms
            return figures
        finally:
            launch.stop()

    def play_round(self, program, environment=None):
        launch = program.play(self, environment) if environment else program.play(self)
        try:
            time.sleep(self.settle + 2.0)
            return launch.measure(self.window)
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


def print_table(results, programs, rounds):
    golazor, peers = programs[0].name, [p.name for p in programs[1:]]
    rows = [
        ("Menu at rest: share of one core", "menu_rest", "core", lambda v: f"{v * 100:.1f} %", min),
        ("Menu at rest: frames drawn a second", "menu_rest", "fps", lambda v: f"{v:.1f}", None),
        ("Menu, drawing: CPU per frame", "menu_drawn", "cpu_ms", lambda v: f"{v:.1f} ms", min),
        ("Menu, drawing: frame rate", "menu_drawn", "fps", lambda v: f"{v:.1f} fps", None),
        ("Menu, focus moving every frame: CPU per frame", "menu_focus", "cpu_ms", lambda v: f"{v:.1f} ms", min),
        ("Menu, focus moving every frame: frame rate", "menu_focus", "fps", lambda v: f"{v:.1f} fps", None),
        ("Play: CPU per frame", "play", "cpu_ms", lambda v: f"{v:.1f} ms", min),
        ("Play: frame rate", "play", "fps", lambda v: f"{v:.1f} fps", max),
        ("Play: peak memory", "play", "peak", lambda v: f"{v:.1f} MiB", min),
        # The same match with every surface flat and unshadowed: what this driver takes for the
        # shapes alone, against the peers' real frames.
        ("Play, every surface flat and unshadowed (the floor): CPU per frame", "play_flat", "cpu_ms",
         lambda v: f"{v:.1f} ms", min),
        ("Menu drawn after start", "menu_rest", "start_ms", lambda v: f"{v:.0f} ms", min),
    ]
    header = ["", golazor] + peers + [f"{golazor} / best peer"]
    lines = []
    for title, kind, key, show, best in rows:
        cells = [title]
        values = {}
        for program in programs:
            v = median(results[program.name][kind], key)
            values[program.name] = v
            cells.append(show(v) if v == v else "-")
        peer_values = [values[p] for p in peers if values[p] == values[p]]
        if best and peer_values and values[golazor] == values[golazor]:
            ratio = values[golazor] / best(peer_values)
            ahead = ratio <= 1.0 if best is min else ratio >= 1.0
            cells.append(f"{ratio:.2f} ({'ahead' if ahead else 'behind'})")
        else:
            cells.append("")
        lines.append(cells)
    empty = median(results["empty window"], "start_ms")
    lines.append(["Empty window shown after start", f"{empty:.0f} ms"] + [""] * (len(peers) + 1))
    print(f"\nMedians of {rounds} interleaved rounds, {WIDTH}x{HEIGHT}, every program on cores "
          f"{results['cores']} with LP_NUM_THREADS=2. A peer draws every frame, so its menu at rest "
          "and its menu drawing are the same run; its play is also the\nfloor row's, which only the game draws flat.\n")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for cells in lines:
        print("| " + " | ".join(cells) + " |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the game's build folder")
    parser.add_argument("--swap-log", required=True, help="the frame counter, swap_log.so")
    parser.add_argument("--display", default=":112")
    parser.add_argument("--cores", default="11,12")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--settle", type=float, default=3.0, help="seconds before a window starts")
    parser.add_argument("--window", type=float, default=6.0, help="seconds measured")
    parser.add_argument("--only", choices=["golazor"], help="measure the game alone")
    parser.add_argument("--menu-only", action="store_true", help="measure the menus, not play")
    args = parser.parse_args()

    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    bench = Bench(args)
    golazor = Golazor(os.path.abspath(args.build))
    programs = [golazor] if args.only else [golazor, TuxRacer(), Neverball()]
    results = {p.name: {"menu_rest": [], "menu_drawn": [], "menu_focus": [], "play": [], "play_flat": []}
               for p in programs}
    results["empty window"] = []
    results["cores"] = args.cores
    try:
        for r in range(args.rounds):
            print(f"round {r + 1} of {args.rounds}", file=sys.stderr)
            results["empty window"].append({"start_ms": bench.empty_window_ms(golazor)})
            for program in programs:
                rest = bench.menu_round(program)
                results[program.name]["menu_rest"].append(rest)
                if program is golazor:
                    # The game draws nothing while its menu is still; this run makes it draw
                    # every frame, to show what a frame that does draw costs.
                    results[program.name]["menu_drawn"].append(
                        bench.menu_round(program, {"GOLAZOR_DRAW_EVERY_FRAME": "1"}))
                    # And this one moves the focus between two buttons every frame, as a player
                    # would: what a frame costs that redraws only what changed.
                    results[program.name]["menu_focus"].append(
                        bench.menu_round(program, {"GOLAZOR_MOVE_FOCUS": "1"}))
                else:
                    results[program.name]["menu_drawn"].append(rest)
                    results[program.name]["menu_focus"].append(rest)
                if not args.menu_only:
                    play = bench.play_round(program)
                    results[program.name]["play"].append(play)
                    results[program.name]["play_flat"].append(
                        bench.play_round(program, {"GOLAZOR_FLAT_SURFACES": "1"}) if program is golazor else play)
                print(f"  {program.name}: menu {rest}, play {(results[program.name]['play'] or ['-'])[-1]}",
                      file=sys.stderr)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(bench.scratch, ignore_errors=True)
    print_table(results, programs, args.rounds)


if __name__ == "__main__":
    main()
