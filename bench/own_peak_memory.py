"""Runs a command and reports the peak resident memory of that process alone, children not
counted, and how long it ran: own_peak_memory.py OUT_FILE STDIN_FILE COMMAND... writes the
seconds and then the peak in KiB to OUT_FILE, a line each. The kernel's high-water mark (VmHWM) is
read until the process exits; the seconds run from its start to the first poll that finds it
ended (within 2 ms), so this script's own start is not counted."""
import subprocess
import sys
import time


def high_water_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def main():
    out, stdin, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(stdin, "rb") as keys:
        start = time.monotonic()
        process = subprocess.Popen(command, stdin=keys, stdout=subprocess.DEVNULL)
        peak = 0
        polls = 0
        while process.poll() is None:
            # The high-water mark is read every 20 ms; the end is looked for every 2 ms.
            if polls % 10 == 0:
                peak = max(peak, high_water_kib(process.pid))
            polls += 1
            time.sleep(0.002)
        seconds = time.monotonic() - start
    with open(out, "w") as f:
        f.write(f"{seconds}\n{peak}\n")
    sys.exit(process.returncode)


main()
