"""Checks, streaming, that a sorted list file holds the records of the original in the order the
reference script gives them (by the work-file line: sortText, firstText, secondText, letters folded
to capitals, ties in byte order), without holding either in memory: check_sorted.py SORTED ORIGINAL.
Only for lists without a blank sortText (as make_list.py writes). Exits 1 and says why otherwise."""
import sys

FOLD = bytes.maketrans(b"abcdefghijklmnopqrstuvwxyz", b"ABCDEFGHIJKLMNOPQRSTUVWXYZ")
CHUNK = 96 * 65536


def records(path):
    with open(path, "rb") as f:
        while True:
            data = f.read(CHUNK)
            if not data:
                return
            if len(data) % 96:
                sys.exit(f"{path}: not whole records")
            yield from (data[i:i + 96] for i in range(0, len(data), 96))


def key(r):
    line = b'"' + r[60:96] + b'","' + r[0:30] + b'","' + r[30:60] + b'"'
    return line.translate(FOLD), line


def digest(path):
    """Count and an order-independent sum of the records' hashes."""
    count, total = 0, 0
    for r in records(path):
        count += 1
        total = (total + hash(r)) & 0xFFFFFFFFFFFFFFFF
    return count, total


def main():
    sorted_path, original_path = sys.argv[1], sys.argv[2]
    previous = None
    for n, r in enumerate(records(sorted_path), 1):
        k = key(r)
        if previous is not None and k < previous:
            sys.exit(f"{sorted_path}: record {n} comes before record {n - 1} in the reference order")
        previous = k
    if digest(sorted_path) != digest(original_path):
        sys.exit(f"{sorted_path}: not the records of {original_path}")


main()
