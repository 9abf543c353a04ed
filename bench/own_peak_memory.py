"""Runs a command and reports the peak resident memory of that process alone, children not
counted: own_peak_memory.py OUT_FILE STDIN_FILE COMMAND... writes the peak in KiB to OUT_FILE.
The kernel's high-water mark (VmHWM) is read until the process exits."""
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
        process = subprocess.Popen(command, stdin=keys, stdout=subprocess.DEVNULL)
        peak = 0
        while process.poll() is None:
            peak = max(peak, high_water_kib(process.pid))
            time.sleep(0.01)
    with open(out, "w") as f:
        f.write(f"{peak}\n")
    sys.exit(process.returncode)


main()
